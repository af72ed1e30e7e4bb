// CAniObj and its kin: the looping scene animations of the map (water, flags, fires, animated
// buildings). One .mfp animation of the ani pack at a tile, positioned by its ani.rcf record
// (frame interval, pause time, anchor, drawing bounds), its frames stepped on its own timer 0
// while its picture is loaded: the map view loads the picture (LoadPicture(1)) as the object
// comes into view and gives it back (LoadPicture(0)) as it leaves.
//
//   class  id  what differs
//   CAniObj                    3   draw layer 100, tile flags 0x2000, loops
//   CAniObjDiscrete           13   plays once, hides for the pause time (timer 1), plays again
//   CAniObjMultiOcc            4   tile flags 0, an occupancy mask from the ani.rcf mask block
//   CAniObjMultiOccDiscrete   16   the mask and the play/pause cycle
//   CAniObjNamed              32   a name line (view flag 0x80) and its colour properties
//
// Records: the creation record and the archive form are the resource id (4 bytes); shorter is
// refused (the archive does not move). Commands (OnCommand): 1 sets property a from the value
// pointer b, 2 gets it; properties 1 and 2 have handlers (CAniObjNamed: the name and the name
// colour), others answer 0. The tables are arrays of pointer-to-member indexed by the id taken
// unsigned.
//
// Pictures: one picture-cache reference under id + 200000 while held. The colour variant is
// kept as a flag and its palette fetched from the colour-variant cache at each draw.
// Destruction gives the picture back and stops the timers, as Release does.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CANIOBJ_H
#define CLIENT_VIEWCORE_BASE_CANIOBJ_H

#include "win32.h"

#include "CPropBuffer.h"
#include "CViewObj.h"
#include "FrameCounter.h"
#include "IItemClassFactory.h"  // the item class ids
#include "ITimerAxis.h"

class CAni;

#define ANI_OBJ_TIMER_FRAME 0
#define ANI_OBJ_TIMER_PAUSE 1
#define ANI_OBJ_COMMANDS 3
#define ANI_OBJ_PROPERTIES 3
#define ANI_OBJ_NAME_CAP 37      // 36 characters and the terminator
#define VIEW_FLAG_NAME 0x80

class CAniObj : public CViewObj, public ITimerSink {
public:
    typedef int (CAniObj::*CommandFn)(INT_PTR a, INT_PTR b);
    typedef void (CAniObj::*PropertyFn)(int set, void* value);
    // The command table (id 0 not implemented) and the property sub-table (0 none).
    static const CommandFn m_Commands[ANI_OBJ_COMMANDS];
    static const PropertyFn m_Properties[ANI_OBJ_PROPERTIES];

    CAniObj();
    ~CAniObj() override;

    // ---- CItemObj ----
    int OnCommand(int commandId, INT_PTR a, INT_PTR b) override;
    int GetClassID() override { return ITEM_CLASS_ANI_OBJ; }
    IClientThing* GetThing() override { return m_pThing; }
    void SetThing(IClientThing* thing) override { m_pThing = thing; }
    BOOL OnSerialize(int flag, IArchive* archive) override;
    BOOL OnCreateItem(const void* record, int length) override;
    void Release() override;
    void OnUpdata() override;
    POINT GetTilePos() override { return m_ptTile; }

    // ---- CViewObj ----
    void Draw(ICanvas* canvas, const POINT* point, int flags) override;
    RECT GetRect() override;
    void GetAnchor(int* x, int* y) override;
    IBitmap* GetFrameBitmap() override;
    int LoadPicture(int load) override;
    BOOL HitTest(const RECT* rect) override;
    int EnableColorVariant(int on, int apply) override;
    void SetTilePos(const POINT* tile, IMapView* mapView) override;
    int GetResID() override { return m_nResID; }
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override;
    void FlushDirtyRect(IDirtyRectList* list) override { FlushDirtyRectOf(list); }

    // ---- CAniObj ----
    // Gives the picture back, forgets the resource id and stops the frame timer.
    virtual void Reset();
    // Starts timer 0 when the frame interval is above 0.
    virtual void AddToTimeAxis();
    // Stops timer 0 when there is a frame interval.
    virtual void KillTimer();
    virtual void Property1(int set, void* value) { (void)set, (void)value; }
    virtual void Property2(int set, void* value) { (void)set, (void)value; }

