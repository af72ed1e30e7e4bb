// Shared by the window library's tests: canvases of the real canvas module (Raster.dll,
// loaded by file name as the client does), and pixel checks against a background.
#ifndef CLIENT_TESTS_PANELRY_PANELRY_SUPPORT_H
#define CLIENT_TESTS_PANELRY_PANELRY_SUPPORT_H

#include "win32.h"

#include "ICanvas.h"
#include "Panelry.h"
#include "PanelryTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace panelrytest {

const WORD kBlack = 0x0000;
const WORD kWhite = 0xFFFF;
const WORD kBackground = 0x1082;  // a dark grey no text colour of the tests uses

// A canvas over its own surface bitmap, both released with the object.
class TestCanvas {
public:
    TestCanvas(int width, int height, WORD background = kBackground);
    ~TestCanvas();
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    bool Ok() const { return m_canvas && m_surface; }
    ICanvas* Canvas() const { return m_canvas; }
    IBitmap* Surface() const { return m_surface; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    WORD Pixel(int x, int y) const { return m_canvas->GetPixel(x, y); }
    void Clear() { m_surface->Fill(m_background); }

    // The bounds of every pixel that differs from the background (empty when none), and
    // their count.
    RECT ChangedBounds() const;
    int ChangedCount() const;
    int ChangedOutside(const RECT& r) const;
    std::vector<WORD> Pixels() const;

private:
    ICanvas* m_canvas = nullptr;
    IBitmap* m_surface = nullptr;
    int m_width;
    int m_height;
    WORD m_background;
};

// Panelry's records and desktop start empty in every test; Raster.dll is loaded.
class PanelryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HMODULE Raster() const { return m_raster; }

private:
    HMODULE m_raster = nullptr;
};

PanelryRecord Record();
std::vector<std::string> Journal();
bool IsEmpty(const RECT& r);
std::string RectText(const RECT& r);

}  // namespace panelrytest

#endif
