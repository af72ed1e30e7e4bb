// The background loaders: one request per first use, cancelling queued and current requests,
// deleting resources while they load, the worker on an empty queue, and the library's start
// and shut-down of both loaders.
#include "pictures_support.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace pictest;

class LoaderTest : public PicturesFixture {
protected:
    LoaderTest() : PicturesFixture("loader") {}

    void SetUp() override {
        PicturesFixture::SetUp();
        m_pack = OpenPack("res.fsp", {{"1.mfp", MfpBytes({Picture(9, 9, 1), Picture(5, 7, 2)}, 0, {})},
                                      {"2.mfp", MfpBytes({Picture(4, 4, 3)}, 0, {})},
                                      {"3.mfp", MfpBytes({Picture(6, 3, 4)}, 0, {})},
                                      {"1.msp", MspBytes(6, [](int s) { return 1 + s % 2; }, 0, {})}});
        ASSERT_TRUE(m_pack);
    }
    void TearDown() override {
        m_pack.reset();
        PicturesFixture::TearDown();
    }

    // Lifts the read block of a file from another thread a moment later, while the host
    // thread waits in a cancel (the result does not depend on the moment).
    std::thread LiftLater(const char* name) {
        return std::thread([name] {
            Sleep(50);
            packtest::Api().blockReads(name, 0);
        });
    }

    FileSystemPtr m_pack;
};

TEST_F(LoaderTest, TwoDrawsBeforeTheLoadEndsQueueOneRequest) {
    StartLoaders();
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(m_pack.get(), "1.mfp", 200001));
    packtest::Api().blockReads("1.mfp", 1);
    auto canvas = BackgroundCanvas(4, 4);
    ani.Draw(canvas->canvas.get(), 0, 0, 0, 0, nullptr, 0);
    ani.Draw(canvas->canvas.get(), 0, 0, 1, 0, nullptr, 0);
    ASSERT_TRUE(packtest::Api().waitBlocked(1, 20000));
    ani.DrawFrame(canvas->canvas.get(), 0, 0, 1, 0, nullptr);
    EXPECT_EQ(AniLoader()->GetEnqueuedTotal(), 1);
    EXPECT_EQ(AniLoader()->GetCurrent(), 200001);
    packtest::Api().blockReads("1.mfp", 0);
    ASSERT_TRUE(WaitAniFinished(1));
    EXPECT_EQ(AniLoader()->GetCurrent(), 0);
    EXPECT_NE(ani.GetFrame(1), nullptr);
    EXPECT_EQ(AniLoader()->GetEnqueuedTotal(), 1);

    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(m_pack.get(), "1.msp", 400001));
    group.Draw(canvas->canvas.get(), 0, 0, 9, 0, 0, 0, nullptr, nullptr);
    group.Draw(canvas->canvas.get(), 0, 0, 11, 1, 0, 0, nullptr, nullptr);
    group.IsActionLoaded(1);
    ASSERT_TRUE(WaitGroupFinished(1));
    EXPECT_NE(group.GetFrameBitmap(11, 1), nullptr);
    EXPECT_EQ(GroupLoader()->GetEnqueuedTotal(), 1);
}

// A cancel made on another thread: whether it returned within the bound (far beyond any cancel
// that does not wait for a load). Then `release` runs (it lets a held-up load go, so that a
// cancel that does wait for the load returns too) and the thread is joined.
template <class Loader, class Release>
bool CancelReturnsAtOnce(Loader* loader, int id, Release release) {
    std::promise<void> returned;
    std::future<void> done = returned.get_future();
    std::thread cancel([&] {
        loader->Cancel(id);
        returned.set_value();
    });
    const bool atOnce = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release();
    cancel.join();
    return atOnce;
}