    // ITimerSink: the next frame, wrapping.
    void OnTimer(DWORD id) override;

    // Sets the resource id and reads its record.
    BOOL SetResID(const int* id);
    // The animation, fetched once (its frame count becomes the counter's).
    CAni* GetPicture();

    CAni* GetHeldPicture() const { return m_pPicture; }
    int GetFrame() const { return m_Frames.frame; }
    int GetInterval() const { return m_Frames.interval; }
    int GetPause() const { return m_Frames.pause; }
    bool IsVariant() const { return m_bVariant; }
    bool IsPaused() const { return m_bPaused; }
    RECT GetBounds() const { return m_rcBounds; }

protected:
    int CmdSetProperty(INT_PTR a, INT_PTR b);
    int CmdGetProperty(INT_PTR a, INT_PTR b);
    int RunProperty(INT_PTR property, int set, INT_PTR value);
    // The palette to draw with: the brightened variant's (from the cache) or null (own).
    const WORD* DrawPalette();

    // The play and pause cycle of the discrete classes (pauseName: timer 1's debug name).
    void DiscreteTick(const char* pauseName);
    // Stops the pause timer and clears paused.
    void StopPause();

    FrameCounter m_Frames;
    int m_nResID;
    int m_nAnchorX, m_nAnchorY;
    CAni* m_pPicture;
    POINT m_ptTile;
    RECT m_rcBounds;
    IClientThing* m_pThing;
    bool m_bVariant;  // draws with colour variant 0 (brightened)
    bool m_bPaused;   // discrete classes: hidden for the pause time
};

class CAniObjDiscrete : public CAniObj {
public:
    ~CAniObjDiscrete() override { StopPause(); }
    int GetClassID() override { return ITEM_CLASS_ANI_DISCRETE; }
    void Draw(ICanvas* canvas, const POINT* point, int flags) override {
        if (!m_bPaused) CAniObj::Draw(canvas, point, flags);
    }
    int LoadPicture(int load) override;
    void Reset() override;
    void OnTimer(DWORD) override { DiscreteTick("ViewCore!!CAniObjDiscrete::OnTimer"); }
};

class CAniObjMultiOcc : public CAniObj, public CPropBuffer {
public:
    int GetClassID() override { return ITEM_CLASS_ANI_MULTI_OCC; }
    int GetTileFlags() override { return 0; }
    const OccupantMask* GetOccupantMask() override { return GetData(); }
    BOOL OnSerialize(int flag, IArchive* archive) override;
    BOOL OnCreateItem(const void* record, int length) override;
    // Decodes the ani.rcf mask block of the resource id into the buffer.
    virtual BOOL LoadMask();
};

class CAniObjMultiOccDiscrete : public CAniObjMultiOcc {
public:
    ~CAniObjMultiOccDiscrete() override { StopPause(); }
    int GetClassID() override { return ITEM_CLASS_ANI_MULTI_OCC_DISCRETE; }
    void Draw(ICanvas* canvas, const POINT* point, int flags) override {
        if (!m_bPaused) CAniObj::Draw(canvas, point, flags);
    }
    int LoadPicture(int load) override;
    void Reset() override;
    void OnTimer(DWORD) override { DiscreteTick("ViewCore!!CAniObjMultiOccDiscrete::OnTimer"); }
};

class CAniObjNamed : public CAniObj {
public:
    CAniObjNamed();
    int GetClassID() override { return ITEM_CLASS_ANI_NAMED; }
    void SetColor(DWORD rgb) override;
    DWORD GetColor() override;
    // The name line, while view flag 0x80 is set and frame 0 is loaded.
    void Update(ICanvas* canvas, const POINT* point, int unused) override;
    // 1: the name (text; up to 36 characters), 2: the name colour (RGB565, 16 bits).
    void Property1(int set, void* value) override;
    void Property2(int set, void* value) override;

    const char* GetName() const { return m_szName; }
    WORD GetNameColor() const { return m_wNameColor; }

private:
    char m_szName[ANI_OBJ_NAME_CAP];
    WORD m_wNameColor;
    WORD m_wColor;
};

#endif
