#include "CMagic.h"

#include "CAni.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "IArchive.h"
#include "IMapView.h"
#include "LiveObjects.h"
#include "LogPrintf.h"
#include "RecordBounds.h"
#include "ViewCoreState.h"
#include "ViewHelpers.h"

#include <string.h>

CMagic::CMagic()
    : m_nMagicId(0),
      m_pPicture(nullptr),
      m_nOffsetX(0),
      m_nOffsetY(0),
      m_nAnchorX(0),
      m_nAnchorY(0),
      m_bOnMap(false),
      m_nLayerValue(0),
      m_pListener(nullptr),
      m_nSoundId(0),
      m_nSoundLoop(0),
      m_nSoundChannel(SOUND_NO_CHANNEL),
      m_pDestroyed(nullptr),
      m_bReleasing(false) {
    m_Frames.Clear();
    m_ptTile.x = m_ptTile.y = 0;
    LiveObjects<CMagic>::Add(this);
}

CMagic::~CMagic() {
    // A listener told by Reset that releases the sprite finds it being released.
    m_bReleasing = true;
    Reset();
    if (m_pDestroyed) *m_pDestroyed = true;
    LiveObjects<CMagic>::Remove(this);
}

void CMagic::ReleaseAllLive() {
    LiveObjects<CMagic>::EndAll([](CMagic* sprite) { sprite->Release(); });
}

void CMagic::Release() {
    // A listener that releases the sprite while Reset tells it must not delete it twice.
    if (m_bReleasing) return;
    m_bReleasing = true;
    delete this;
}

int CMagic::GetDrawLayer() {
    if (m_nLayerValue == 0) return MAGIC_LAYER_LOW;
    if (m_nLayerValue == 2) return MAGIC_LAYER_HIGH;
    return MAGIC_LAYER_NORMAL;
}

void CMagic::SetThing(IClientThing* thing) {
    if (thing) m_ptTile = *reinterpret_cast<const POINT*>(thing);
}

CAni* CMagic::FetchPicture() {
    if (!m_pPicture && m_nMagicId > 0) {
        m_pPicture = g_ViewResources.GetMagicPic(m_nMagicId);
        if (m_pPicture) {
            m_Frames.count = m_pPicture->GetFrameCount();
            if (m_Frames.frame >= m_Frames.count) m_Frames.frame = 0;
        }
    }
    return m_pPicture;
}

BOOL CMagic::LoadRecord(const MagicRecord& record) {
    m_nMagicId = record.magicId;
    // Every sprite's record comes through here: its pixel values are kept within bounds once,
    // so that drawing and measuring need no guard of their own.
    m_nOffsetX = RecordPixel(record.offsetX);
    m_nOffsetY = RecordPixel(record.offsetY);
    m_nAnchorX = RecordPixel(record.anchorX);
    m_nAnchorY = RecordPixel(record.anchorY);
    m_Frames.interval = record.delay;
    m_nLayerValue = record.layerValue;
    m_nSoundId = record.soundId;
    m_nSoundLoop = record.soundLoop;
    return FetchPicture() ? TRUE : FALSE;
}

BOOL CMagic::OnCreateItem(const void* record, int length) {
    if (!record || length < ITEM_RECORD_RESOURCE_ID_SIZE) return FALSE;
    int32_t id = 0;
    memcpy(&id, record, sizeof id);
    MagicSpriteInfo info;
    memset(&info, 0, sizeof info);
    if (!g_ViewResources.GetMagicInfo(id, &info)) {
        // No record: an empty sprite of that id, without a timer.
        m_nMagicId = id;
        return TRUE;
    }
    MagicRecord r;
    memset(&r, 0, sizeof r);
    r.magicId = id;
    r.anchorX = info.nAnchorX;
    r.anchorY = info.nAnchorY;
    r.offsetX = info.nOffsetX;
    r.offsetY = info.nOffsetY;
    r.delay = int32_t(WORD(info.nDelay));
    LoadRecord(r);
    AddToTimerAxis();
    return TRUE;
}

