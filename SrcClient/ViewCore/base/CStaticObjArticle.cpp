/*
 * Draws two kinds of map object that show more than a still picture: an article with a name line,
 * a looping effect and a timed throw, and a marker made of a borrowed bitmap with text on it. Both
 * take their name, colours and switches through the numbered properties of the base class. The
 * article's throw starts in DoCommand4 and advances in OnTimer, and the height kept there shifts
 * both Draw and GetRect until landing. Update draws the extras, apart from the base picture.
 */
#include "CStaticObjArticle.h"

#include "CGlobal.h"
#include "CPic.h"
#include "CViewResources.h"
#include "IMapView.h"
#include "IScriptManager.h"
#include "ITTFont.h"
#include "MagicCreate.h"
#include "TextCut.h"
#include "ViewCoreState.h"

#include <string.h>

namespace {

ITTFont* BoldFont() {
    CGlobal* global = ViewCoreGlobal();
    return global ? global->m_pBoldFont : nullptr;
}

// The set flag gives the direction, seen from the object. Copying bytes asks no particular
// alignment of the caller's pointer, and a null pointer leaves both sides untouched.
void CopyInt(int set, void* value, int* field) {
    if (!value) return;
    if (set)
        memcpy(field, value, sizeof *field);
    else
        memcpy(value, field, sizeof *field);
}

void CopyColour(int set, void* value, WORD* field) {
    if (!value) return;
    if (set)
        memcpy(field, value, sizeof *field);
    else
        memcpy(value, field, sizeof *field);
}

// Reading copies the name with its terminator, so the caller's buffer must have room for up to cap
// bytes: 37 for an article, 21 for a marker.
void CopyName(int set, void* value, char* field, int cap) {
    if (!value) return;
    if (set)
        CopyCut(field, cap, static_cast<const char*>(value));
    else
        memcpy(value, field, strlen(field) + 1);
}

}  // namespace

// ---- CStaticObjArticle ------------------------------------------------------------------------

CStaticObjArticle::CStaticObjArticle()
    : m_bShowName(0),
      m_bShowEffect(0),
      m_wNameColor(0xFFFF),
      m_nEffectId(0),
      m_pEffect(nullptr),
      m_nThrowHeight(0),
      m_nThrowTicks(0),
      m_bThrowing(false),
      m_bLayerFlag(true) {
    memset(m_szName, 0, sizeof m_szName);
    m_ptThrowStart.x = m_ptThrowStart.y = 0;
}

CStaticObjArticle::~CStaticObjArticle() { CStaticObjArticle::Reset(); }

// The member is cleared before the sprite is let go, so nothing reached from these calls finds it
// through this object. Its timers stop before the release, while the sprite still exists.
void CStaticObjArticle::ReleaseEffect() {
    CMagicArticleFx* effect = m_pEffect;
    m_pEffect = nullptr;
    if (!effect) return;
    effect->KillTimers();
    effect->Release();
}

// The throw timer holds a pointer to this object, so it must be stopped before the object goes
// away; the destructor relies on this too.
void CStaticObjArticle::Reset() {
    CStaticObj::Reset();
    ReleaseEffect();
    if (m_bThrowing) ViewCoreKillTimer(ARTICLE_THROW_TIMER, this);
    m_bThrowing = false;
    m_nThrowHeight = 0;
}

// The record is two 32-bit integers, resource id first: {1200, 35} sets m_nResID to 1200 and
// m_nEffectId to 35. The effect is optional: an id of 0, a failed lookup or a failed allocation
// still creates the article, just without a sprite.
BOOL CStaticObjArticle::OnCreateItem(const void* record, int length) {
    if (!record || length < ARTICLE_RECORD_SIZE) return FALSE;
    Reset();
    int32_t ids[2] = {0, 0};
    memcpy(ids, record, sizeof ids);
    m_nResID = ids[0];
    m_nEffectId = ids[1];
    OnUpdata();
    // The effect record with Life (magic.res), which the article's sprite keeps looping.
    EffectLifeInfo effect;
    if (m_nEffectId != 0 && LoadEffectLife(m_nEffectId, &effect, nullptr)) {
        effect.nLife = MAGIC_LIFE_FOREVER;
        CMagicArticleFx* fx = new (std::nothrow) CMagicArticleFx();
        if (fx) {
            fx->OnCreateItem(&effect, int(sizeof effect));
            fx->AddToTimerAxis();
            m_pEffect = fx;
        }
    }
    return TRUE;
}

