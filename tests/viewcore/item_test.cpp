// The root item classes: their defaults, the flag word, and timers of an item that destroys
// itself inside its own callback.
#include "CItemObj.h"
#include "CViewObj.h"
#include "GameObjects.h"
#include "ITimerAxis.h"
#include "ShellTestSupport.h"
#include "ViewCoreState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int g_destroyed = 0;

// The root class as it stands, counting its destruction.
class CCountedItem : public CItemObj {
public:
    ~CCountedItem() override { ++g_destroyed; }
};

// The smallest drawable item: the root's defaults with the pure operations answered plainly.
class CPlainView : public CViewObj {
public:
    POINT GetTilePos() override { return m_ptPos; }
    void Draw(ICanvas*, const POINT*, int) override {}
    RECT GetRect() override { return RECT{0, 0, 0, 0}; }
    void GetAnchor(int* x, int* y) override { *x = *y = 0; }
    IBitmap* GetFrameBitmap() override { return nullptr; }
    int LoadPicture(int) override { return 0; }
    void SetTilePos(const POINT*, IMapView*) override {}
    int GetResID() override { return 0; }
    ~CPlainView() override { ++g_destroyed; }
};

TEST(RootItemTest, AnswersTheRootDefaults) {
    g_destroyed = 0;
    CItemObj* item = new CCountedItem();
    EXPECT_EQ(0, item->OnCommand(1, 2, 3));
    EXPECT_EQ(0, item->Reserved1());
    EXPECT_EQ(0, item->GetClassID());
    EXPECT_EQ(100, item->GetDrawLayer());
    EXPECT_EQ(nullptr, item->GetThing());
    EXPECT_FALSE(item->OnSerialize(0, nullptr));
    int record = 7;
    EXPECT_FALSE(item->OnCreateItem(&record, int(sizeof record)));
    EXPECT_EQ(0x2000, item->GetTileFlags());
    EXPECT_EQ(nullptr, item->GetOccupantMask());
    EXPECT_EQ(0u, item->GetColor());
    item->SetColor(0x123456);
    EXPECT_EQ(0u, item->GetColor());
    item->SetUserValue(9);
    EXPECT_EQ(0, item->GetUserValue());

    // The root keeps the position pair it is given.
    POINT zero = item->GetTilePos();
    EXPECT_EQ(0, zero.x);
    EXPECT_EQ(0, zero.y);
    POINT pos = {-5, 70000};
    item->SetPos(&pos);
    item->SetPos(nullptr);
    POINT back = item->GetTilePos();
    EXPECT_EQ(-5, back.x);
    EXPECT_EQ(70000, back.y);

    item->Release();
    EXPECT_EQ(1, g_destroyed);
}

TEST(RootItemTest, ViewDefaultsAndTheFlagWordBitByBit) {
    g_destroyed = 0;
    CViewObj* view = new CPlainView();
    EXPECT_EQ(100, view->GetDrawLayer());
    EXPECT_FALSE(view->OnSerialize(1, nullptr));
    RECT r = {0, 0, 10, 10};
    EXPECT_FALSE(view->HitTest(&r));
    EXPECT_EQ(0, view->EnableColorVariant(1, 1));
    EXPECT_EQ(0, view->SetAttachedEffect(3));
    EXPECT_EQ(0, view->IsHidden());
    view->SetHeadHeight(80);
    EXPECT_EQ(0, view->GetHeadHeight());
    EXPECT_EQ(0u, view->GetFlags());

    struct Step {
        bool set;
        DWORD bits;
        DWORD after;
    } steps[] = {
        {true, 0x40, 0x40},          {true, 0x80 | 0x200, 0x2C0}, {false, 0x80, 0x240},
        {true, 0x80, 0x2C0},         {false, 0x80, 0x240},        {false, 0x1000, 0x240},
        {true, 0x80000000u, 0x80000240u}, {false, 0xFFFFFFFFu, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.set ? "set " : "clear ") << std::hex << s.bits);
        if (s.set)
            view->SetFlags(s.bits);
        else
            view->ClearFlags(s.bits);
        EXPECT_EQ(s.after, view->GetFlags());
    }
    view->Release();  // the deleting destructor through the root's Release
    EXPECT_EQ(1, g_destroyed);
}

// A drawable item with timers: it stops itself after a number of calls by destroying itself
// inside OnTimer, and its destructor kills its timers.
class CTimedView : public CPlainView, public ITimerSink {
public:
    CTimedView(int lifeCalls, int* calls, bool* alive) : m_life(lifeCalls), m_calls(calls), m_alive(alive) {
        *m_alive = true;
    }
    ~CTimedView() override {
        ViewCoreKillTimer(1, this);
        ViewCoreKillTimer(2, this);
        *m_alive = false;
    }
    BOOL Start() {
        return ViewCoreSetTimer(1, this, 40, "ViewCore!!CTimedView::AddToTimerAxis") &&
               ViewCoreSetTimer(2, this, 100, "ViewCore!!CTimedView::AddToTimerAxis");
    }
    void OnTimer(DWORD id) override {
        if (id != 1) return;
        ++*m_calls;
        if (*m_calls == m_life) Release();  // nothing of this object is touched afterwards
    }

private:
    int m_life;
    int* m_calls;
    bool* m_alive;
};

class ItemTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetHost();
        PlatClockSetManual(1, 5000);
        ViewCoreSetGlobal(&g_Global);
    }
    void TearDown() override {
        ViewCoreSetGlobal(nullptr);
        shelltest::ResetHost();
        PlatClockSetManual(0, 0);
    }
};

TEST_F(ItemTimerTest, WithoutAnAxisNothingIsSet) {
    int calls = 0;
    bool alive = false;
    CTimedView* view = new CTimedView(1, &calls, &alive);
    EXPECT_FALSE(view->Start());
    ViewCoreSetGlobal(nullptr);
    EXPECT_FALSE(view->Start());
    view->Release();
    EXPECT_FALSE(alive);
}

TEST_F(ItemTimerTest, AnItemDestroysItselfInsideItsTimer) {
    ASSERT_TRUE(g_Global.m_TimerAxisHelper.Create());
    ITimerAxis* axis = ViewCoreTimerAxis();
    ASSERT_NE(nullptr, axis);

    int calls = 0;
    bool alive = false;
    CTimedView* view = new CTimedView(3, &calls, &alive);
    ITimerSink* sink = view;  // kept as the axis knows it, to ask about it afterwards
    ASSERT_TRUE(view->Start());
    for (int frame = 0; frame < 10; ++frame) {
        PlatClockAdvance(40);
        axis->OnCheck();
    }
    EXPECT_EQ(3, calls);
    EXPECT_FALSE(alive);
    // Its timers went with it: nothing of it is left on the axis.
    EXPECT_FALSE(axis->KillTimer(1, sink));
    EXPECT_FALSE(axis->KillTimer(2, sink));
}

}  // namespace