BOOL CMagic::OnSerialize(int flag, IArchive* archive) {
    if (!archive) return FALSE;
    if (flag) {
        int32_t record[9] = {m_nMagicId, m_nAnchorX, m_nOffsetX, m_Frames.interval, m_nLayerValue,
                             m_nSoundId,  m_nSoundLoop, 0, 0};
        static_assert(sizeof record == MAGIC_ARCHIVE_RECORD_SIZE, "the archive record");
        return archive->Write(record, int32_t(sizeof record));
    }
    int remaining = archive->GetRemaining();
    const void* at = remaining >= MAGIC_ARCHIVE_RECORD_SIZE ? archive->GetBuffer() : nullptr;
    if (!at) return FALSE;
    // A live sprite read again gives back the picture of the id it had before it takes the new
    // one (the release names the key of the id held then).
    ReleasePicture();
    if (!OnCreateItem(at, remaining)) LogPrintf("ERROR: CMagic::OnSerialize(bRead), create item failed!");
    archive->Skip(MAGIC_ARCHIVE_RECORD_SIZE);
    return TRUE;
}

BOOL CMagic::AddToTimerAxis() {
    if (m_Frames.interval <= 0) return FALSE;
    ViewCoreSetTimer(MAGIC_TIMER_FRAME, this, DWORD(m_Frames.interval), "ViewCore!!CMagic::AddToTimerAxis");
    return TRUE;
}

BOOL CMagic::KillTimers() {
    // The frame timer is killed whatever the interval is now: a record read again (OnSerialize)
    // may have set it to 0 since the timer was set.
    ViewCoreKillTimer(MAGIC_TIMER_FRAME, this);
    if (m_Frames.interval != 0) return TRUE;
    ViewCoreKillTimer(1, this);
    ViewCoreKillTimer(2, this);
    return FALSE;
}

int CMagic::AddToMap(const POINT* tile) {
    IMapView* view = ViewCoreMapView();
    if (!view || !tile) return 0;
    int placed = view->AddItem(tile, this, 0);
    if (placed) {
        m_ptTile = *tile;
        m_bOnMap = true;
        m_nSoundChannel = PlaySound(m_ptTile, m_nSoundId, m_nSoundLoop);
    }
    return placed;
}

void CMagic::RemoveFromMap() {
    StopSound(&m_nSoundChannel);
    m_nSoundChannel = SOUND_NO_CHANNEL;
    if (IMapView* view = ViewCoreMapView()) view->RemoveItem(&m_ptTile, this, 0);
    m_bOnMap = false;
}

bool CMagic::NotifyPlayDoneAt(int tileX, int tileY) {
    IMagicListener* listener = m_pListener;
    m_pListener = nullptr;
    if (!listener) return true;
    return CallGuarded([&] { listener->OnPlayDone(this, tileX, tileY); });
}

bool CMagic::NotifyMagicHit() {
    IMagicListener* listener = m_pListener;
    if (!listener) return true;
    return CallGuarded([&] { listener->OnMagicHit(this); });
}

void CMagic::ReleasePicture() {
    if (!m_pPicture) return;
    g_ViewResources.ReleasePic(m_nMagicId + PIC_KEY_MAGIC);
    m_pPicture = nullptr;
}

void CMagic::Reset() {
    ReleasePicture();
    if (m_pListener && !NotifyPlayDone()) return;  // the listener released the sprite
    if (m_bOnMap) RemoveFromMap();
    KillTimers();
    m_nAnchorX = m_nAnchorY = 0;
    m_ptTile.x = m_ptTile.y = 0;
}

void CMagic::OnTimer(DWORD) {
    if (m_Frames.Advance()) NotifyPlayDone();  // nothing of this sprite is touched afterwards
}

void CMagic::Draw(ICanvas* canvas, const POINT* point, int flags) {
    if (!canvas || !point || !FetchPicture()) return;
    const int frame = m_Frames.frame;
    int fx = 0, fy = 0;
    m_pPicture->GetFrameOffset(frame, &fx, &fy);
    m_pPicture->DrawFrame(canvas, point->x + fx + m_nOffsetX - m_nAnchorX, point->y + fy + m_nOffsetY - m_nAnchorY,
                          frame, flags, nullptr);
}