CPic* CStaticObjArticle::GetPicture() {
    // The centre is set only on the call that fetches the picture, as its size is unknown before.
    // A 64 by 48 picture gets the anchor (32, 24); an anchor with either part nonzero is kept.
    bool had = m_pPicture != nullptr;
    CPic* picture = CStaticObj::GetPicture();
    if (picture && !had && m_nAnchorX == 0 && m_nAnchorY == 0) {
        m_nAnchorX = PictureWidth() / 2;
        m_nAnchorY = PictureHeight() / 2;
    }
    return picture;
}

void CStaticObjArticle::Draw(ICanvas* canvas, const POINT* point, int flags) {
    if (!canvas || !point || !GetPicture()) return;
    if (!m_bThrowing) {
        CStaticObj::Draw(canvas, point, flags);
        return;
    }
    IMapView* view = ViewCoreMapView();
    // The throw start is in map pixels, so the view origin is subtracted at each draw and the
    // article stays over its place while the view scrolls. The caller's point is not used during a
    // throw.
    const int ox = view ? view->GetViewOriginX() : 0, oy = view ? view->GetViewOriginY() : 0;
    m_pPicture->Draw(canvas, m_ptThrowStart.x - ox - m_nAnchorX, m_ptThrowStart.y - oy - m_nAnchorY - m_nThrowHeight,
                     flags, DrawPalette());
}

RECT CStaticObjArticle::GetRect() {
    RECT r = CStaticObj::GetRect();
    r.top -= m_nThrowHeight;
    r.bottom -= m_nThrowHeight;
    return r;
}

void CStaticObjArticle::Update(ICanvas* canvas, const POINT* point, int) {
    if (!canvas || !point || m_bThrowing) return;
    if (m_pEffect && m_bShowEffect) m_pEffect->Draw(canvas, point, 4);
    if (!m_bShowName) return;
    ITTFont* font = BoldFont();
    if (!font) return;
    GetPicture();  // the name is centred over the picture's width
    // With point x 100, picture width 60, text width 40 and anchor 30, the name starts at 100 + 10
    // - 30 = 80. Vertically it ends 8 pixels above the picture's top edge.
    const int x = point->x + (PictureWidth() - font->GetTextWidth(m_szName)) / 2 - m_nAnchorX;
    const int y = point->y - m_nAnchorY - font->GetHeight() - 8;
    font->DrawString(canvas, x, y, m_szName, m_wNameColor);
}

// A second throw while one is running starts again from tick 0. Without a map view the previous
// start point stays.
int CStaticObjArticle::DoCommand4(INT_PTR, INT_PTR) {
    IMapView* view = ViewCoreMapView();
    if (view) view->TileToPixel(&m_ptTile, &m_ptThrowStart);
    ViewCoreSetTimer(ARTICLE_THROW_TIMER, this, ARTICLE_THROW_MS, "ViewCore!!CStaticObjArticle::CreateThrowAni");
    m_bThrowing = true;
    m_nThrowTicks = 0;
    m_nThrowHeight = 0;
    return 1;
}

void CStaticObjArticle::OnTimer(DWORD) {
    if (!m_bThrowing) return;
    const int n = m_nThrowTicks;
    // The arc is symmetric about n = 10: heights are 45 at n = 5, 60 at n = 10 and 45 again at n =
    // 15. The twentieth tick has n = 19, and its height is replaced by 0 below.
    m_nThrowHeight = int((12.0 - 0.6 * n) * n);
    m_nThrowTicks = n + 1;
    if (m_nThrowTicks >= ARTICLE_THROW_TICKS) {
        ViewCoreKillTimer(ARTICLE_THROW_TIMER, this);
        m_bThrowing = false;
        m_bLayerFlag = false;
        m_nThrowHeight = 0;  // landed: drawn and measured on the ground again
    }
}

