// CMagic: one animated sprite of the magic pack (magic.fsp, <magic id>.mfp). It stands on one
// map tile, shows its animation's frames at a fixed interval on its own timer (timer 0), may
// start a sound when it is placed, and tells its listener once when it has played its frames
// (OnPlayDone). Item class 10; the base of the skill-effect sprites, the glyph sprites of the
// floating texts and the article effect.
//
// CMagicLife lives for Life timer ticks (when Life is above 0) and then tells its listener and
// destroys itself; Life 0 or below loops until it is released.
//
// Rules:
//   - The listener is not owned. It is copied and cleared before it is called, so it hears
//     OnPlayDone exactly once per sprite, also when the sprite is released before its first
//     play ends; it may release the sprite inside OnPlayDone (the sprite touches nothing of
//     itself afterwards).
//   - The picture is one reference of the picture cache under magic id + 300000, fetched
//     lazily and given back by Reset and LoadPicture(0).
//   - Whether the sprite stands on the map is its own flag: a sprite on tile (0, 0) is on the
//     map like any other.
//   - A sprite whose animation has no frames finishes at its first tick.
//
// Records (little-endian 32-bit integers): the magic record MagicRecord (36 bytes), followed
// for CMagicLife by Life and, for the loop form, the loop start and end (1-based).
// Creation (OnCreateItem) of a plain sprite reads only the magic id and takes the rest from
// magic.res; a buffer under 4 bytes is refused. The archive form is 36 bytes (see
// MagicArchiveRecord); a read with fewer left is refused and the archive does not move.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CMAGIC_H
#define CLIENT_VIEWCORE_BASE_CMAGIC_H

#include "win32.h"

#include "CViewObj.h"
#include "FrameCounter.h"
#include "IItemClassFactory.h"  // the item class ids
#include "ITimerAxis.h"

#include <stdint.h>

class CAni;
class CMagic;

#define MAGIC_TIMER_FRAME 0
#define MAGIC_DEFAULT_DELAY 30
#define MAGIC_LIFE_FOREVER (-1)

// Draw layers by LayerValue.
#define MAGIC_LAYER_LOW 3     // LayerValue 0
#define MAGIC_LAYER_HIGH 1000 // LayerValue 2
#define MAGIC_LAYER_NORMAL 100

// Who hears a sprite finish (normally its magic manager).
struct IMagicListener {
    // 0: the sprite played its frames (or ended) at that tile.
    virtual void OnPlayDone(CMagic* sprite, int tileX, int tileY) = 0;
    // 1: the sprite reached its target.
    virtual void OnMagicHit(CMagic* sprite) = 0;
};

// The magic record a sprite is loaded from.
struct MagicRecord {
    int32_t magicId;
    int32_t anchorX, anchorY;
    int32_t offsetX, offsetY;
    int32_t delay;       // ms per frame
    int32_t layerValue;  // 0, 2 or other
    int32_t soundId;
    int32_t soundLoop;
};
static_assert(sizeof(MagicRecord) == 36, "the magic record is nine 32-bit integers");

// The magic record and Life (CMagicLife), and the loop frames (its loop form).
struct MagicLifeRecord {
    MagicRecord magic;
    int32_t life;
};
static_assert(sizeof(MagicLifeRecord) == 40, "Life follows the magic record");
struct MagicLifeLoopRecord {
    MagicLifeRecord life;
    int32_t loopStart;  // 1-based
    int32_t loopEnd;
};
static_assert(sizeof(MagicLifeLoopRecord) == 48, "the loop frames follow Life");

// What OnSerialize writes: magic id, anchor x, offset x, Delay, LayerValue, SoundID,
// bSoundLoop, 0, 0. Reading takes only the magic id.
#define MAGIC_ARCHIVE_RECORD_SIZE 36

class CMagic : public CViewObj, public ITimerSink {
public:
    CMagic();
    ~CMagic() override;
    // Every sprite still alive is released (the library's shut-down, after the managers went).
    static void ReleaseAllLive();

    // ---- CItemObj ----
    int GetClassID() override { return ITEM_CLASS_MAGIC; }
    int GetDrawLayer() override;
    // The thing of a sprite is a tile pair (POINT), stored as its tile.
    void SetThing(IClientThing* thing) override;
    BOOL OnSerialize(int flag, IArchive* archive) override;
    BOOL OnCreateItem(const void* record, int length) override;
    int GetTileFlags() override { return 0; }
    void Release() override;
    POINT GetTilePos() override { return m_ptTile; }

    // ---- CViewObj ----
    void Draw(ICanvas* canvas, const POINT* point, int flags) override;
    RECT GetRect() override;
    void GetAnchor(int* x, int* y) override;
    IBitmap* GetFrameBitmap() override;
    int LoadPicture(int load) override;
    BOOL HitTest(const RECT*) override { return FALSE; }
    void SetTilePos(const POINT* tile, IMapView* mapView) override;
    int GetResID() override { return m_nMagicId; }
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override;
    void FlushDirtyRect(IDirtyRectList* list) override { FlushDirtyRectOf(list); }

