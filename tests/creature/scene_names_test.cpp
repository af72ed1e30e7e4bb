// The name lines of the scene objects and the thrown article, against their constants: the
// article's name 8 pixels above its picture and centred over its width, the animated object's
// name 10 pixels above its frame 0 and centred on its point, the name marker's bitmap 65
// pixels up with the name centred on it, and the thrown article drawn at its throw start less
// the view origin and its anchor, raised by the throw height. Names are drawn with the host's
// bold font (the window library's built-in font) and compared, pixel for pixel, with the
// font's own drawing at the expected point; positions of bitmaps come from a recording canvas.
#include "CAniObj.h"
#include "CItemClassFactory.h"
#include "CStaticObjArticle.h"
#include "GameObjects.h"
#include "ModuleExports.h"
#include "NameLineSupport.h"
#include "RecordingCanvas.h"
#include "ViewObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

using namespace namelinetest;

namespace {

const int kArticle = 8201;  // a 10 x 6 picture without anchor: the anchor becomes (5, 3)
const int kShop = 7201;     // an animation whose frame 0 is 8 x 14 (frame 1: 6 x 4)
const WORD kBack = 0x1082;

class SceneNames : public objtest::ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        if (HasFatalFailure()) return;
        objtest::Layout layout;
        layout.data.statics.push_back({kArticle, 0, 0, 0, 0, 0, 0, std::string()});
        layout.statics[kArticle].picture = objtest::Solid(10, 6, 2);
        layout.data.anis.push_back({kShop, 100, 0, 0, 0, 0, 0, 0, 0, std::string()});
        objtest::Animation shop;
        shop.frames = {objtest::Solid(8, 14), objtest::Solid(6, 4)};
        layout.anis[kShop] = shop;
        ASSERT_TRUE(Open(layout));
        m_fonts.Make();
        ASSERT_NE(nullptr, m_fonts.Bold());
        ASSERT_TRUE(m_fonts.Bold()->IsBuiltIn());
    }
    void TearDown() override {
        m_fonts.Drop();
        ObjectsTest::TearDown();
    }
    CItemObj* Make(int classId, int id) {
        int32_t record[2] = {id, 0};
        return m_factory.CreateItem(classId, record, classId == ITEM_CLASS_STATIC_ARTICLE ? 8 : 4);
    }
    std::vector<WORD> Pixels() {
        std::vector<WORD> out;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) out.push_back(m_canvas->GetPixel(x, y));
        return out;
    }
    // The canvas after the font drew the text at (x, y) on the background (over what before
    // drew first).
    template <class Before>
    std::vector<WORD> FontAt(int x, int y, const char* text, WORD colour, Before before) {
        m_canvas->Fill(kBack);
        before();
        m_fonts.Bold()->DrawString(m_canvas, x, y, text, colour);
        return Pixels();
    }
    std::vector<WORD> FontAt(int x, int y, const char* text, WORD colour) {
        return FontAt(x, y, text, colour, [] {});
    }
    int TextWidth(const char* text) { return m_fonts.Bold()->GetTextWidth(text); }

    HostFonts m_fonts;
    CItemClassFactory m_factory;
};

TEST_F(SceneNames, TheArticlesNameStandsEightPixelsAboveItsPictureCentredOverItsWidth) {
    CStaticObjArticle* article = static_cast<CStaticObjArticle*>(Make(ITEM_CLASS_STATIC_ARTICLE, kArticle));
    ASSERT_NE(nullptr, article);
    const char* name = "Gold";
    const WORD colour = 0x07FF;
    int on = 1;
    ASSERT_EQ(1, article->OnCommand(1, 1, INT_PTR(name)));
    ASSERT_EQ(1, article->OnCommand(1, 2, INT_PTR(&on)));
    ASSERT_EQ(1, article->OnCommand(1, 3, INT_PTR(&colour)));
    ASSERT_TRUE(article->LoadPicture(1));
    const POINT at = {200, 150};
    m_canvas->Fill(kBack);
    article->Update(m_canvas, &at, 0);
    const std::vector<WORD> drawn = Pixels();
    EXPECT_NE(std::vector<WORD>(drawn.size(), kBack), drawn);
    // x = point + (picture width - text width) / 2 - anchor x; y = point - anchor y - font
    // height - 8.
    ASSERT_EQ(12, m_fonts.Bold()->GetHeight());
    EXPECT_EQ(FontAt(200 + (10 - TextWidth(name)) / 2 - 5, 150 - 3 - 12 - 8, name, colour), drawn);
    article->Release();
}

