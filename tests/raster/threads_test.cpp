// Run-length bitmaps made, loaded, given palettes and released on several threads at once,
// as the animation loaders do beside the drawing thread: the shared palettes and the live
// counts stay right.
#include "raster_support.h"

#include <atomic>
#include <thread>

using namespace rastertest;

namespace {

class RasterThreadsTest : public RasterFixture {};

TEST_F(RasterThreadsTest, LoadersAndTheDrawingThreadShareTheModule) {
    std::vector<uint8_t> block = Encode(MixedPicture());
    std::vector<WORD> shared = TestPalette(1);
    std::atomic<int> failures{0};
    auto loader = [&](int salt) {
        std::vector<WORD> own = TestPalette(100 + salt);
        for (int i = 0; i < 200; ++i) {
            RlePtr b = NewRle();
            if (!b || !b->LoadFromMemory(block.data(), int(block.size()))) {
                ++failures;
                continue;
            }
            b->SetPalette((i & 1) ? shared.data() : own.data(), 0);
            if (b->GetIndexAt(1, 0) != MixedPicture().indices[1]) ++failures;
        }
    };
    auto c = NewCanvas(32, 32);
    ASSERT_TRUE(c);
    RlePtr drawn = NewRle();
    ASSERT_TRUE(drawn->LoadFromMemory(block.data(), int(block.size())));
    drawn->SetPalette(shared.data(), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(loader, t);
    for (int i = 0; i < 300; ++i) {
        c->canvas->DrawBitmap(i % 20, i % 17, drawn.get(), nullptr, i & 1);
        c->canvas->DrawText(0, 0, "x", 1);
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // Only the drawn bitmap's palette is still held.
    RasterLive live = Live();
    EXPECT_EQ(live.rleBitmaps, 1);
    EXPECT_EQ(live.palettes, 1);
}

}  // namespace
