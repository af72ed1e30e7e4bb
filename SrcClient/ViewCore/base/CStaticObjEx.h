// CStaticObjEx and CStaticObjActEx: what the magic managers leave of a creature on the map.
//
// CStaticObjEx, the afterimage: a copy of a creature view's frame (its animation key, its
// pixel offset, its frame rectangle) drawn through the view (DrawShadow) at a fading alpha:
// 101 at creation, 10 less every 20 ms (timer 0), so it is drawn at 101, 91 ... 1 and goes on
// the eleventh tick. It watches the view: when the view dies first the afterimage draws
// nothing and fades out on its timer. Item class 10, draw layer 99.
//
// CStaticObjActEx, the flying copy: the afterimage set-up at alpha 200, frame 0 of a given
// state and direction, moving 5 ms a step along the direction (timer 1) and showing the next
// frame every 1000 / v ms (timer 0, at least 1 ms), where v is the copied key's frame count;
// after v frames it goes. A view whose key has no frames gives no flying copy. Its tile is
// always the one the map lists it at: a step onto a tile the map refuses (off the map) leaves
// it where it was drawn last.
//
// Both are made by their manager (not by the item class factory), added to the map and to
// the timer axis by it, and destroy themselves inside their own timer callback; destruction
// (also through Release) takes them off the map once, kills their timers and unwatches a view
// that is still alive. Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CSTATICOBJEX_H
#define CLIENT_VIEWCORE_BASE_CSTATICOBJEX_H

#include "CCreatureView.h"
#include "CStaticObj.h"
#include "ITimerAxis.h"

#define STATIC_EX_LAYER 99
#define STATIC_EX_START_ALPHA 101
#define STATIC_EX_ALPHA_STEP 10
#define STATIC_EX_INTERVAL 20
#define STATIC_EX_DRAW_MODE 7
#define STATIC_ACT_START_ALPHA 200
#define STATIC_ACT_ALPHA_STEP 15
#define STATIC_ACT_STEP_INTERVAL 5
#define STATIC_ACT_HALF_SIZE 200

#define STATIC_EX_TIMER_FADE 0
#define STATIC_ACT_TIMER_FRAME 0
#define STATIC_ACT_TIMER_STEP 1

class CStaticObjEx : public CStaticObj, public ITimerSink {
public:
    CStaticObjEx();
    ~CStaticObjEx() override;
    // Releases every afterimage and copy still alive (the library's shut-down): each is listed
    // from its construction to its destruction.
    static void ReleaseAllLive();

    int GetClassID() override { return ITEM_CLASS_MAGIC; }
    int GetDrawLayer() override { return STATIC_EX_LAYER; }
    void Release() override { delete this; }
    void Draw(ICanvas* canvas, const POINT* point, int flags) override;
    RECT GetRect() override { return m_rcFrame; }
    IBitmap* GetFrameBitmap() override { return nullptr; }
    int LoadPicture(int) override { return 1; }
    BOOL HitTest(const RECT*) override { return FALSE; }
    int GetResID() override { return 0; }
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override;

    // Copies the view's frame and watches the view; FALSE without a view.
    BOOL CreateFromView(CCreatureView* view);
    virtual BOOL AddToTimerAxis();
    // Places the afterimage on the current map view; the map view's answer.
    virtual int AddToMap(const POINT* tile);
    virtual void KillTimers();
    virtual void RemoveFromMap();
    void OnTimer(DWORD id) override;

    CCreatureView* GetView() const { return m_pView; }
    int GetAlpha() const { return m_nAlpha; }
    const AnimKey& GetKey() const { return m_Key; }
    POINT GetOffset() const { return m_ptOffset; }
    bool IsOnMap() const { return m_bOnMap; }

protected:
    CCreatureView* m_pView;  // watched: null once the view died
    POINT m_ptOffset;        // the view's pixel offset within its tile
    AnimKey m_Key;
    int m_nAlpha;
    int m_nLastAlpha;
    RECT m_rcFrame;          // the view's frame rectangle at creation
    RECT m_rcScreen;         // the frame rectangle at the tile's map pixel
    bool m_bOnMap;
    bool m_bDrawnOnce;
};

class CStaticObjActEx : public CStaticObjEx {
public:
    CStaticObjActEx();
    ~CStaticObjActEx() override;

    RECT GetRect() override;
    // The afterimage set-up, then frame 0 of the state and direction at alpha 200; FALSE
    // without a view or when the view's key has no frames.
    BOOL CreateFromView(CCreatureView* view, int state, int direction);
    BOOL AddToTimerAxis() override;
    int AddToMap(const POINT* tile) override;
    void KillTimers() override;
    void OnTimer(DWORD id) override;

    int GetSteps() const { return m_nSteps; }
    POINT GetFlightStart() const { return m_ptStart; }
    int GetFrameLimit() const { return m_nFrames; }
    // The step of a direction (0..7) in pixels (dx, dy); (0, 0) outside.
    static void StepOf(int direction, double* dx, double* dy);

private:
    int m_nSteps;
    POINT m_ptStart;
    int m_nFrames;  // v: the copied key's frame count
};

#endif
