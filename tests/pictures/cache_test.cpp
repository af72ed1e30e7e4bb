// The picture cache: keys and packs of the four getters, reference counts and the two lists,
// the budget in MiB and the trimming it gives, random sequences of requests checked against a
// model, and exact used memory when an animation still decoding is freed.
#include "pictures_support.h"

#include <algorithm>
#include <list>
#include <map>
#include <thread>

namespace {

using namespace pictest;

const unsigned long long kPlenty = 1ull << 30;      // the budget climbs
const unsigned long long kScarce = 50ull << 20;     // the budget falls
const long long kMiB = 1024LL * 1024LL;

std::list<int> InUse(const CPicCache& c) {
    std::list<int> keys;
    c.GetInUseKeys(&keys);
    return keys;
}
std::list<int> Idle(const CPicCache& c) {
    std::list<int> keys;
    c.GetIdleKeys(&keys);
    return keys;
}

class CacheTest : public PicturesFixture {
protected:
    CacheTest() : PicturesFixture("cache") {}

    void SetUp() override {
        PicturesFixture::SetUp();
        std::vector<PackEntry> bmp;
        // Picture 0 is in the pack too: only the cache refuses it.
        for (int id = 0; id <= 8; ++id) bmp.push_back({std::to_string(id) + ".sfp", SfpBytes(Picture(30 + id, 20, id), Palette(200))});
        m_bmp = OpenPack("bmp.fsp", bmp);
        std::vector<PackEntry> ani = {{"1.mfp", MfpBytes({Picture(20, 10, 1), Picture(12, 12, 2)}, 0, {})},
                                      {"5.mfp", MfpBytes({Picture(6, 6, 3)}, 0, {})}};
        m_ani = OpenPack("ani.fsp", ani);
        m_magic = OpenPack("magic.fsp", {{"5.mfp", MfpBytes({Picture(6, 6, 4), Picture(6, 6, 5)}, 0, {})}});
        // The three body-part packs hold the same names; pack k's groups have k + 1 actions.
        for (int k = 0; k < 3; ++k) {
            std::vector<PackEntry> parts;
            for (int id : {5, 32981, 32982, 34999, 35000})
                parts.push_back({std::to_string(id) + ".msp", MspBytes(k + 1, [](int) { return 1; }, 0, {})});
            m_parts[k] = OpenPack("BodyPart" + std::to_string(k + 1) + ".fsp", parts);
        }
        ASSERT_TRUE(m_bmp && m_ani && m_magic && m_parts[0] && m_parts[1] && m_parts[2]);
    }
    void TearDown() override {
        m_bmp.reset();
        m_ani.reset();
        m_magic.reset();
        for (FileSystemPtr& p : m_parts) p.reset();
        PicturesFixture::TearDown();
    }

    IFileSystem* const* Parts() {
        m_partPointers[0] = m_parts[0].get();
        m_partPointers[1] = m_parts[1].get();
        m_partPointers[2] = m_parts[2].get();
        return m_partPointers;
    }