void CStaticObjArticle::Property1(int set, void* value) { CopyName(set, value, m_szName, ARTICLE_NAME_CAP); }
void CStaticObjArticle::Property2(int set, void* value) { CopyInt(set, value, &m_bShowName); }
void CStaticObjArticle::Property3(int set, void* value) { CopyColour(set, value, &m_wNameColor); }
void CStaticObjArticle::Property5(int set, void* value) { CopyInt(set, value, &m_bShowEffect); }

// ---- CStaticObjNamed --------------------------------------------------------------------------

CStaticObjNamed::CStaticObjNamed()
    : m_wBaseColor(NAMED_BASE_COLOR), m_wCurrentColor(NAMED_BASE_COLOR), m_pBitmap(nullptr) {
    memset(m_szName, 0, sizeof m_szName);
}

// A 100 by 40 bitmap gives left -50, top -20 - 65 = -85, right 50, bottom -45, relative to the
// draw point.
RECT CStaticObjNamed::GetRect() {
    RECT r = {0, 0, 0, 0};
    if (!m_pBitmap) return r;
    const int w = m_pBitmap->GetWidth(), h = m_pBitmap->GetHeight();
    r.left = -w / 2;
    r.top = -h / 2 - NAMED_RAISE;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

BOOL CStaticObjNamed::HitTest(const RECT* rect) {
    if (!rect || !m_pBitmap) return FALSE;
    const int w = m_pBitmap->GetWidth(), h = m_pBitmap->GetHeight();
    // Adding the raise moves the tested rectangle into coordinates centred on the bitmap; the
    // wider type keeps extreme values from overflowing. Rectangles that only touch an edge do not
    // hit.
    const long long top = (long long)rect->top + NAMED_RAISE, bottom = (long long)rect->bottom + NAMED_RAISE;
    return rect->left < w / 2 && rect->right > -w / 2 && top < h / 2 && bottom > -h / 2 ? TRUE : FALSE;
}

// Here the highlight is a text colour; the palette variant of the base is not touched.
int CStaticObjNamed::EnableColorVariant(int on, int) {
    m_wCurrentColor = on ? NAMED_HIGHLIGHT_COLOR : m_wBaseColor;
    return TRUE;
}

int CStaticObjNamed::LoadPicture(int load) {
    if (!load) m_wCurrentColor = m_wBaseColor;
    return CStaticObj::LoadPicture(load);
}

void CStaticObjNamed::Update(ICanvas* canvas, const POINT* point, int) {
    if (!canvas || !point || !m_pBitmap) return;
    const int w = m_pBitmap->GetWidth(), h = m_pBitmap->GetHeight();
    const int x = point->x - w / 2, y = point->y - h / 2 - NAMED_RAISE;
    // The alpha is set on the caller's bitmap itself and is not put back after the draw.
    m_pBitmap->SetAlpha(128);
    canvas->DrawBitmap(x, y, m_pBitmap, nullptr, RASTER_DRAW_ALPHA);
    ITTFont* font = BoldFont();
    if (!font) return;
    font->DrawString(canvas, x + (w - font->GetTextWidth(m_szName)) / 2, y + (h - font->GetHeight()) / 2, m_szName,
                     m_wCurrentColor);
}

void CStaticObjNamed::Property1(int set, void* value) { CopyName(set, value, m_szName, NAMED_NAME_CAP); }

void CStaticObjNamed::Property3(int set, void* value) {
    CopyColour(set, value, &m_wBaseColor);
    // A new base colour also ends a highlight that is showing.
    if (set) m_wCurrentColor = m_wBaseColor;
}

// The two directions differ: setting takes the bitmap pointer itself as value, getting writes the
// pointer to where value points. Null is ignored, so it cannot remove a bitmap. The bitmap is
// borrowed and must outlive its use here.
void CStaticObjNamed::Property4(int set, void* value) {
    if (!value) return;
    if (set)
        m_pBitmap = static_cast<IBitmap*>(value);
    else
        memcpy(value, &m_pBitmap, sizeof m_pBitmap);
}
