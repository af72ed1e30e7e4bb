// The animation writer: the layouts it promises (offsets relative to the frame data, to H and
// to each sequence), the limits it refuses, and its listing.
#include "pictures_support.h"

namespace {

using namespace pictest;

TEST(AniWriterTest, MfpLayout) {
    aniwriter::MfpLayout layout;
    std::vector<uint8_t> b = MfpBytes({Picture(3, 2, 1), Picture(4, 4, 2)}, 4, Palette(2), &layout, 7, 9);
    EXPECT_EQ(aniwriter::GetU32(b, 0), aniwriter::kMagic);
    EXPECT_EQ(b[8], 4);
    EXPECT_EQ(aniwriter::GetU16(b, 10), 256);
    EXPECT_EQ(aniwriter::GetU16(b, 16), 12 + 4);  // T
    EXPECT_EQ(aniwriter::GetU16(b, 18), 2);       // P
    EXPECT_EQ(aniwriter::GetU32(b, 24), 2u);      // N
    EXPECT_EQ(layout.tableStart, 16 + 16);
    EXPECT_EQ(layout.dataStart, 32 + 32);
    EXPECT_EQ(uint32_t(layout.dataSize), aniwriter::GetU32(b, 20));
    EXPECT_EQ(b.size(), size_t(layout.dataStart + layout.dataSize));
    // Frame 1's data follows frame 0's; offsets count from the frame data.
    uint32_t size0 = aniwriter::GetU32(b, 32 + 4);
    EXPECT_EQ(aniwriter::GetU32(b, 32), 0u);
    EXPECT_EQ(aniwriter::GetU32(b, 48), size0);
    EXPECT_EQ(aniwriter::GetU16(b, 48 + 8), 8);   // x of frame 1
    EXPECT_EQ(aniwriter::GetU16(b, 48 + 10), 11); // y of frame 1
    EXPECT_EQ(aniwriter::GetU16(b, 48 + 12), 4);
    EXPECT_EQ(aniwriter::GetU32(b, size_t(layout.dataStart)), 0x35454C52u);  // "RLE5"
    // Types other than 4 carry no palette.
    std::vector<uint8_t> plain = MfpBytes({Picture(3, 2, 1)}, 0, Palette(2));
    EXPECT_EQ(aniwriter::GetU16(plain, 16), 12);
    EXPECT_EQ(aniwriter::GetU16(plain, 18), 0);
}

TEST(AniWriterTest, MspLayout) {
    aniwriter::MspLayout layout;
    auto frames = [](int s) { return s == 8 ? 0 : 1 + s % 2; };
    std::vector<uint8_t> b = MspBytes(2, frames, 6, Palette(3), &layout);
    EXPECT_EQ(aniwriter::GetU32(b, 4), uint32_t(layout.headerLength));
    EXPECT_EQ(aniwriter::GetU16(b, 18), 3);
    EXPECT_EQ(aniwriter::GetU32(b, 24), 16u);
    int total = 0;
    for (int s = 0; s < 16; ++s) total += frames(s);
    EXPECT_EQ(aniwriter::GetU32(b, 28), uint32_t(total));
    EXPECT_EQ(layout.sequenceTableStart, 32 + 6);
    EXPECT_EQ(layout.frameTableStart, layout.sequenceTableStart + 12 * 16);
    EXPECT_EQ(layout.headerLength, layout.frameTableStart + 16 * total);
    ASSERT_EQ(layout.actionStart.size(), 2u);
    EXPECT_EQ(layout.actionStart[0], layout.headerLength);
    EXPECT_EQ(layout.actionStart[1], layout.headerLength + layout.actionSize[0]);
    EXPECT_EQ(b.size(), size_t(layout.actionStart[1] + layout.actionSize[1]));
    // Sequence 8 is empty: its offset is where its data would begin, the same as sequence 9's.
    size_t s8 = size_t(layout.sequenceTableStart) + 12 * 8;
    EXPECT_EQ(aniwriter::GetU32(b, s8), 0u);
    EXPECT_EQ(aniwriter::GetU32(b, s8 + 8), uint32_t(layout.actionSize[0]));
    EXPECT_EQ(aniwriter::GetU32(b, s8 + 12 + 8), uint32_t(layout.actionSize[0]));
    // The first frame of each sequence sits at offset 0 of its sequence's data.
    EXPECT_EQ(aniwriter::GetU32(b, size_t(layout.frameTableStart)), 0u);
}

TEST(AniWriterTest, RefusesWhatTheFormatCannotHold) {
    std::vector<uint8_t> out;
    std::string error;
    aniwriter::MspContent msp;
    msp.sequences.resize(12);
    EXPECT_FALSE(aniwriter::BuildMsp(msp, &out, &error));
    msp.sequences.resize(192);
    EXPECT_FALSE(aniwriter::BuildMsp(msp, &out, &error));
    msp.sequences.resize(184);
    EXPECT_TRUE(aniwriter::BuildMsp(msp, &out, &error)) << error;
    msp.type = 6;
    msp.palette.resize(257);
    EXPECT_FALSE(aniwriter::BuildMsp(msp, &out, &error));
    aniwriter::MfpContent mfp;
    mfp.type = 7;
    EXPECT_FALSE(aniwriter::BuildMfp(mfp, &out, &error));
    mfp.type = 0;
    aniwriter::Frame f = FrameOf(Picture(2, 2, 0), 70000, 0);
    mfp.frames.push_back(f);
    EXPECT_FALSE(aniwriter::BuildMfp(mfp, &out, &error));
}

TEST(AniWriterTest, DescribesItsFiles) {
    std::string text, error;
    ASSERT_TRUE(aniwriter::Describe(MfpBytes({Picture(3, 2, 1)}, 0, {}), false, &text, &error)) << error;
    EXPECT_NE(text.find(".mfp: type 0, check 256, table offset 12, palette 0"), std::string::npos) << text;
    ASSERT_TRUE(aniwriter::Describe(MspBytes(1, [](int) { return 1; }, 0, {}), true, &text, &error)) << error;
    EXPECT_NE(text.find("8 sequences, 8 frames"), std::string::npos) << text;
    ASSERT_TRUE(aniwriter::Describe(SfpBytes(Picture(3, 2, 1), Palette(4)), false, &text, &error)) << error;
    EXPECT_NE(text.find(".sfp: size"), std::string::npos) << text;
    EXPECT_FALSE(aniwriter::Describe(std::vector<uint8_t>(10, 0), false, &text, &error));
}

}  // namespace
