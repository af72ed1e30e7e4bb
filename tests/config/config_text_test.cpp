// Texts cut into fixed-size fields: on a GBK character boundary, always terminated.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include "CScriptValue.h"
#include "ConfigText.h"

namespace {

// One cut of a text: size is the room CopyConfigText is told of, terminator included, and the
// length of expected is also the count it must return.
struct CutCase {
    const char* name;
    const char* text;
    size_t size;
    const char* expected;
};

class ConfigTextCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ConfigTextCut, CopiesAtMostSizeLessOneOnABoundary) {
    const CutCase& c = GetParam();
    char field[32];
    // The field is larger than the sizes in the table and filled with 'Z', so a write past the
    // terminator shows up instead of running off the array.
    memset(field, 'Z', sizeof field);
    size_t n = CopyConfigText(field, c.size, c.text);
    EXPECT_STREQ(field, c.expected) << c.name;
    EXPECT_EQ(n, strlen(c.expected)) << c.name;
    // Nothing is written past the terminator.
    EXPECT_EQ(field[n + 1], 'Z') << c.name;
}

// With size 5 there is room for four bytes of text: "a" and the first character take three, and
// the fourth would hold only half of the next character, so that one is dropped. A lead byte that
// ends the text itself is copied as it stands, because nothing was cut there.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigTextCut,
    ::testing::Values(CutCase{"fits", "abc", 8, "abc"}, CutCase{"exactly fits", "abcdefg", 8, "abcdefg"},
                      CutCase{"ascii cut", "abcdefghij", 8, "abcdefg"},
                      // "新手村" is six bytes; a field of 6 holds five: the third character goes whole.
                      CutCase{"cut between characters", "新手村", 6, "新手"},
                      CutCase{"cut inside a character", "a新手村", 5, "a新"},
                      CutCase{"a field of one byte", "abc", 1, ""}, CutCase{"null text", nullptr, 8, ""},
                      CutCase{"lead byte at the end of the text", "ab\xB0", 8, "ab\xB0"}));

TEST(ConfigText, FixedArrayFormUsesTheArraySize) {
    char name[4];
    CopyConfigText(name, "山贼王");  // 6 bytes into 3: one character
    EXPECT_STREQ(name, "山");
}

TEST(ConfigText, CutAtEndsTheTextAtTheFirstOccurrence) {
    char group[20];
    CopyConfigText(group, "华东一区(推荐)(旧)");
    CutConfigTextAt(group, '(');
    EXPECT_STREQ(group, "华东一区");
    char plain[8] = "abc";
    CutConfigTextAt(plain, '(');
    EXPECT_STREQ(plain, "abc");
}

TEST(ConfigText, PathComparisonIgnoresAsciiCase) {
    EXPECT_EQ(CompareConfigPath("Data\\Scp\\Monster.cse", "data\\scp\\MONSTER.CSE"), 0);
    EXPECT_NE(CompareConfigPath("Data\\Scp\\a.cse", "Data\\Scp\\b.cse"), 0);
    EXPECT_NE(CompareConfigPath("Data", nullptr), 0);
}

TEST(ConfigText, NumbersReadAsPercentDButSaturate) {
    // consumed counts the blanks and the sign too: " \t-7|" stops at the bar after four bytes. A
    // text without a number leaves end at its start, even after a sign, and a number that is too
    // large still has all its digits passed over.
    struct Case {
        const char* text;
        bool read;
        int value;
        size_t consumed;
    } cases[] = {
        {"12", true, 12, 2},          {" \t-7|", true, -7, 4},     {"+3x", true, 3, 2},
        {"x1", false, 0, 0},          {"-", false, 0, 0},          {"", false, 0, 0},
        {"2147483647", true, INT_MAX, 10}, {"2147483648", true, INT_MAX, 10}, {"-2147483648", true, INT_MIN, 11},
        {"-99999999999999999999", true, INT_MIN, 21},
    };
    for (const Case& c : cases) {
        int value = 0;
        const char* end = nullptr;
        EXPECT_EQ(ScanConfigInt(c.text, &value, &end), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
        EXPECT_EQ(ConfigReadInt(c.text), c.value) << c.text;
    }
    EXPECT_FALSE(ScanConfigInt(nullptr, nullptr, nullptr));
    EXPECT_EQ(ConfigReadInt(nullptr), 0);
}

TEST(ConfigText, FindStartsOnlyOnCharacterBoundaries) {
    // "丂" is 0x81 0x40: its second byte has the value of "@".
    const char* text = "丂@x丂@@";
    // Bytes 1 and 2 are both 0x40, the second half of the first character and a real "@", so a
    // search by bytes would answer 1; stepping by characters gives 6.
    const char* at = FindConfigText(text, "@@");
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at - text, 6);
    EXPECT_EQ(FindConfigText("丂@x", "@@"), nullptr);
    const char* plain = "a@@";
    EXPECT_EQ(FindConfigText(plain, "@@"), plain + 1);
    EXPECT_EQ(FindConfigText(nullptr, "@@"), nullptr);
}

}  // namespace
