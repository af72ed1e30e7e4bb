// The host thread drawing, requesting, releasing and trimming animations and body-part groups
// at random while both loaders decode them: nothing races (run under ThreadSanitizer), the
// cache stays consistent, and the used amount ends exact.
#include "pictures_support.h"

#include <map>

namespace {

using namespace pictest;

class StressTest : public PicturesFixture {
protected:
    StressTest() : PicturesFixture("stress") {}
};

TEST_F(StressTest, RandomUseWhileTheLoadersDecode) {
    const int kAnis = 12, kGroups = 6;
    std::vector<PackEntry> ani, parts;
    for (int id = 1; id <= kAnis; ++id) {
        std::vector<rlewriter::IndexedPicture> frames;
        for (int f = 0; f < 2 + id % 3; ++f) frames.push_back(Picture(24 + id, 16 + f, id * 10 + f));
        ani.push_back({std::to_string(id) + ".mfp", MfpBytes(frames, id % 2 ? 4 : 0, Palette(100, id))});
    }
    for (int id = 1; id <= kGroups; ++id)
        parts.push_back({std::to_string(id) + ".msp", MspBytes(3, [id](int s) { return (s + id) % 3; }, 6, Palette(50))});
    FileSystemPtr aniPack = OpenPack("ani.fsp", ani);
    FileSystemPtr partPack = OpenPack("BodyPart.fsp", parts);
    ASSERT_TRUE(aniPack && partPack);
    IFileSystem* partPacks[3] = {partPack.get(), partPack.get(), partPack.get()};

    StartLoaders();
    auto canvas = BackgroundCanvas(64, 48);
    long long foreign = 0;
    {
        CPicCache cache(&m_host);
        std::map<int, int> held;  // key -> references taken
        CrtSrand(4242);
        for (int step = 0; step < 4000; ++step) {
            int op = CrtRand() % 100;
            if (op < 35) {
                int id = 1 + CrtRand() % kAnis;
                CAni* a = cache.GetAniPic(aniPack.get(), id);
                ASSERT_NE(a, nullptr);
                ++held[PIC_KEY_ANI + id];
                a->Draw(canvas->canvas.get(), CrtRand() % 40, CrtRand() % 30, CrtRand() % 8, CrtRand() % 2, nullptr,
                        BYTE(CrtRand() % 256));
            } else if (op < 60) {
                int id = 1 + CrtRand() % kGroups;
                CAniGroup* g = cache.GetBodyPartPic(partPacks, id);
                ASSERT_NE(g, nullptr);
                ++held[PIC_KEY_BODYPART + id];
                int sequence = CrtRand() % 24;
                g->Draw(canvas->canvas.get(), CrtRand() % 40, CrtRand() % 30, sequence, CrtRand() % 3, 0, 0, nullptr,
                        nullptr);
            } else if (op < 92) {
                if (held.empty()) continue;
                auto it = held.begin();
                std::advance(it, CrtRand() % int(held.size()));
                ASSERT_TRUE(cache.ReleasePic(it->first));
                if (--it->second == 0) held.erase(it);
            } else if (op < 94) {
                cache.Trim();
            } else if (op < 97) {
                m_host.SetAvailable(CrtRand() % 2 ? (1ull << 30) : (10ull << 20));
            } else {
                int amount = (CrtRand() % 3 - 1) * (1 << 20);
                cache.AddUsedMemory(amount);
                foreign += amount;
            }
            ASSERT_TRUE(cache.CheckInvariants()) << step;
        }
        for (auto& h : held)
            for (int i = 0; i < h.second; ++i) cache.ReleasePic(h.first);
        ASSERT_TRUE(WaitUntil([&] {
            return AniLoader()->GetQueuedCount() == 0 && AniLoader()->GetCurrent() == 0 &&
                   GroupLoader()->GetQueuedCount() == 0 && GroupLoader()->GetCurrent() == 0;
        }));
        EXPECT_EQ(cache.GetInUseCount(), 0);
        cache.Trim();
        EXPECT_EQ(cache.GetIdleCount(), 0);
        EXPECT_EQ(cache.GetUsedMemory(), foreign);
    }
}

}  // namespace
