// Name lines over creature views: one frame of 300 views, each with its name line (two tags, a
// prefix, a star), two titles (one boxed, one running) and a health bar, drawn with the window
// library's built-in font and with the machine's TrueType font (and with that font's glyphs
// blended pixel by pixel, the plain form of the glyph drawing, and with its glyphs blended eight
// pixels at a time at most, as on a processor without AVX2). Raster.dll is loaded by file name,
// as the client binds it.
//
// nameline_bench --image=<file.bmp> draws a sheet of name lines with every tag, a star, boxed,
// typing and running titles and health bars in the TrueType font into a 24-bit .bmp and ends.
#include "CCreatureView.h"
#include "CTitleEffectFactory.h"
#include "GameObjects.h"
#include "ICanvas.h"
#include "PanelryTest.h"
#include "RasterSurface.h"
#include "TextCut.h"
#include "ViewCoreState.h"
#include "XFontCreate.h"
#include "win32.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class BenchView : public CCreatureView {
public:
    void Draw(ICanvas*, const POINT*, int) override {}
    IBitmap* GetFrameBitmap() override { return nullptr; }
    void SetPrefix(const char* prefix) { CopyCut(m_szNamePrefix, VIEW_TAG_CAP, prefix); }
};

// The host's two fonts, as CGlobal holds them.
struct Fonts {
    explicit Fonts(bool builtIn) {
        PanelryTestSetFontFile(builtIn ? "" : nullptr);
        normal = XFontCreate::CreateFontA("宋体", 12, 0, 0, 0, 0, 1024);
        bold = XFontCreate::CreateFontA("宋体", 12, 0, 0, 0, 1, 1024);
        g_Global.m_pFont = normal;
        g_Global.m_pBoldFont = bold;
        ViewCoreSetGlobal(&g_Global);
    }
    ~Fonts() {
        g_Global.m_pFont = g_Global.m_pBoldFont = nullptr;
        if (normal) normal->Release();
        if (bold) bold->Release();
        PanelryTestSetFontFile(nullptr);
    }
    ITTFont* normal;
    ITTFont* bold;
};

struct Line {
    BenchView* view;
    CTitleEffectFactory titles;
    int hp;
};

void Dress(Line& line, int i, int titleEffects[2]) {
    line.view = new BenchView();
    const std::string name = "勇士" + std::to_string(i);
    line.view->OnCommand(1, 3, INT_PTR(name.c_str()));
    line.view->SetPrefix("新手");
    line.view->OnCommand(30, INT_PTR("Guild"), 0);
    line.view->OnCommand(29, INT_PTR("天下"), 0);
    const int star[3] = {i % 10, i, 1};
    line.view->OnCommand(36, INT_PTR("星"), INT_PTR(star));
    line.titles.AddTitle("#1x江湖#2x英雄", titleEffects[0]);
    line.titles.AddTitle("#3x第一名", titleEffects[1]);
    line.hp = (i * 7) % 101;
}

void DrawLine(ICanvas* canvas, Line& line, int x, int y) {
    const RECT bar = {x - 20, y, x + 21, y + 4};
    CCreatureView::DrawHpBar(canvas, &bar, line.hp);
    POINT at = {x, y - 2};
    line.view->DrawNameLine(canvas, &at);
    at.y -= g_Global.m_pBoldFont->GetHeight() + 3;
    line.titles.Draw(canvas, &at);
}