TEST_F(LoaderTest, CancellingAnIdThatIsNeitherQueuedNorLoadingReturnsAtOnce) {
    InstallIdleLoaders();
    AniLoader()->Cancel(12345);
    GroupLoader()->Cancel(0);
    StartLoaders();
    AniLoader()->Cancel(12345);
    GroupLoader()->Cancel(400001);
    EXPECT_EQ(AniLoader()->GetQueuedCount(), 0);
    EXPECT_EQ(AniLoader()->GetFinishedTotal(), 0);

    // Also while the loader is held up in the read of another id: the cancel does not wait
    // for that load, which is still under way when the cancel has returned.
    CPicCache cache(&m_host);
    const struct {
        int id;
        bool group;
    } others[] = {{12345, false}, {200002, false}, {0, false}, {400001, true}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.id);
        const long finished = AniLoader()->GetFinishedTotal();
        CAni ani(&cache);
        ASSERT_TRUE(ani.Open(m_pack.get(), "1.mfp", 200001));
        packtest::Api().blockReads("1.mfp", 1);
        ani.GetFrame(0);
        ASSERT_TRUE(packtest::Api().waitBlocked(1, 20000));
        ASSERT_EQ(AniLoader()->GetCurrent(), 200001);
        int heldUp = -1;
        auto release = [&] {
            heldUp = packtest::Api().blockedReaders();
            packtest::Api().blockReads("1.mfp", 0);
        };
        const bool atOnce = other.group ? CancelReturnsAtOnce(GroupLoader(), other.id, release)
                                        : CancelReturnsAtOnce(AniLoader(), other.id, release);
        EXPECT_TRUE(atOnce);
        EXPECT_EQ(heldUp, 1) << "the load was still held up when the cancel had returned";
        ASSERT_TRUE(WaitAniFinished(finished + 1));
        EXPECT_EQ(ani.GetState(), ANI_STATE_LOADED);
    }
}

TEST_F(LoaderTest, CancellingTheRequestBeingLoadedReturnsAfterTheLoadWithStateTwo) {
    StartLoaders();
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(m_pack.get(), "1.mfp", 200001));
    packtest::Api().blockReads("1.mfp", 1);
    ani.GetFrame(0);
    ASSERT_TRUE(packtest::Api().waitBlocked(1, 20000));
    ASSERT_EQ(AniLoader()->GetCurrent(), 200001);
    std::thread lift = LiftLater("1.mfp");
    AniLoader()->Cancel(200001);
    EXPECT_EQ(ani.GetState(), ANI_STATE_LOADED);
    EXPECT_NE(ani.GetFrame(0), nullptr);
    lift.join();
}

TEST_F(LoaderTest, CancelRemovesEveryQueuedRequestOfTheIdAndOnlyThose) {
    InstallIdleLoaders();
    CPicCache cache(&m_host);
    {
        CAniGroup group(&cache);
        ASSERT_TRUE(group.Open(m_pack.get(), "1.msp", 400001));
        CAni other(&cache);
        ASSERT_TRUE(other.Open(m_pack.get(), "2.mfp", 200002));
        other.GetFrame(0);
        group.IsActionLoaded(2);
        group.IsActionLoaded(5);
        EXPECT_EQ(GroupLoader()->GetQueuedCount(), 2);
        EXPECT_EQ(AniLoader()->GetQueuedCount(), 1);
        // Deleting the group takes both of its requests out.
    }
    EXPECT_EQ(GroupLoader()->GetQueuedCount(), 0);
    EXPECT_EQ(AniLoader()->GetQueuedCount(), 0);  // the animation went too (its own id)

    CAni a(&cache), b(&cache);
    ASSERT_TRUE(a.Open(m_pack.get(), "2.mfp", 200002));
    ASSERT_TRUE(b.Open(m_pack.get(), "3.mfp", 200003));
    a.GetFrame(0);
    b.GetFrame(0);
    AniLoader()->Cancel(200002);
    EXPECT_EQ(AniLoader()->GetQueuedCount(), 1);
    ASSERT_TRUE(AniLoader()->Start());
    ASSERT_TRUE(WaitAniFinished(1));
    EXPECT_EQ(b.GetState(), ANI_STATE_LOADED);
    EXPECT_EQ(a.GetState(), ANI_STATE_QUEUED);  // never loaded; safe to delete
}

TEST_F(LoaderTest, AWakeWithAnEmptyQueueDoesNothing) {
    InstallIdleLoaders();
    AniLoader()->OnEvent(1);
    GroupLoader()->OnEvent(1);
    EXPECT_EQ(AniLoader()->GetFinishedTotal(), 0);
    EXPECT_EQ(GroupLoader()->GetFinishedTotal(), 0);
    EXPECT_EQ(AniLoader()->GetCurrent(), 0);
}

