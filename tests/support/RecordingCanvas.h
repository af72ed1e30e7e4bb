// A canvas for view tests: it keeps every bitmap draw (position, palette, flags, the
// bitmap's alpha at the call), every invalidation and every text, and hands each call on to a
// canvas of the canvas module (its surface holds the real pixels), unless drawing is switched
// off (then bitmap draws are recorded only).
#ifndef CLIENT_TESTS_SUPPORT_RECORDINGCANVAS_H
#define CLIENT_TESTS_SUPPORT_RECORDINGCANVAS_H

#include "ICanvas.h"

#include <string>
#include <vector>

namespace testsupport {

// Sits between the code under test and a real canvas: calls pass through to the inner canvas,
// while bitmap draws, texts and invalidated rectangles are also appended to public lists in call
// order. A test draws, reads the lists, and calls Forget before the next step to see that step
// alone. Without an inner canvas the recording still works; forwarded queries then answer 0, FALSE
// or null and the other forwarded calls do nothing. The two switches affect bitmap draws only.
class RecordingCanvas : public ICanvas {
public:
    struct BitmapDraw {
        int x, y;
        // Kept as a bare pointer, so a test may compare it at any time but may follow it only
        // while the bitmap lives.
        IBitmap* bitmap;
        // The address, not a copy of the colours: a palette changed after the draw shows its new
        // colours here.
        const WORD* palette;
        int flags;
        int alpha;  // the bitmap's alpha when it was drawn
    };
    struct TextDraw {
        int x, y;
        // A copy of the characters, so the caller's buffer may be reused after the call; a null
        // text is kept as an empty string.
        std::string text;
        WORD colour;
    };

    // inner: the canvas calls go on to (not owned; may be null).
    explicit RecordingCanvas(ICanvas* inner) : m_inner(inner) {}

    std::vector<BitmapDraw> draws;
    // Rectangles passed to Invalidate, copied by value; InvalidateAll adds no entry.
    std::vector<RECT> invalidated;
    std::vector<TextDraw> texts;
    bool drawPixels = true;   // false: bitmap draws are recorded, not drawn
    bool recordDraws = true;  // false: nothing is kept of bitmap draws

    // Empties the three lists only. Both switches keep their setting, and the inner canvas keeps
    // its pixels and its own invalid rectangles.
    void Forget() {
        draws.clear();
        invalidated.clear();
        texts.clear();
    }