TEST_F(SceneNames, TheThrownArticleIsDrawnAtItsThrowStartRaisedByTheHeight) {
    CStaticObjArticle* article = static_cast<CStaticObjArticle*>(Make(ITEM_CLASS_STATIC_ARTICLE, kArticle));
    ASSERT_NE(nullptr, article);
    ASSERT_TRUE(article->LoadPicture(1));
    m_map->ScrollToCenter(1000, 800);
    ASSERT_EQ(600, m_map->GetViewOriginX());
    ASSERT_EQ(500, m_map->GetViewOriginY());
    POINT tile = {20, 30};  // map pixel (1280, 960)
    ASSERT_EQ(1, m_map->AddItem(&tile, article, 0));
    ASSERT_EQ(1, article->OnCommand(4, 0, 0));
    testsupport::RecordingCanvas rec(m_canvas);
    const POINT elsewhere = {7, 7};  // the point the map view gives is not where a throw draws
    const int heights[19] = {0, 11, 21, 30, 38, 45, 50, 54, 57, 59, 60, 59, 57, 54, 50, 45, 38, 30, 21};
    for (int n = 0; n < 19; ++n) {
        SCOPED_TRACE(n);
        Tick(31);
        ASSERT_TRUE(article->IsThrowing());
        rec.Forget();
        article->Draw(&rec, &elsewhere, 0);
        ASSERT_EQ(1u, rec.draws.size());
        EXPECT_EQ(1280 - 600 - 5, rec.draws[0].x);
        EXPECT_EQ(960 - 500 - 3 - heights[n], rec.draws[0].y);
    }
    Tick(31);
    ASSERT_FALSE(article->IsThrowing());
    rec.Forget();
    article->Draw(&rec, &elsewhere, 0);
    ASSERT_EQ(1u, rec.draws.size());
    EXPECT_EQ(7 - 5, rec.draws[0].x);
    EXPECT_EQ(7 - 3, rec.draws[0].y);
    m_map->RemoveItem(&tile, article, 0);
    article->Release();
}

TEST_F(SceneNames, TheAnimatedObjectsNameStandsTenPixelsAboveFrameZeroCentredOnItsPoint) {
    CAniObjNamed* named = static_cast<CAniObjNamed*>(Make(ITEM_CLASS_ANI_NAMED, kShop));
    ASSERT_NE(nullptr, named);
    const char* name = "Inn";  // an odd width: its half is whole pixels, rounded down
    const WORD colour = 0xFFE0;
    ASSERT_EQ(1, named->OnCommand(1, 1, INT_PTR(name)));
    ASSERT_EQ(1, named->OnCommand(1, 2, INT_PTR(&colour)));
    ASSERT_TRUE(named->LoadPicture(1));
    Decode(named->GetHeldPicture());
    Tick(100);  // showing frame 1: the line still stands over frame 0
    const POINT at = {300, 200};
    m_canvas->Fill(kBack);
    named->Update(m_canvas, &at, 0);
    EXPECT_EQ(std::vector<WORD>(800 * 600, kBack), Pixels()) << "drawn only with view flag 0x80";
    named->SetFlags(VIEW_FLAG_NAME);
    m_canvas->Fill(kBack);
    named->Update(m_canvas, &at, 0);
    const std::vector<WORD> drawn = Pixels();
    EXPECT_NE(std::vector<WORD>(drawn.size(), kBack), drawn);
    ASSERT_EQ(1, TextWidth(name) % 2);
    EXPECT_EQ(FontAt(300 - TextWidth(name) / 2, 200 - 14 - 10, name, colour), drawn);
    named->Release();
}

TEST_F(SceneNames, TheNameMarkersBitmapStands65PixelsUpWithTheNameCentredOnIt) {
    CStaticObjNamed* marker = static_cast<CStaticObjNamed*>(Make(ITEM_CLASS_STATIC_NAMED, kArticle));
    ASSERT_NE(nullptr, marker);
    HMODULE raster = GetModuleHandleA("Raster.dll");
    PFN_CreateIBitmap createBitmap = ModuleExport<PFN_CreateIBitmap>(raster, "CreateIBitmap");
    IBitmap* bitmap = nullptr;
    ASSERT_TRUE(createBitmap && createBitmap(1, &bitmap, 0));
    ASSERT_TRUE(bitmap->SetSize(41, 21));  // odd sides: halves rounded down
    bitmap->Fill(0x001F);
    const char* name = "Hall";
    ASSERT_EQ(1, marker->OnCommand(1, 1, INT_PTR(name)));
    ASSERT_EQ(1, marker->OnCommand(1, 4, INT_PTR(bitmap)));
    const POINT at = {400, 300};
    const int x = 400 - 41 / 2, y = 300 - 21 / 2 - 65;
    testsupport::RecordingCanvas rec(m_canvas);
    m_canvas->Fill(kBack);
    marker->Update(&rec, &at, 0);
    ASSERT_EQ(1u, rec.draws.size());
    EXPECT_EQ(x, rec.draws[0].x);
    EXPECT_EQ(y, rec.draws[0].y);
    EXPECT_EQ(128, rec.draws[0].alpha);
    EXPECT_EQ(RASTER_DRAW_ALPHA, rec.draws[0].flags);
    const std::vector<WORD> drawn = Pixels();
    EXPECT_EQ(FontAt(x + (41 - TextWidth(name)) / 2, y + (21 - 12) / 2, name, NAMED_BASE_COLOR,
                     [&] { m_canvas->DrawBitmap(x, y, bitmap, nullptr, RASTER_DRAW_ALPHA); }),
              drawn);
    marker->Release();
    bitmap->Release();
}

}  // namespace