    // ---- CMagic ----
    // Gives everything back: the picture, the listener (told if it never was), the map
    // place, the timers; anchor and tile become (0, 0).
    virtual void Reset();
    // Starts the frame timer; FALSE when the frame interval is not above 0.
    virtual BOOL AddToTimerAxis();
    // Places the sprite on the current map view at the tile and starts its sound; the map
    // view's answer (0 without a map view).
    virtual int AddToMap(const POINT* tile);
    // Stops the frame timer, whatever the interval is now; answers TRUE with a frame interval,
    // else also stops timers 1 and 2 and answers FALSE.
    virtual BOOL KillTimers();
    // Stops the sound and takes the sprite off the map.
    virtual void RemoveFromMap();

    // ITimerSink: advances the frames (any id).
    void OnTimer(DWORD id) override;

    void SetListener(IMagicListener* listener) { m_pListener = listener; }
    IMagicListener* GetListener() const { return m_pListener; }
    // Draws a frame (0..count-1) centred on (x, y), at an alpha (0: as DrawFrame).
    void DrawFrameAt(ICanvas* canvas, int x, int y, int frame, int flags, BYTE alpha);
    // Half the frame's width; 0 without a picture or for a frame out of range.
    int GetFrameHalfWidth(int frame);

    // Loads the magic record: ids, offsets, anchor, interval, layer and sound, then fetches
    // the picture; TRUE when there is one.
    BOOL LoadRecord(const MagicRecord& record);

    bool IsOnMap() const { return m_bOnMap; }
    int GetFrame() const { return m_Frames.frame; }
    int GetFrameCount() const { return m_Frames.count; }
    int GetInterval() const { return m_Frames.interval; }
    int GetSoundChannel() const { return m_nSoundChannel; }
    CAni* GetPicture() const { return m_pPicture; }

protected:
    // The animation, fetched once (its frame count becomes the counter's).
    CAni* FetchPicture();
    // Gives the held animation back under the key of the magic id that fetched it.
    void ReleasePicture();
    // Tells the listener, once (copied and cleared first). FALSE when the sprite was
    // destroyed during the call: the caller returns at once.
    bool NotifyPlayDone() { return NotifyPlayDoneAt(m_ptTile.x, m_ptTile.y); }
    // The same with the tile the listener is told.
    bool NotifyPlayDoneAt(int tileX, int tileY);
    // Tells the listener (when set) that the sprite landed; the listener stays. FALSE when
    // the sprite was destroyed during the call.
    bool NotifyMagicHit();

    int m_nMagicId;
    CAni* m_pPicture;
    FrameCounter m_Frames;
    int m_nOffsetX, m_nOffsetY;
    int m_nAnchorX, m_nAnchorY;
    POINT m_ptTile;
    bool m_bOnMap;
    int m_nLayerValue;
    IMagicListener* m_pListener;
    int m_nSoundId;
    int m_nSoundLoop;
    int m_nSoundChannel;

private:
    // Makes a call that may destroy the sprite; FALSE when it did (nothing of the sprite may
    // be touched then). Calls nest.
    template <class Call>
    bool CallGuarded(Call call) {
        bool destroyed = false;
        bool* outer = m_pDestroyed;
        m_pDestroyed = &destroyed;
        call();
        if (destroyed) {
            if (outer) *outer = true;
            return false;
        }
        m_pDestroyed = outer;
        return true;
    }

    bool* m_pDestroyed;   // set while the listener is called: the destructor marks it
    bool m_bReleasing;
};

class CMagicLife : public CMagic {
public:
    CMagicLife() : m_nTicks(0), m_nLife(MAGIC_LIFE_FOREVER), m_nLoopStart(0), m_nLoopEnd(0) {}
    ~CMagicLife() override {}

    // A MagicLifeRecord (40 bytes; shorter is refused): the magic record and Life. TRUE
    // when the picture was found.
    BOOL OnCreateItem(const void* record, int length) override;
    // Life above 0: counts the tick; at Life the listener is told and the sprite destroys
    // itself. Otherwise the frames advance.
    void OnTimer(DWORD id) override;

    // The loop form: a MagicLifeLoopRecord (48 bytes; shorter is refused), loop frames stored
    // 0-based.
    BOOL CreateLoop(const void* record, int length);

    int GetLife() const { return m_nLife; }
    void SetLife(int life) { m_nLife = life; }
    int GetTicks() const { return m_nTicks; }
    int GetLoopStart() const { return m_nLoopStart; }
    int GetLoopEnd() const { return m_nLoopEnd; }

protected:
    // Counts one tick when Life is above 0; at Life the listener is told at (tileX, tileY)
    // and the sprite destroys itself: true then, and the caller returns at once.
    bool LifeEnded(int tileX, int tileY);

    int m_nTicks;
    int m_nLife;
    int m_nLoopStart;
    int m_nLoopEnd;
};

#endif
