// Drawing targets and the test records of the window library.
#include "PanelryInternal.h"
#include "PanelryTest.h"

#include "CImageLoader.h"
#include "XDesktop.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <mutex>
#include <string>

namespace panelry {

// Fonts.cpp: the font file choice (null: the normal search; "": none).
void SetFontFileChoice(const char* path);
// Prepares clipped drawing targets, fills rectangles on them, and keeps the records that tests
// read and reset. The library's counters, journal notes and failure switch share one Records
// object, and its mutex is taken on entry to each function that touches it. That mutex is not
// recursive, so code holding it must not call anything that counts or notes. The exported
// functions at the end copy the records out, set the switch, or manage four chat windows kept
// between calls.
std::string CurrentFontFileName();

bool MakeTarget(WORD* bits, int pitch, int width, int height, const RECT* clip, Target* out) {
    *out = Target();
    if (!bits || width < 0 || height < 0 || pitch < width) return false;
    out->bits = bits;
    out->pitch = pitch;
    out->width = width;
    out->height = height;
    long l = 0, t = 0, r = width, b = height;
    if (clip) {
        if (clip->left > l) l = clip->left;
        if (clip->top > t) t = clip->top;
        if (clip->right < r) r = clip->right;
        if (clip->bottom < b) b = clip->bottom;
    }
    // A clip wholly outside would leave the edges reversed: with a width of 100 and a clip from
    // 120 to 150, l is 120 and r is 100. Raising r to 120 makes the target empty, and the function
    // still answers true.
    if (r < l) r = l;
    if (b < t) b = t;
    out->clipLeft = int(l);
    out->clipTop = int(t);
    out->clipRight = int(r);
    out->clipBottom = int(b);
    return true;
}

CanvasTarget::CanvasTarget(ICanvas* canvas) : m_canvas(canvas) {
    if (!canvas) return;
    RasterImageInfo info;
    memset(&info, 0, sizeof info);
    if (!canvas->Lock(&info)) return;
    // Kept apart from m_ok: a canvas that locks but has an unsuitable kind of surface is not
    // drawable, yet must still be unlocked by the destructor.
    m_locked = true;
    RECT clip;
    canvas->GetClipRect(&clip);
    m_ok = info.kind == RASTER_BITMAP_PLAIN && MakeTarget(info.bits, info.pitch, info.width, info.height, &clip, &m_target);
}

CanvasTarget::~CanvasTarget() {
    if (m_locked) m_canvas->Unlock();
}

// Edges are only pulled inward, so a rectangle outside the clip ends with left >= right or top >=
// bottom and the loops do nothing. An opacity above 255 acts as 255, because Blend565 then returns
// the colour itself.
void FillBlend(const Target& t, int left, int top, int right, int bottom, WORD colour, int alpha) {
    if (t.Empty() || alpha <= 0) return;
    if (left < t.clipLeft) left = t.clipLeft;
    if (top < t.clipTop) top = t.clipTop;
    if (right > t.clipRight) right = t.clipRight;
    if (bottom > t.clipBottom) bottom = t.clipBottom;
    for (int y = top; y < bottom; ++y) {
        WORD* row = t.Row(y);
        for (int x = left; x < right; ++x) row[x] = Blend565(row[x], colour, alpha);
    }
}

namespace {

struct Records {
    std::mutex lock;
    PanelryRecord counts{};
    std::string journal[PANELRY_JOURNAL_CAP];
    int first = 0;  // index of the oldest entry
    int count = 0;
    int failKinds = 0;
    int failAfter = 0;
};

Records& R() {
    // Never deleted, so objects destroyed late in the process can still lower their counts.
    static auto* r = new Records;
    return *r;
}

}  // namespace

void Note(const char* format, ...) {
    char text[PANELRY_JOURNAL_TEXT_CAP];
    va_list args;
    va_start(args, format);
    // Formatted before the lock is taken; text beyond 127 characters is cut.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    if (r.count < PANELRY_JOURNAL_CAP) {
        r.journal[(r.first + r.count) % PANELRY_JOURNAL_CAP] = text;
        ++r.count;
    } else {
        // The journal is a full ring here: the new text replaces the oldest and the start moves
        // on. The 257th entry goes into slot 0, first becomes 1 and count stays 256.
        r.journal[r.first] = text;
        r.first = (r.first + 1) % PANELRY_JOURNAL_CAP;
    }
}

void CountSetCanvas(ICanvas* canvas) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    ++r.counts.setCanvasCalls;
    r.counts.lastCanvas = canvas;
}
void CountStyle(int on) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    ++r.counts.styleCalls;
    r.counts.lastStyle = on;
}
void CountInChat(int in) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    ++r.counts.inChatCalls;
    r.counts.lastInChat = in;
}
void CountCursorDraw() {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    ++r.counts.cursorDraws;
}
void CountHookText() {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    ++r.counts.hookTexts;
}
void CountFonts(int delta) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    r.counts.fontsLive += delta;
}
void CountImages(int delta) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    r.counts.imagesLive += delta;
}

