/*
 * Gives tests a canvas over its own bitmap, both made by factories that Raster.dll exports, and
 * scans that compare its pixels with the background. The fixture loads that module in SetUp(),
 * which must run before a canvas is built, and canvases must be gone before TearDown() unloads it.
 */
#include "panelry_support.h"

#include "ModuleExports.h"

#include <stdio.h>

namespace panelrytest {
namespace {

template <typename F>
F Export(const char* name) {
    // GetModuleHandleA neither loads the module nor adds a reference.
    return ModuleExport<F>(GetModuleHandleA("Raster.dll"), name);
}

}  // namespace

TestCanvas::TestCanvas(int width, int height, WORD background)
    : m_width(width), m_height(height), m_background(background) {
    auto createCanvas = Export<PFN_CreateICanvas>("CreateICanvas");
    auto createBitmap = Export<PFN_CreateIBitmap>("CreateIBitmap");
    if (!createCanvas || !createBitmap) return;
    // Either failure leaves a null pointer, which Ok() reports and the destructor allows for.
    if (!createCanvas(1, &m_canvas, nullptr) || !createBitmap(1, &m_surface, 0)) return;
    m_surface->SetSize(width, height);
    m_canvas->SetSurface(m_surface);
    Clear();
}

TestCanvas::~TestCanvas() {
    // The canvas goes first, since it still refers to the surface.
    if (m_canvas) m_canvas->Release();
    if (m_surface) m_surface->Release();
}

RECT TestCanvas::ChangedBounds() const {
    RECT r{0, 0, 0, 0};
    bool any = false;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            if (Pixel(x, y) == m_background) continue;
            if (!any) {
                // Right and bottom are exclusive. Rows are scanned downwards, so the first hit
                // already has the smallest top, and only the other three sides can grow.
                r = RECT{x, y, x + 1, y + 1};
                any = true;
            }
            if (x < r.left) r.left = x;
            if (x + 1 > r.right) r.right = x + 1;
            if (y + 1 > r.bottom) r.bottom = y + 1;
        }
    return r;
}

int TestCanvas::ChangedCount() const {
    int n = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) n += Pixel(x, y) != m_background;
    return n;
}

int TestCanvas::ChangedOutside(const RECT& r) const {
    int n = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (Pixel(x, y) != m_background && !(x >= r.left && x < r.right && y >= r.top && y < r.bottom)) ++n;
    return n;
}

std::vector<WORD> TestCanvas::Pixels() const {
    std::vector<WORD> out;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) out.push_back(Pixel(x, y));
    return out;
}

void PanelryFixture::SetUp() {
    PanelryTestReset();
    m_raster = LoadLibraryA("Raster.dll");
    ASSERT_NE(nullptr, m_raster);
}

void PanelryFixture::TearDown() {
    // Reset while Raster.dll is still loaded.
    PanelryTestReset();
    if (m_raster) FreeLibrary(m_raster);
}

PanelryRecord Record() {
    PanelryRecord r;
    PanelryTestGetRecord(&r);
    return r;
}

std::vector<std::string> Journal() {
    std::vector<std::string> out;
    char text[PANELRY_JOURNAL_TEXT_CAP];
    // Stops at the first index with no entry.
    for (int i = 0; PanelryTestJournalGet(i, text, sizeof text); ++i) out.push_back(text);
    return out;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

std::string RectText(const RECT& r) {
    char buf[96];
    snprintf(buf, sizeof buf, "(%ld, %ld, %ld, %ld)", (long)r.left, (long)r.top, (long)r.right, (long)r.bottom);
    return buf;
}

}  // namespace panelrytest