RECT CMagic::GetRect() {
    RECT r = {0, 0, 0, 0};
    if (!FetchPicture()) return r;
    const int frame = m_Frames.frame;
    int fx = 0, fy = 0;
    m_pPicture->GetFrameOffset(frame, &fx, &fy);
    r.left = fx + m_nOffsetX - m_nAnchorX;
    r.top = fy + m_nOffsetY - m_nAnchorY;
    r.right = r.left + m_pPicture->GetFrameWidth(frame);
    r.bottom = r.top + m_pPicture->GetFrameHeight(frame);
    return r;
}

void CMagic::GetAnchor(int* x, int* y) {
    if (x) *x = m_nAnchorX;
    if (y) *y = m_nAnchorY;
}

IBitmap* CMagic::GetFrameBitmap() { return FetchPicture() ? m_pPicture->GetFrame(m_Frames.frame) : nullptr; }

int CMagic::LoadPicture(int load) {
    if (load) return FetchPicture() ? TRUE : FALSE;
    if (!m_pPicture) return TRUE;
    m_pPicture = nullptr;
    return g_ViewResources.ReleasePic(m_nMagicId + PIC_KEY_MAGIC) ? TRUE : FALSE;
}

void CMagic::SetTilePos(const POINT* tile, IMapView* mapView) {
    if (!tile) return;
    m_ptTile = *tile;
    // The map view tells the items it places (and moves) where they now stand: however the
    // sprite was placed (AddToMap, or a module's own AddItem), it is on the map from here on
    // and its release takes it off.
    if (mapView) m_bOnMap = true;
    PlaceAtTile(m_ptTile, GetOccupantMask(), nullptr, mapView);
}

void CMagic::UpdateDirtyRect(ICanvas* canvas, const POINT* origin) {
    UpdateDirtyRectOf(canvas, origin, ViewCoreMapView(), true, m_Frames.frame, m_pPicture != nullptr);
}

void CMagic::DrawFrameAt(ICanvas* canvas, int x, int y, int frame, int flags, BYTE alpha) {
    if (!canvas || !FetchPicture() || frame < 0 || frame >= m_Frames.count) return;
    m_pPicture->DrawFrameAlpha(canvas, x - m_pPicture->GetFrameWidth(frame) / 2,
                               y - m_pPicture->GetFrameHeight(frame) / 2, frame, flags, alpha, nullptr);
}

int CMagic::GetFrameHalfWidth(int frame) { return FetchPicture() ? m_pPicture->GetFrameWidth(frame) / 2 : 0; }

// ---- CMagicLife -----------------------------------------------------------------------------

BOOL CMagicLife::OnCreateItem(const void* record, int length) {
    if (!record || length < int(sizeof(MagicLifeRecord))) return FALSE;
    MagicLifeRecord r;
    memcpy(&r, record, sizeof r);
    m_nLife = r.life;
    m_nTicks = 0;
    return LoadRecord(r.magic);
}

BOOL CMagicLife::CreateLoop(const void* record, int length) {
    if (!record || length < int(sizeof(MagicLifeLoopRecord))) return FALSE;
    MagicLifeLoopRecord r;
    memcpy(&r, record, sizeof r);
    m_nLoopStart = RecordFrameIndex(r.loopStart) - 1;
    m_nLoopEnd = RecordFrameIndex(r.loopEnd) - 1;
    return CMagicLife::OnCreateItem(record, length);  // its own loader, also under a subclass
}

bool CMagicLife::LifeEnded(int tileX, int tileY) {
    if (m_nLife <= 0 || ++m_nTicks < m_nLife) return false;
    if (NotifyPlayDoneAt(tileX, tileY)) Release();  // a listener may have released it already
    return true;
}

void CMagicLife::OnTimer(DWORD) {
    if (LifeEnded(m_ptTile.x, m_ptTile.y)) return;
    m_Frames.Advance();
}