    FileSystemPtr m_bmp, m_ani, m_magic, m_parts[3];
    IFileSystem* m_partPointers[3] = {};
};

TEST_F(CacheTest, TwoRequestsShareOneObjectUntilBothAreGivenBack) {
    CPicCache cache(&m_host);
    CPic* a = cache.GetStaticPic(m_bmp.get(), 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.GetStaticPic(m_bmp.get(), 3), a);
    EXPECT_EQ(cache.GetRefCount(3), 2);
    EXPECT_TRUE(cache.ReleasePic(3));
    EXPECT_EQ(InUse(cache), std::list<int>{3});
    EXPECT_TRUE(cache.ReleasePic(3));
    EXPECT_EQ(InUse(cache), std::list<int>{});
    EXPECT_EQ(Idle(cache), std::list<int>{3});
    // A third release answers TRUE and changes nothing.
    EXPECT_TRUE(cache.ReleasePic(3));
    EXPECT_EQ(cache.GetRefCount(3), 0);
    EXPECT_EQ(Idle(cache), std::list<int>{3});
    // Key 0 answers TRUE and does nothing; a key not cached answers FALSE.
    EXPECT_TRUE(cache.ReleasePic(0));
    EXPECT_FALSE(cache.ReleasePic(4));
    EXPECT_FALSE(cache.Release(0));
    EXPECT_TRUE(cache.CheckInvariants());
}

TEST_F(CacheTest, AnIdleResourceComesBackWithoutReopeningItsFile) {
    CPicCache cache(&m_host);
    packtest::Api().countOpens("2.sfp");
    CPic* a = cache.GetStaticPic(m_bmp.get(), 2);
    ASSERT_NE(a, nullptr);
    cache.GetStaticPic(m_bmp.get(), 5);
    cache.ReleasePic(2);
    EXPECT_EQ(Idle(cache), std::list<int>{2});
    EXPECT_EQ(cache.GetStaticPic(m_bmp.get(), 2), a);
    EXPECT_EQ(InUse(cache), (std::list<int>{5, 2}));  // back at the end of the in-use list
    EXPECT_EQ(packtest::Api().openCount("2.sfp"), 1);
    EXPECT_TRUE(cache.CheckInvariants());
}

TEST_F(CacheTest, KeysAndPacksOfTheFourKinds) {
    CPicCache cache(&m_host);
    CPic* pic = cache.GetStaticPic(m_bmp.get(), 5);
    CAni* ani = cache.GetAniPic(m_ani.get(), 5);
    CAni* magic = cache.GetMagicPic(m_magic.get(), 5);
    CAniGroup* part = cache.GetBodyPartPic(Parts(), 5);
    ASSERT_TRUE(pic && ani && magic && part);
    EXPECT_NE(ani, magic);
    EXPECT_EQ(ani->GetRequestId(), 200005);
    EXPECT_EQ(ani->GetFrameCount(), 1);
    EXPECT_EQ(magic->GetRequestId(), 300005);
    EXPECT_EQ(magic->GetFrameCount(), 2);
    EXPECT_EQ(part->GetRequestId(), 400005);
    EXPECT_EQ(InUse(cache), (std::list<int>{5, 200005, 300005, 400005}));

    struct Row {
        int id;
        int actions;  // the pack it came from: BodyPart 1, BodyPart2 2, BodyPart3 3
    } rows[] = {{32981, 1}, {32982, 2}, {34999, 2}, {35000, 3}};
    for (const Row& r : rows) {
        CAniGroup* g = cache.GetBodyPartPic(Parts(), r.id);
        ASSERT_NE(g, nullptr) << r.id;
        EXPECT_EQ(g->GetActionCount(), r.actions) << r.id;
        EXPECT_EQ(g->GetRequestId(), 400000 + r.id);
        EXPECT_TRUE(cache.ReleasePic(400000 + r.id));
    }
    for (int key : {5, 200005, 300005, 400005}) EXPECT_TRUE(cache.ReleasePic(key));
    EXPECT_TRUE(cache.CheckInvariants());
}

TEST_F(CacheTest, IdsOutsideTheirKindsRangeAreRefused) {
    CPicCache cache(&m_host);
    EXPECT_EQ(cache.GetStaticPic(m_bmp.get(), -1), nullptr);
    // Key 0 is the key of no picture (ReleasePic(0) gives nothing back): picture 0 is never
    // handed out.
    EXPECT_EQ(cache.GetStaticPic(m_bmp.get(), 0), nullptr);
    EXPECT_EQ(cache.GetRefCount(0), -1);
    EXPECT_EQ(cache.GetStaticPic(m_bmp.get(), 200000), nullptr);
    EXPECT_EQ(cache.GetAniPic(m_ani.get(), -5), nullptr);
    EXPECT_EQ(cache.GetAniPic(m_ani.get(), 100000), nullptr);
    EXPECT_EQ(cache.GetMagicPic(m_magic.get(), 100000), nullptr);
    EXPECT_EQ(cache.GetBodyPartPic(Parts(), -1), nullptr);
    EXPECT_EQ(cache.GetBodyPartPic(nullptr, 5), nullptr);
    EXPECT_EQ(cache.GetInUseCount(), 0);
    EXPECT_TRUE(m_log.Lines().empty());  // refused before any file was asked for
}

TEST_F(CacheTest, AResourceThatDoesNotOpenIsNotCachedAndTheNextRequestTriesAgain) {
    CPicCache cache(&m_host);
    packtest::Api().setMissing("7.sfp", PACKSTORE_UNOPENABLE);
    EXPECT_EQ(cache.GetStaticPic(m_bmp.get(), 7), nullptr);
    EXPECT_EQ(cache.GetStaticPic(m_bmp.get(), 9), nullptr);  // not in the pack
    EXPECT_EQ(cache.GetInUseCount(), 0);
    EXPECT_EQ(cache.GetRefCount(7), -1);
    packtest::Api().setMissing("7.sfp", PACKSTORE_PRESENT);
    EXPECT_NE(cache.GetStaticPic(m_bmp.get(), 7), nullptr);
    EXPECT_EQ(cache.GetRefCount(7), 1);
}

TEST_F(CacheTest, TheBudgetFollowsFreeMemoryInStepsOfTen) {
    CPicCache cache(&m_host);
    EXPECT_EQ(cache.GetBudget(), 0);
    m_host.SetAvailable(kPlenty);
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        cache.OverBudget();
        seen.push_back(cache.GetBudget());
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100}));
    // 100 MiB exactly is enough; one byte less is not.
    m_host.SetAvailable(104857600ull);
    cache.OverBudget();
    EXPECT_EQ(cache.GetBudget(), 100);
    m_host.SetAvailable(104857599ull);
    seen.clear();
    for (int i = 0; i < 12; ++i) {
        cache.OverBudget();
        seen.push_back(cache.GetBudget());
    }
    EXPECT_EQ(seen, (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0, 0}));
}