    WORD GetPixel(int x, int y) override { return m_inner ? m_inner->GetPixel(x, y) : 0; }
    void SetPixel(int x, int y, WORD c) override {
        if (m_inner) m_inner->SetPixel(x, y, c);
    }
    void DrawLine(int x0, int y0, int x1, int y1, WORD c) override {
        if (m_inner) m_inner->DrawLine(x0, y0, x1, y1, c);
    }
    void DrawRect(const RECT* r, WORD c) override {
        if (m_inner) m_inner->DrawRect(r, c);
    }
    int GetWidth() override { return m_inner ? m_inner->GetWidth() : 0; }
    int GetHeight() override { return m_inner ? m_inner->GetHeight() : 0; }
    void SetClipRect(const RECT* r) override {
        if (m_inner) m_inner->SetClipRect(r);
    }
    // Without an inner canvas the rectangle is not written, so the caller should set it
    // beforehand.
    void GetClipRect(RECT* out) override {
        if (m_inner) m_inner->GetClipRect(out);
    }
    int Reserved8() override { return 0; }
    // Recorded and forwarded whatever drawPixels and recordDraws say; the inner canvas gets the
    // original pointer, null included.
    void DrawText(int x, int y, const char* text, WORD c) override {
        texts.push_back({x, y, text ? text : "", c});
        if (m_inner) m_inner->DrawText(x, y, text, c);
    }
    // Forwarded without a record: a test that looks for a blit has to check the pixels.
    void Blit(int x, int y, int w, int h, IBitmap* s, int sx, int sy, int f) override {
        if (m_inner) m_inner->Blit(x, y, w, h, s, sx, sy, f);
    }
    void BlitCanvas(int x, int y, int w, int h, ICanvas* s, int sx, int sy, int f) override {
        if (m_inner) m_inner->BlitCanvas(x, y, w, h, s, sx, sy, f);
    }
    void Fill(WORD c) override {
        if (m_inner) m_inner->Fill(c);
    }
    int GetPitch() override { return m_inner ? m_inner->GetPitch() : 0; }
    int Reserved14() override { return 0; }
    void DrawBitmap(int x, int y, IBitmap* bitmap, const WORD* palette, int flags) override {
        // The alpha is read now because a bitmap can be drawn again with another one: drawn at 16
        // and then at 31, it leaves two entries, 16 and 31. A null bitmap is recorded with alpha
        // -1.
        if (recordDraws) draws.push_back({x, y, bitmap, palette, flags, bitmap ? bitmap->GetAlpha() : -1});
        // Independent of the recording above; with both switches off the call leaves no trace at
        // all.
        if (drawPixels && m_inner) m_inner->DrawBitmap(x, y, bitmap, palette, flags);
    }
    BOOL Lock(RasterImageInfo* out) override { return m_inner ? m_inner->Lock(out) : FALSE; }
    void Unlock() override {
        if (m_inner) m_inner->Unlock();
    }
    void FillRect(const RECT* r, WORD c, int mode, int alpha) override {
        if (m_inner) m_inner->FillRect(r, c, mode, alpha);
    }
    int Reserved19() override { return 0; }
    int Reserved20() override { return 0; }
    WORD* GetRow(int y) override { return m_inner ? m_inner->GetRow(y) : nullptr; }
    int Reserved22() override { return 0; }
    int Reserved23() override { return 0; }
    int Reserved24() override { return 0; }
    int Reserved25() override { return 0; }
    int Reserved26() override { return 0; }
    int Reserved27() override { return 0; }
    void Release() override {}  // the test owns it
    int Reserved29() override { return 0; }
    int Reserved30() override { return 0; }
    int Reserved31() override { return 0; }
    int Reserved32() override { return 0; }
    int Reserved33() override { return 0; }
    int Reserved34() override { return 0; }
    int Reserved35() override { return 0; }
    int Reserved36() override { return 0; }
    int Reserved37() override { return 0; }
    int Reserved38() override { return 0; }
    void SetSurface(IBitmap* b) override {
        if (m_inner) m_inner->SetSurface(b);
    }
    IBitmap* GetSurface() override { return m_inner ? m_inner->GetSurface() : nullptr; }
    int Reserved41() override { return 0; }
    int Reserved42() override { return 0; }
    void Present(HDC dc, int dx, int dy, int sx, int sy, int w, int h) override {
        if (m_inner) m_inner->Present(dc, dx, dy, sx, sy, w, h);
    }
    void InvalidateAll() override {
        if (m_inner) m_inner->InvalidateAll();
    }
    void Invalidate(const RECT* r) override {
        // A null rectangle has nothing to copy, so it is not listed but still reaches the inner
        // canvas.
        if (r) invalidated.push_back(*r);
        if (m_inner) m_inner->Invalidate(r);
    }
    // The inner canvas's own count, which need not equal the size of the invalidated list.
    int GetInvalidCount() override { return m_inner ? m_inner->GetInvalidCount() : 0; }
    BOOL GetInvalidRect(int i, RECT* out) override { return m_inner ? m_inner->GetInvalidRect(i, out) : FALSE; }
    BOOL GetInvalidBounds(RECT* out) override { return m_inner ? m_inner->GetInvalidBounds(out) : FALSE; }
    // Leaves the invalidated list alone, so a test can still read the rectangles after the drawing
    // code has reset the canvas.
    void ResetInvalid() override {
        if (m_inner) m_inner->ResetInvalid();
    }
    int Reserved50() override { return 0; }
    void Clear() override {
        if (m_inner) m_inner->Clear();
    }

private:
    // Set once at construction and never released here, so it must outlive the calls made through
    // this canvas.
    ICanvas* m_inner;
};

}  // namespace testsupport

#endif