TEST_F(LoaderTest, RequestsAreTakenInTheOrderTheyCame) {
    InstallIdleLoaders();
    CPicCache cache(&m_host);
    CAni a(&cache), b(&cache), c(&cache);
    ASSERT_TRUE(a.Open(m_pack.get(), "1.mfp", 200001));
    ASSERT_TRUE(b.Open(m_pack.get(), "2.mfp", 200002));
    ASSERT_TRUE(c.Open(m_pack.get(), "3.mfp", 200003));
    c.GetFrame(0);
    a.GetFrame(0);
    b.GetFrame(0);
    // The worker runs one request per wake; driven by hand, each wake loads the next.
    AniLoader()->OnEvent(1);
    EXPECT_EQ(c.GetState(), ANI_STATE_LOADED);
    EXPECT_EQ(a.GetState(), ANI_STATE_QUEUED);
    AniLoader()->OnEvent(1);
    EXPECT_EQ(a.GetState(), ANI_STATE_LOADED);
    EXPECT_EQ(b.GetState(), ANI_STATE_QUEUED);
    AniLoader()->OnEvent(1);
    EXPECT_EQ(b.GetState(), ANI_STATE_LOADED);
    EXPECT_EQ(AniLoader()->GetFinishedTotal(), 3);
}

TEST_F(LoaderTest, DeletingAnAnimationWhileItLoadsWaitsForTheLoad) {
    StartLoaders();
    CPicCache cache(&m_host);
    std::unique_ptr<CAni> ani(new CAni(&cache));
    ASSERT_TRUE(ani->Open(m_pack.get(), "1.mfp", 200001));
    packtest::Api().blockReads("1.mfp", 1);
    ani->GetFrame(0);
    ASSERT_TRUE(packtest::Api().waitBlocked(1, 20000));
    std::thread lift = LiftLater("1.mfp");
    ani.reset();  // cancels, waits for the load, frees the frames it made
    lift.join();
    ASSERT_TRUE(WaitAniFinished(1));
    // The bitmaps it made are gone (the fixture checks the live objects of Raster.dll).
}

TEST_F(LoaderTest, DeletingAGroupWhileItsActionIsReadWaitsForTheRead) {
    StartLoaders();
    CPicCache cache(&m_host);
    std::unique_ptr<CAniGroup> group(new CAniGroup(&cache));
    ASSERT_TRUE(group->Open(m_pack.get(), "1.msp", 400001));
    packtest::Api().blockReads("1.msp", 1);
    group->IsActionLoaded(3);
    group->IsActionLoaded(4);
    ASSERT_TRUE(packtest::Api().waitBlocked(1, 20000));
    std::thread lift = LiftLater("1.msp");
    group.reset();
    lift.join();
    ASSERT_TRUE(WaitGroupFinished(1));
    EXPECT_EQ(GroupLoader()->GetQueuedCount(), 0);
    EXPECT_EQ(GroupLoader()->GetFinishedTotal(), 1);
}

TEST_F(LoaderTest, DeletingALoaderWhileItLoadsWaitsForTheLoad) {
    StartLoaders();
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(m_pack.get(), "1.mfp", 200001));
    packtest::Api().blockReads("1.mfp", 1);
    ani.GetFrame(0);
    ASSERT_TRUE(packtest::Api().waitBlocked(1, 20000));
    std::thread lift = LiftLater("1.mfp");
    DeleteLoaders();
    lift.join();
    EXPECT_EQ(ani.GetState(), ANI_STATE_LOADED);
}

TEST_F(LoaderTest, TheLibrarysLoadersStartTogetherAndGoTogether) {
    ASSERT_TRUE(ViewCoreStartLoaders());
    ASSERT_NE(ViewCoreAniLoader(), nullptr);
    ASSERT_NE(ViewCoreAniGroupLoader(), nullptr);
    EXPECT_TRUE(ViewCoreAniLoader()->IsStarted());
    EXPECT_TRUE(ViewCoreAniGroupLoader()->IsStarted());
    {
        CPicCache cache(&m_host);
        CAni ani(&cache);
        ASSERT_TRUE(ani.Open(m_pack.get(), "2.mfp", 200002));
        ani.GetFrame(0);
        ASSERT_TRUE(WaitUntil([&] { return ani.GetState() == ANI_STATE_LOADED; }));
        EXPECT_NE(ani.GetFrame(0), nullptr);
    }
    ViewCoreDeleteLoaders();
    EXPECT_EQ(ViewCoreAniLoader(), nullptr);
    EXPECT_EQ(ViewCoreAniGroupLoader(), nullptr);
    ViewCoreDeleteLoaders();  // twice is harmless

    // A resource left queued when the loaders went is deleted safely.
    InstallIdleLoaders();
    CPicCache cache(&m_host);
    std::unique_ptr<CAni> ani(new CAni(&cache));
    ASSERT_TRUE(ani->Open(m_pack.get(), "2.mfp", 200002));
    ani->GetFrame(0);
    DeleteLoaders();
    ani.reset();
}

}  // namespace