TEST_F(CacheTest, TheBudgetIsCountedInMiBAgainstBytes) {
    m_host.SetAvailable(kPlenty);  // every check raises the budget by 10
    CPicCache cache(&m_host);
    int size[5] = {};
    for (int id = 1; id <= 3; ++id) {
        CPic* pic = cache.GetStaticPic(m_bmp.get(), id);  // budget 10, 20, 30
        ASSERT_NE(pic, nullptr);
        ASSERT_NE(pic->GetBitmap(), nullptr);
        size[id] = pic->GetMemorySize();
        ASSERT_GT(size[id], 100);  // more than the budget as a plain number
    }
    for (int id = 1; id <= 3; ++id) cache.ReleasePic(id);  // budget 40, 50, 60
    // A few KiB against a budget of tens of MiB: nothing is freed.
    EXPECT_EQ(Idle(cache), (std::list<int>{1, 2, 3}));
    EXPECT_EQ(cache.GetBudget(), 60);

    CPic* d = cache.GetStaticPic(m_bmp.get(), 4);  // budget 70
    ASSERT_NE(d->GetBitmap(), nullptr);
    size[4] = d->GetMemorySize();
    EXPECT_EQ(cache.GetUsedMemory(), size[1] + size[2] + size[3] + size[4]);
    // Over the budget of the next check (80 MiB) by less than the oldest idle picture.
    const long long target = 80 * kMiB + size[1] / 2;
    cache.AddUsedMemory(int(target - cache.GetUsedMemory()));
    cache.ReleasePic(4);
    // Picture 1, the oldest, is freed; the check after it (90 MiB) finds the cache within.
    EXPECT_EQ(Idle(cache), (std::list<int>{2, 3, 4}));
    EXPECT_EQ(cache.GetBudget(), 90);
    EXPECT_EQ(cache.GetUsedMemory(), target - size[1]);
    EXPECT_EQ(cache.GetRefCount(1), -1);

    // Scarce memory: the budget falls 10 per check, and once over it the idle pictures go
    // oldest first until none is left.
    m_host.SetAvailable(kScarce);
    cache.GetStaticPic(m_bmp.get(), 5);  // budget 80: within
    EXPECT_EQ(Idle(cache), (std::list<int>{2, 3, 4}));
    cache.ReleasePic(5);  // budget 70: over; 2, 3, 4 and 5 go at 60, 50, 40, 30
    EXPECT_EQ(Idle(cache), std::list<int>{});
    EXPECT_EQ(InUse(cache), std::list<int>{});
    EXPECT_EQ(cache.GetBudget(), 30);
    EXPECT_EQ(cache.GetUsedMemory(), target - size[1] - size[2] - size[3] - size[4]);
    EXPECT_TRUE(cache.CheckInvariants());
}

