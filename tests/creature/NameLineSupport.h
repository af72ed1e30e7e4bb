// Name-line and title tests: the host's two fonts made by the window library (its built-in
// bitmap font unless a test asks for the font file, so widths are fixed: 7 pixels a narrow
// character and 13 a wide one in bold, 6 and 12 in the normal font, 12 pixels high), placed in
// CGlobal as the host places them; and pixel searches over the canvas's surface.
#ifndef CLIENT_TESTS_CREATURE_NAMELINESUPPORT_H
#define CLIENT_TESTS_CREATURE_NAMELINESUPPORT_H

#include "CGlobal.h"
#include "GameObjects.h"
#include "ICanvas.h"
#include "INamePlate.h"
#include "PanelryTest.h"
#include "XFontCreate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace namelinetest {

class HostFonts {
public:
    // builtIn: the built-in font; otherwise the machine's font file.
    void Make(bool builtIn = true) {
        Drop();
        PanelryTestSetFontFile(builtIn ? "" : nullptr);
        m_font = XFontCreate::CreateFontA("宋体", 12, 0, 0, 0, 0, 1024);
        m_bold = XFontCreate::CreateFontA("宋体", 12, 0, 0, 0, 1, 1024);
        g_Global.m_pFont = m_font;
        g_Global.m_pBoldFont = m_bold;
    }
    void Drop() {
        if (g_Global.m_pFont == m_font) g_Global.m_pFont = nullptr;
        if (g_Global.m_pBoldFont == m_bold) g_Global.m_pBoldFont = nullptr;
        if (m_font) m_font->Release();
        if (m_bold) m_bold->Release();
        m_font = m_bold = nullptr;
        PanelryTestSetFontFile(nullptr);
    }
    ITTFont* Normal() const { return m_font; }
    ITTFont* Bold() const { return m_bold; }

private:
    ITTFont* m_font = nullptr;
    ITTFont* m_bold = nullptr;
};

// The columns and rows where a colour stands on the canvas (within a band of rows).
struct Extent {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    bool Found() const { return count > 0; }
};

inline Extent Find(ICanvas* canvas, WORD colour, int top = 0, int bottom = -1) {
    Extent e;
    if (bottom < 0) bottom = canvas->GetHeight();
    const int width = canvas->GetWidth();
    for (int y = top < 0 ? 0 : top; y < bottom; ++y) {
        const WORD* row = canvas->GetRow(y);
        if (!row) continue;
        for (int x = 0; x < width; ++x)
            if (row[x] == colour) {
                if (x < e.left) e.left = x;
                if (x > e.right) e.right = x;
                if (y < e.top) e.top = y;
                if (y > e.bottom) e.bottom = y;
                ++e.count;
            }
    }
    return e;
}

// Pixels that are not the background, anywhere.
inline int CountDrawn(ICanvas* canvas, WORD background) {
    int n = 0;
    for (int y = 0; y < canvas->GetHeight(); ++y) {
        const WORD* row = canvas->GetRow(y);
        if (!row) continue;
        for (int x = 0; x < canvas->GetWidth(); ++x)
            if (row[x] != background) ++n;
    }
    return n;
}

// An outside name-plate drawer that records what it is asked to draw; placed in a view's slot
// through the view's command 14 (Place), taken out again by Remove.
class RecordingNamePlate : public INamePlate {
public:
    struct Call {
        ICanvas* canvas;
        POINT point;
        std::string name;
        WORD color;
        ITTFont* font;
    };
    void Reserved() override { ++reserved; }
    void Draw(ICanvas* canvas, const POINT* point, const char* name, WORD color, ITTFont* font) override {
        calls.push_back(Call{canvas, point ? *point : POINT{-1, -1}, name ? name : "(null)", color, font});
    }
    // The slot of a view (anything answering command 14).
    template <class View>
    void Place(View* view) {
        void** slot = nullptr;
        ASSERT_EQ(1, view->OnCommand(14, reinterpret_cast<INT_PTR>(&slot), 0));
        ASSERT_NE(nullptr, slot);
        *slot = static_cast<INamePlate*>(this);
        m_slot = slot;
    }
    void Remove() {
        if (m_slot) *m_slot = nullptr;
        m_slot = nullptr;
    }
    std::vector<Call> calls;
    int reserved = 0;

private:
    void** m_slot = nullptr;
};

}  // namespace namelinetest

#endif
