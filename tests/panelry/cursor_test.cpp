// Cursors as the host's cursor drawer uses them: the desktop's current cursor, its move,
// rectangle, hot spot and picture, and its drawing, which stays inside the rectangle the
// drawer saves from the picture's size and the hot spot.
#include "panelry_support.h"

#include <memory>

using namespace panelrytest;

namespace {

struct ImageDeleter {
    void operator()(XImage* i) const {
        if (i) i->Release();
    }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

// The drawer's rectangle: the cursor's rectangle widened by half the picture and a margin,
// shifted by minus the hot spot (before clamping to the client area).
RECT DrawerRect(XCursor* cursor) {
    RECT r;
    cursor->GetRect(&r);
    XImage* image = cursor->GetImage();
    if (image) {
        const int w = image->GetWidth(), h = image->GetHeight();
        r.left -= w / 2 + 1;
        r.top -= h / 2 + 1;
        r.right = r.left + w + 2;
        r.bottom = r.top + h + 2;
        POINT hot = cursor->GetHotSpot();
        r.left -= hot.x;
        r.right -= hot.x;
        r.top -= hot.y;
        r.bottom -= hot.y;
    }
    return r;
}

// An opaque picture of one colour.
ImagePtr Block(int w, int h, WORD colour) {
    ImagePtr image(CImageLoader::CreateImage(w, h));
    if (!image) return image;
    for (int i = 0; i < w * h; ++i) image->GetPixels()[i] = colour;
    return image;
}

using CursorTest = PanelryFixture;

TEST_F(CursorTest, TheDesktopsCursorIsTheArrowUntilAnotherIsSet) {
    XDesktop* desktop = XDesktop::GetInstance();
    XCursor* arrow = desktop->GetCurrentCursor();
    ASSERT_NE(nullptr, arrow);
    XImage* image = arrow->GetImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(XCursor::GetArrowImage(), image);
    EXPECT_EQ(11, image->GetWidth());
    EXPECT_EQ(19, image->GetHeight());
    EXPECT_TRUE(image->HasAlpha());
    EXPECT_EQ(0, arrow->GetTip().x);
    EXPECT_EQ(0, arrow->GetTip().y);
    // The tip at the top-left corner: its offset from the centre.
    EXPECT_EQ(-5, arrow->GetHotSpot().x);
    EXPECT_EQ(-9, arrow->GetHotSpot().y);

    XCursor own;
    desktop->SetCurrentCursor(&own);
    EXPECT_EQ(&own, desktop->GetCurrentCursor());
    desktop->SetCurrentCursor(nullptr);
    EXPECT_EQ(arrow, desktop->GetCurrentCursor());
}

TEST_F(CursorTest, RectangleAndHotSpotFollowThePictureAndTheMove) {
    ImagePtr even = Block(10, 6, kWhite);
    ImagePtr odd = Block(7, 9, kWhite);
    ASSERT_TRUE(even && odd);
    struct Case {
        XImage* image;
        int tipX, tipY;
        int x, y;
        RECT rect;
        POINT hot;
    } const cases[] = {
        {even.get(), 0, 0, 30, 40, {30, 40, 40, 46}, {-5, -3}},
        {even.get(), 9, 5, 30, 40, {30, 40, 40, 46}, {4, 2}},
        {odd.get(), 3, 4, -2, 7, {-2, 7, 5, 16}, {0, 0}},
        {odd.get(), 0, 8, 0, 0, {0, 0, 7, 9}, {-3, 4}},
        {nullptr, 3, 3, 12, 13, {12, 13, 12, 13}, {0, 0}},
    };
    for (const Case& c : cases) {
        XCursor cursor(c.image, c.tipX, c.tipY);
        cursor.MoveTo(c.x, c.y);
        EXPECT_EQ(c.x, cursor.GetX());
        EXPECT_EQ(c.y, cursor.GetY());
        RECT r;
        cursor.GetRect(&r);
        EXPECT_EQ(RectText(c.rect), RectText(r));
        EXPECT_EQ(c.hot.x, cursor.GetHotSpot().x);
        EXPECT_EQ(c.hot.y, cursor.GetHotSpot().y);
        EXPECT_EQ(c.image, cursor.GetImage());
    }
}

// Whatever the picture's size and tip, the pixels a cursor draws lie inside the rectangle the
// host's drawer saves, so restoring that rectangle removes the cursor completely.
TEST_F(CursorTest, DrawnPixelsStayInsideTheDrawersRectangle) {
    ImagePtr pictures[] = {Block(10, 6, kWhite), Block(7, 9, kWhite), Block(1, 1, kWhite), Block(31, 20, kWhite)};
    struct Tip {
        int x, y;
    } const tips[] = {{0, 0}, {3, 2}, {-4, 5}, {30, 19}};
    TestCanvas c(120, 90);
    ASSERT_TRUE(c.Ok());
    for (auto& picture : pictures) {
        ASSERT_TRUE(picture);
        for (const Tip& tip : tips) {
            XCursor cursor(picture.get(), tip.x, tip.y);
            cursor.MoveTo(50, 40);
            c.Clear();
            cursor.Draw(c.Canvas());
            const RECT saved = DrawerRect(&cursor);
            EXPECT_EQ(picture->GetWidth() * picture->GetHeight(), c.ChangedCount());
            EXPECT_EQ(0, c.ChangedOutside(saved)) << RectText(c.ChangedBounds()) << " outside " << RectText(saved);
            // The tip's pixel of the picture lands on the position.
            if (tip.x >= 0 && tip.y >= 0 && tip.x < picture->GetWidth() && tip.y < picture->GetHeight()) {
                EXPECT_EQ(kWhite, c.Pixel(50, 40));
            }
        }
    }
    // The arrow too, at a corner and at the edges.
    XCursor* arrow = XDesktop::GetInstance()->GetCurrentCursor();
    for (const Tip& at : {Tip{0, 0}, Tip{119, 89}, Tip{60, 45}}) {
        arrow->MoveTo(at.x, at.y);
        c.Clear();
        arrow->Draw(c.Canvas());
        EXPECT_GT(c.ChangedCount(), 0);
        EXPECT_EQ(0, c.ChangedOutside(DrawerRect(arrow)));
    }
}

TEST_F(CursorTest, TheArrowLeavesItsTransparentPixelsAlone) {
    TestCanvas c(40, 40);
    ASSERT_TRUE(c.Ok());
    XCursor* arrow = XDesktop::GetInstance()->GetCurrentCursor();
    arrow->MoveTo(10, 10);
    arrow->Draw(c.Canvas());
    EXPECT_EQ(kBlack, c.Pixel(10, 10));       // the tip: outline
    EXPECT_EQ(kWhite, c.Pixel(11, 12));       // inside
    EXPECT_EQ(kBackground, c.Pixel(20, 10));  // right of the point, transparent
    EXPECT_EQ(kBackground, c.Pixel(9, 10));   // left of the tip
    XImage* image = arrow->GetImage();
    EXPECT_EQ(0, image->GetAlphaAt(10, 0));
    EXPECT_EQ(255, image->GetAlphaAt(0, 0));
}

TEST_F(CursorTest, HiddenOrWithoutPictureOrSurfaceItDrawsNothing) {
    TestCanvas c(40, 40);
    ASSERT_TRUE(c.Ok());
    ImagePtr block = Block(5, 5, kWhite);
    XCursor cursor(block.get(), 0, 0);
    cursor.MoveTo(5, 5);
    const int draws = Record().cursorDraws;
    cursor.Show(FALSE);
    EXPECT_FALSE(cursor.IsVisible());
    cursor.Draw(c.Canvas());
    EXPECT_EQ(0, c.ChangedCount());
    cursor.Show(TRUE);
    cursor.Draw(nullptr);
    cursor.SetImage(nullptr, 0, 0);
    cursor.Draw(c.Canvas());
    EXPECT_EQ(0, c.ChangedCount());
    EXPECT_EQ(draws, Record().cursorDraws);
    cursor.SetImage(block.get(), 0, 0);
    cursor.Draw(c.Canvas());
    EXPECT_EQ(25, c.ChangedCount());
    EXPECT_EQ(draws + 1, Record().cursorDraws);
    EXPECT_EQ(0, XCursor().GetX());
    EXPECT_EQ(nullptr, XCursor().GetImage());
    EXPECT_EQ(0, cursor.Reserved6());
}

}  // namespace