TEST_F(CacheTest, TrimFreesEveryIdleEntryAndOnlyThose) {
    m_host.SetAvailable(kPlenty);
    CPicCache cache(&m_host);
    for (int id = 1; id <= 4; ++id) ASSERT_NE(cache.GetStaticPic(m_bmp.get(), id)->GetBitmap(), nullptr);
    const long long before = cache.GetUsedMemory();
    cache.Trim();  // nothing idle: nothing changes
    EXPECT_EQ(InUse(cache), (std::list<int>{1, 2, 3, 4}));
    EXPECT_EQ(cache.GetUsedMemory(), before);
    int two = cache.GetStaticPic(m_bmp.get(), 2)->GetMemorySize();
    int three = cache.GetStaticPic(m_bmp.get(), 3)->GetMemorySize();
    cache.ReleasePic(2);
    cache.ReleasePic(2);
    cache.ReleasePic(3);
    cache.ReleasePic(3);
    EXPECT_EQ(Idle(cache), (std::list<int>{2, 3}));
    cache.Trim();
    EXPECT_EQ(Idle(cache), std::list<int>{});
    EXPECT_EQ(InUse(cache), (std::list<int>{1, 4}));
    EXPECT_EQ(cache.GetUsedMemory(), before - two - three);
    cache.Clear();
    EXPECT_EQ(cache.GetInUseCount(), 0);
    EXPECT_EQ(cache.GetUsedMemory(), 0);
    EXPECT_TRUE(cache.CheckInvariants());
}

TEST_F(CacheTest, AnInsertWithOneIdleEntryFreesNothingHoweverFarOverBudget) {
    m_host.SetAvailable(kScarce);  // budget 0 throughout
    CPicCache cache(&m_host);
    cache.AddUsedMemory(1 << 30);
    ASSERT_NE(cache.GetStaticPic(m_bmp.get(), 1), nullptr);
    cache.ReleasePic(1);  // one idle entry: nothing freed
    EXPECT_EQ(Idle(cache), std::list<int>{1});
    ASSERT_NE(cache.GetStaticPic(m_bmp.get(), 2), nullptr);
    EXPECT_EQ(Idle(cache), std::list<int>{1});
    EXPECT_EQ(cache.GetBudget(), 0);
    // A second idle entry: both go, oldest first, while the cache stays over budget.
    cache.ReleasePic(2);
    EXPECT_EQ(Idle(cache), std::list<int>{});
    EXPECT_EQ(cache.GetUsedMemory(), 1 << 30);
}

// Random requests, decodes, releases, trims, memory changes and outside memory, each checked
// against a model of the cache's rules (lists in order, counts, budget, used bytes).
TEST_F(CacheTest, RandomSequencesKeepTheCacheAsTheModelSays) {
    struct Model {
        std::list<int> inUse, idle;
        std::map<int, int> refs, sizes;
        int budget = 0;
        long long used = 0;
        bool plenty = true;
        bool Over() {
            if (plenty) {
                if (budget <= 90) budget += 10;
            } else if (budget >= 10) {
                budget -= 10;
            }
            return budget * kMiB < used;
        }
        void Evict(bool all) {
            while (!idle.empty()) {
                int key = idle.front();
                idle.pop_front();
                used -= sizes[key];
                refs.erase(key);
                sizes.erase(key);
                if (!all && !Over()) break;
            }
        }
    };
    for (unsigned seed : {1u, 7u, 1234u, 98765u}) {
        CrtSrand(seed);
        Model m;
        CPicCache cache(&m_host);
        std::map<int, CPic*> pics;
        m_host.SetAvailable(kPlenty);
        for (int step = 0; step < 600; ++step) {
            int op = CrtRand() % 100;
            int id = 1 + CrtRand() % 10;  // 9 and 10 are not in the pack
            if (op < 35) {
                CPic* pic = cache.GetStaticPic(m_bmp.get(), id);
                if (id > 8) {
                    EXPECT_EQ(pic, nullptr);
                } else if (m.refs.count(id)) {
                    EXPECT_EQ(pic, pics[id]);
                    if (m.refs[id] == 0) {
                        m.idle.remove(id);
                        m.inUse.push_back(id);
                    }
                    ++m.refs[id];
                } else {
                    ASSERT_NE(pic, nullptr);
                    pics[id] = pic;
                    if (m.Over() && m.idle.size() > 1) m.Evict(false);
                    m.inUse.push_back(id);
                    m.refs[id] = 1;
                    m.sizes[id] = 0;
                }
            } else if (op < 50) {
                // Decode a picture in use.
                if (m.refs.count(id) && m.refs[id] > 0 && m.sizes[id] == 0) {
                    ASSERT_NE(pics[id]->GetBitmap(), nullptr);
                    m.sizes[id] = pics[id]->GetMemorySize();
                    m.used += m.sizes[id];
                }
            } else if (op < 85) {
                BOOL ok = cache.ReleasePic(id);
                EXPECT_EQ(ok != FALSE, m.refs.count(id) != 0);
                if (m.refs.count(id) && m.refs[id] > 0 && --m.refs[id] == 0) {
                    m.inUse.remove(id);
                    m.idle.push_back(id);
                    if (m.Over() && m.idle.size() > 1) m.Evict(false);
                }
            } else if (op < 88) {
                cache.Trim();
                m.Evict(true);
            } else if (op < 94) {
                m.plenty = !m.plenty;
                m_host.SetAvailable(m.plenty ? kPlenty : kScarce);
            } else {
                int amount = int((CrtRand() % 41 - 20) * kMiB);
                cache.AddUsedMemory(amount);
                m.used += amount;
            }
            // The freed pictures are gone from the lookup of the test too.
            for (auto it = pics.begin(); it != pics.end();)
                it = m.refs.count(it->first) ? std::next(it) : pics.erase(it);
            ASSERT_TRUE(cache.CheckInvariants()) << "seed " << seed << " step " << step;
            ASSERT_EQ(InUse(cache), m.inUse) << "seed " << seed << " step " << step;
            ASSERT_EQ(Idle(cache), m.idle) << "seed " << seed << " step " << step;
            ASSERT_EQ(cache.GetBudget(), m.budget) << "seed " << seed << " step " << step;
            ASSERT_EQ(cache.GetUsedMemory(), m.used) << "seed " << seed << " step " << step;
            for (const auto& r : m.refs) ASSERT_EQ(cache.GetRefCount(r.first), r.second);
        }
    }
}