bool FailCreate(int kind) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    if (!(r.failKinds & kind)) return false;
    // One countdown serves all selected kinds. With failAfter at 2, two matching creations pass
    // and the third and later ones fail until the switch is set again or reset.
    if (r.failAfter > 0) {
        --r.failAfter;
        return false;
    }
    return true;
}

}  // namespace panelry

using namespace panelry;

namespace {

// The chat windows of PanelryTestAddChatWindows: 472, 501, 474, 451.
struct ChatWindowSet {
    std::unique_ptr<XWindow> w[4];
};
ChatWindowSet& ChatWindows() {
    static auto* set = new ChatWindowSet;
    return *set;
}

}  // namespace

extern "C" {

PANELRY_API void PanelryTestReset(void) {
    XDesktop::GetInstance()->Reset();
    for (auto& w : ChatWindows().w) w.reset();
    // Must come before the records are locked: deleting pictures calls CountImages, which takes
    // the same mutex and would deadlock.
    CImageLoader::Clear();
    SetFontFileChoice(nullptr);
    SetWidestGlyphLanes(0);
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    // Live counts survive the reset, because fonts and pictures still held will subtract
    // themselves later; from zero they would go negative.
    int fonts = r.counts.fontsLive, images = r.counts.imagesLive;
    r.counts = PanelryRecord{};
    r.counts.fontsLive = fonts;
    r.counts.imagesLive = images;
    r.first = r.count = 0;
    r.failKinds = r.failAfter = 0;
}

PANELRY_API void PanelryTestSetFontFile(const char* path) { SetFontFileChoice(path); }

PANELRY_API void PanelryTestPlainGlyphBlits(int on) { SetPlainGlyphBlits(on != 0); }

PANELRY_API void PanelryTestGlyphLanes(int widest) { SetWidestGlyphLanes(widest); }

PANELRY_API int PanelryTestGetFontFile(char* out, int cap) {
    std::string name = CurrentFontFileName();
    if (out && cap > 0) {
        size_t n = name.size() < size_t(cap - 1) ? name.size() : size_t(cap - 1);
        memcpy(out, name.data(), n);
        out[n] = '\0';
    }
    // The full length, even when the copy was cut: a 9-character name with cap 5 copies 4
    // characters and returns 9.
    return int(name.size());
}

PANELRY_API void PanelryTestSetFailCreate(int kinds, int after) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    r.failKinds = kinds;
    r.failAfter = after < 0 ? 0 : after;
}

PANELRY_API void PanelryTestGetRecord(PanelryRecord* out) {
    if (!out) return;
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    *out = r.counts;
}

PANELRY_API int PanelryTestJournalCount(void) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    return r.count;
}

PANELRY_API int PanelryTestJournalGet(int i, char* out, int cap) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    if (i < 0 || i >= r.count) return 0;
    // Counts from the oldest entry and wraps: with first at 3, entry 254 is in slot 257 % 256 = 1.
    const std::string& text = r.journal[(r.first + i) % PANELRY_JOURNAL_CAP];
    if (out && cap > 0) {
        size_t n = text.size() < size_t(cap - 1) ? text.size() : size_t(cap - 1);
        memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return 1;
}

PANELRY_API void PanelryTestJournalClear(void) {
    Records& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    // The old strings stay in their slots but cannot be reached while count is 0.
    r.first = r.count = 0;
}

PANELRY_API int PanelryTestAddChatWindows(void) {
    struct Spec {
        int id;
        RECT rect;
        WORD colour;
    };
    // Frame first: its children are drawn after it.
    static const Spec kSpecs[4] = {{472, {0, 250, 270, 560}, 0x0000},
                                   {501, {10, 260, 260, 340}, 0x18E3},
                                   {474, {10, 345, 260, 430}, 0x1082},
                                   {451, {10, 435, 260, 555}, 0x2104}};
    auto& windows = ChatWindows().w;
    XDesktop* desktop = XDesktop::GetInstance();
    int attached = 0;
    for (int i = 0; i < 4; ++i) {
        // Made only once; later calls keep the window as it is and merely attach it if needed.
        if (!windows[i]) {
            windows[i].reset(new XWindow(kSpecs[i].id));
            windows[i]->MoveWnd(&kSpecs[i].rect);
            windows[i]->SetBackground(kSpecs[i].colour, TRUE);
            windows[i]->Show(TRUE);
            // Relies on the frame being entry 0, so that it exists before its children.
            if (i > 0) windows[i]->SetParent(windows[0].get());
        }
        // Looks for the window on the desktop first, so one already there is counted without being
        // attached a second time.
        bool found = false;
        for (int k = 0; k < desktop->GetWndCount(); ++k)
            if (desktop->GetWndAt(k) == windows[i].get()) found = true;
        if (found || desktop->AttachWnd(windows[i].get())) ++attached;
    }
    return attached;
}

}  // extern "C"