void BM_NameLines300(benchmark::State& state) {
    const bool builtIn = state.range(0) == 0;
    Fonts fonts(builtIn);
    RasterSurface surface;
    if (!fonts.bold || !fonts.normal || !surface.Make(1024, 768)) {
        state.SkipWithError("Raster.dll or the fonts are missing");
        return;
    }
    if (!builtIn && fonts.bold->IsBuiltIn()) {
        state.SkipWithError("no TrueType font file on this machine");
        return;
    }
    std::vector<std::unique_ptr<Line>> lines;
    int effects[2] = {TITLE_EFFECT_BOXED, TITLE_EFFECT_RUNNING};
    for (int i = 0; i < 300; ++i) {
        lines.emplace_back(new Line());
        Dress(*lines.back(), i, effects);
    }
    const bool plain = state.range(0) == 2, eight = state.range(0) == 3;
    PanelryTestPlainGlyphBlits(plain ? 1 : 0);
    PanelryTestGlyphLanes(eight ? 8 : 0);
    for (auto _ : state) {
        surface.canvas->Fill(0);
        for (int i = 0; i < 300; ++i) DrawLine(surface.canvas, *lines[size_t(i)], 60 + (i % 10) * 100, 60 + (i / 10) * 24);
        benchmark::ClobberMemory();
    }
    PanelryTestPlainGlyphBlits(0);
    PanelryTestGlyphLanes(0);
    state.SetLabel(builtIn ? "built-in font"
                   : plain ? "TrueType font, glyphs blended pixel by pixel"
                   : eight ? "TrueType font, eight lanes at most"
                           : "TrueType font");
    for (auto& line : lines) line->view->Release();
}
// 2: the TrueType font with its glyphs blended pixel by pixel (PanelryTestPlainGlyphBlits); 3:
// with eight lanes at most (PanelryTestGlyphLanes).
BENCHMARK(BM_NameLines300)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The sheet: rows of name lines with each tag, the star in both colours, each title effect and
// health bars from 0 to 100.
bool WriteImage(const char* path) {
    Fonts fonts(false);
    RasterSurface surface;
    if (!fonts.bold || !surface.Make(640, 400)) return false;
    surface.canvas->Fill(Rgb565FromRgb(40, 60, 40));
    struct Row {
        const char* tag1;
        const char* tag2;
        const char* tag3;
        int star[3];
        int effects[2];
        int hp;
    } const rows[] = {
        {"天下", "Guild", "", {3, 1, 1}, {TITLE_EFFECT_NORMAL, TITLE_EFFECT_BOXED}, 100},
        {"", "公会", "队伍", {12, 4, 1}, {TITLE_EFFECT_BOXED, TITLE_EFFECT_RUNNING}, 55},
        {"Tag1", "", "", {0, 0, 0}, {TITLE_EFFECT_TYPING, TITLE_EFFECT_NORMAL}, 15},
        {"", "", "", {7, 5, 1}, {TITLE_EFFECT_RUNNING, TITLE_EFFECT_BOXED}, 0},
    };
    std::vector<std::unique_ptr<Line>> lines;
    int n = 0;
    for (const Row& r : rows) {
        for (int column = 0; column < 2; ++column, ++n) {
            lines.emplace_back(new Line());
            Line& line = *lines.back();
            line.view = new BenchView();
            const std::string name = column ? "侠客" + std::to_string(n) : "Hero" + std::to_string(n);
            line.view->OnCommand(1, 3, INT_PTR(name.c_str()));
            if (column) line.view->SetPrefix("新手");
            WORD colour = column ? Rgb565FromRgb(255, 255, 255) : Rgb565FromRgb(120, 220, 255);
            line.view->OnCommand(1, 5, INT_PTR(&colour));
            line.view->OnCommand(30, INT_PTR(r.tag2), 0);
            line.view->OnCommand(29, INT_PTR(r.tag1), 0);
            line.view->OnCommand(31, INT_PTR(r.tag3), 0);
            if (r.star[2]) line.view->OnCommand(36, INT_PTR("星"), INT_PTR(r.star));
            line.titles.AddTitle(column ? "#1x江湖#2x英雄" : "#3xThe #4xBrave", r.effects[0]);
            line.titles.AddTitle(column ? "#5x第一名" : "#0xChampion", r.effects[1]);
            line.hp = column ? r.hp : 100 - r.hp;
            // Animated titles a few ticks on, so that they show something.
            for (int t = 0; t < line.titles.GetTitleCount(); ++t)
                if (ITimerSink* sink = dynamic_cast<ITimerSink*>(line.titles.GetEffect(t)))
                    for (int k = 0; k < 2 + column; ++k) sink->OnTimer(TITLE_EFFECT_TIMER);
            DrawLine(surface.canvas, line, 160 + column * 320, 80 + int(&r - rows) * 90);
        }
    }
    for (auto& line : lines) line->view->Release();
    // 24-bit bottom-up .bmp.
    const int w = 640, h = 400, stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> file(54 + size_t(stride) * h, 0);
    auto put32 = [&](size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i) file[at + size_t(i)] = (unsigned char)(v >> (8 * i));
    };
    file[0] = 'B', file[1] = 'M';
    put32(2, unsigned(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, unsigned(w));
    put32(22, unsigned(h));
    file[26] = 1, file[28] = 24;
    put32(34, unsigned(stride * h));
    for (int y = 0; y < h; ++y) {
        const WORD* row = surface.canvas->GetRow(y);
        for (int x = 0; x < w && row; ++x) {
            const DWORD rgb = Rgb565ToRgb888(row[x]);
            unsigned char* p = &file[54 + size_t(h - 1 - y) * stride + size_t(x) * 3];
            p[0] = (unsigned char)(rgb & 0xFF), p[1] = (unsigned char)(rgb >> 8), p[2] = (unsigned char)(rgb >> 16);
        }
    }
    FILE* out = fopen(path, "wb");
    if (!out) return false;
    const bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
    return fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], "--image=", 8) == 0) {
            const bool ok = WriteImage(argv[i] + 8);
            fprintf(ok ? stdout : stderr, ok ? "wrote %s\n" : "could not write %s\n", argv[i] + 8);
            return ok ? 0 : 1;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