// The used amount stays exact when an animation whose frames are being decoded is freed: the
// cache cancels and waits for the load first, and only then takes its size back.
TEST_F(CacheTest, FreeingAnAnimationWhileItDecodesKeepsTheUsedAmountExact) {
    StartLoaders();
    CPicCache cache(&m_host);
    CAni* ani = cache.GetAniPic(m_ani.get(), 1);
    ASSERT_NE(ani, nullptr);
    packtest::Api().blockReads("1.mfp", 1);
    EXPECT_EQ(ani->GetFrame(0), nullptr);
    ASSERT_TRUE(packtest::Api().waitBlocked(1, 20000));
    cache.ReleasePic(200001);
    EXPECT_EQ(Idle(cache), std::list<int>{200001});
    std::thread release([] {
        // Give the host thread time to reach the cancel; correctness does not depend on it.
        Sleep(50);
        packtest::Api().blockReads("1.mfp", 0);
    });
    cache.Trim();
    release.join();
    EXPECT_EQ(cache.GetUsedMemory(), 0);
    EXPECT_TRUE(WaitAniFinished(1));
    EXPECT_EQ(Idle(cache), std::list<int>{});
}

TEST_F(CacheTest, FreeingABodyPartGroupWhileAnActionDecodesKeepsTheUsedAmountExact) {
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup* group = cache.GetBodyPartPic(Parts(), 35000);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetActionCount(), 3);
    group->IsActionLoaded(0);
    ASSERT_TRUE(WaitGroupFinished(1));
    const long long afterOne = cache.GetUsedMemory();
    EXPECT_GT(afterOne, 0);
    packtest::Api().blockReads("BodyPart3.fsp\\35000.msp", 1);
    group->IsActionLoaded(1);
    group->IsActionLoaded(2);
    ASSERT_TRUE(packtest::Api().waitBlocked(1, 20000));
    std::thread release([] {
        Sleep(50);
        packtest::Api().blockReads("BodyPart3.fsp\\35000.msp", 0);
    });
    cache.ReleasePic(400000 + 35000);
    cache.Trim();
    release.join();
    EXPECT_EQ(cache.GetUsedMemory(), 0);
    // The action being read finished; the one still queued was taken out.
    EXPECT_EQ(GroupLoader()->GetQueuedCount(), 0);
    EXPECT_TRUE(WaitGroupFinished(2));
    EXPECT_EQ(GroupLoader()->GetFinishedTotal(), 2);
}

}  // namespace
