// The blend of a glyph row by its covers, eight pixels at a time, against the single blend of
// each pixel that it replaces: every field value of the pixel and of the colour under every
// cover, in every lane and in the rows' tails; rows of every length up to past two groups of
// eight, at unaligned starts, with runs of empty covers, full covers and mixed ones.
#include "PanelryInternal.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

namespace {

// What the row blend replaces: each pixel with a cover blended on its own.
void SingleBlends(WORD* row, const uint8_t* cover, int n, WORD colour) {
    for (int i = 0; i < n; ++i)
        if (cover[i]) row[i] = panelry::Blend565(row[i], colour, cover[i]);
}

TEST(CoverRow, EveryFieldValueUnderEveryCover) {
    struct Field {
        const char* name;
        int shift, bits;
    };
    const Field fields[] = {{"blue", 0, 5}, {"green", 5, 6}, {"red", 11, 5}};
    srand(23);
    for (const Field& f : fields) {
        const int values = 1 << f.bits;
        const WORD others = WORD(~((values - 1) << f.shift));
        for (int a = 0; a <= 255; ++a)
            for (int s = 0; s < values; ++s) {
                const WORD colour = WORD((WORD(rand()) & others) | (s << f.shift));
                // Each destination value once, then a tail of 5 that is blended one by one; the
                // row starts one pixel in (unaligned).
                const int n = values + 5;
                std::vector<WORD> got(size_t(n) + 1), want;
                std::vector<uint8_t> cover(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    got[size_t(i) + 1] = WORD((WORD(rand()) & others) | ((i % values) << f.shift));
                    cover[size_t(i)] = uint8_t(i % 11 == 10 ? rand() % 256 : a);
                }
                want = got;
                panelry::BlendCoverRow(got.data() + 1, cover.data(), n, colour);
                SingleBlends(want.data() + 1, cover.data(), n, colour);
                for (int i = 0; i <= n; ++i)
                    ASSERT_EQ(want[size_t(i)], got[size_t(i)]) << f.name << " cover " << a << " colour field " << s
                                                               << " pixel " << i;
            }
    }
}

TEST(CoverRow, RowsOfEveryLengthAndCoverPattern) {
    const struct {
        const char* name;
        int (*cover)(int i, int r);
    } patterns[] = {
        {"empty", [](int, int) { return 0; }},
        {"full", [](int, int) { return 255; }},
        {"random", [](int, int r) { return r % 256; }},
        {"empty groups between", [](int i, int r) { return (i / 8) % 2 ? 0 : r % 256; }},
        {"one covered pixel in eight", [](int i, int r) { return i % 8 == 3 ? 1 + r % 255 : 0; }},
        {"edges 0, 1, 254, 255", [](int i, int) {
             static const int edges[] = {0, 1, 254, 255};
             return edges[i % 4];
         }},
    };
    srand(29);
    for (const auto& p : patterns)
        for (int n = 0; n <= 27; ++n)
            for (int start = 0; start < 3; ++start) {
                const WORD colour = WORD(rand());
                std::vector<WORD> got(size_t(n + start + 2));
                std::vector<uint8_t> cover(size_t(n) + 1);
                for (WORD& w : got) w = WORD(rand());
                for (int i = 0; i < n; ++i) cover[size_t(i)] = uint8_t(p.cover(i, rand()));
                std::vector<WORD> want = got;
                panelry::BlendCoverRow(got.data() + start, cover.data(), n, colour);
                SingleBlends(want.data() + start, cover.data(), n, colour);
                ASSERT_EQ(want, got) << p.name << ", " << n << " pixels from " << start;
            }
}

}  // namespace
