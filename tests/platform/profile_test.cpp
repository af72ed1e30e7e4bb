// Private-profile files: lookups without regard to case, trimming and quotes, defaults,
// buffer cuts, section and key lists, numbers, and writes that add, change and remove.
#include "win32.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// The leading ".\" matters: Windows looks for a bare file name in its own folder, not the current
// one.
const char* const kIni = ".\\game.ini";

// Each line gets the ending, the last one too, so a section added later starts on a line of its
// own.
std::string Join(const std::vector<std::string>& lines, const char* eol) {
    std::string s;
    for (const std::string& l : lines) s += l + eol;
    return s;
}

// Several tests count on this exact content: a key added under [General] changes the expected key
// list and the count of 10 in ChangesAddsAndRemoves.
const std::vector<std::string> kLines = {
    "; written by hand",
    "[General]",
    "Name = Hero ",
    "  Quoted=\"  spaced  \"",
    "Single='x'",
    "Half=\"open",
    "Num=42",
    "Neg = -17",
    "Plus=+5",
    "Trail=12abc",
    "Word=abc",
    "Hex=0x1F",
    "Lonely",
    "",
    "[Other]",
    "名字=中文角色",
    "Path=data\\Scp\\x.cse",
};

std::string Get(const char* section, const char* key, const char* def = "dflt", DWORD size = 256,
                const char* file = kIni) {
    // Filled with "#" so that a terminator the call failed to write can't be mistaken for memory
    // that was zero from the start.
    std::vector<char> buf(size + 1, '#');
    DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
    // The answer is the length without the terminator, also for a value that was cut: "Hero" in 4
    // bytes gives "Her" and 3.
    EXPECT_EQ(n, strlen(buf.data())) << (key ? key : "(list)");
    return std::string(buf.data(), n);
}

// A list (sections or keys) as its strings.
std::vector<std::string> List(const char* section, DWORD size = 512, DWORD* ret = nullptr) {
    std::vector<char> buf(size, '#');
    DWORD n = GetPrivateProfileStringA(section, nullptr, "", buf.data(), size, kIni);
    if (ret) *ret = n;
    std::vector<std::string> out;
    // Steps over each string and its terminator: for "General" and "Other", 14 bytes, the index
    // goes 0, 8, 14 and stops.
    for (DWORD i = 0; i < n;) {
        std::string s(&buf[i]);
        out.push_back(s);
        i += static_cast<DWORD>(s.size()) + 1;
    }
    EXPECT_LT(n, size);
    // Guards the read of the second terminator, which must stand right after the last string's
    // own.
    if (n < size) {
        EXPECT_EQ('\0', buf[n]);
    }
    return out;
}

// The parameter is the line ending of the file, so each test here runs once with "\r\n" and once
// with "\n".
class ProfileRead : public testing::TestWithParam<const char*> {};

TEST_P(ProfileRead, ValuesAreTrimmedUnquotedAndFoundWithoutCase) {
    ScratchDir dir("ini_read");
    ASSERT_TRUE(WriteFileBytes(kIni, Join(kLines, GetParam())));
    EXPECT_EQ("Hero", Get("General", "Name"));
    EXPECT_EQ("Hero", Get("GENERAL", "name"));
    EXPECT_EQ("  spaced  ", Get("general", "Quoted"));
    EXPECT_EQ("x", Get("General", "Single"));
    // Only a matching pair of quotes is taken off; a single one stays part of the value.
    EXPECT_EQ("\"open", Get("General", "Half"));
    EXPECT_EQ("中文角色", Get("Other", "名字"));
    EXPECT_EQ("data\\Scp\\x.cse", Get("other", "PATH"));
}

TEST_P(ProfileRead, DefaultsForWhatIsMissing) {
    ScratchDir dir("ini_default");
    ASSERT_TRUE(WriteFileBytes(kIni, Join(kLines, GetParam())));
    EXPECT_EQ("dflt", Get("General", "Absent"));
    EXPECT_EQ("dflt", Get("Absent", "Name"));
    EXPECT_EQ("dflt", Get("General", "Name", "dflt", 256, ".\\absent.ini"));
    EXPECT_EQ("d", Get("General", "Absent", "d   "));  // trailing blanks of the default go
    // A null default counts as an empty one.
    EXPECT_EQ("", Get("General", "Absent", nullptr));
    // Neither a comment nor a line without "=" is a key.
    EXPECT_EQ("dflt", Get("General", "; written by hand"));
    EXPECT_EQ("dflt", Get("General", "Lonely"));
}

TEST_P(ProfileRead, NumbersParseALeadingDecimal) {
    ScratchDir dir("ini_int");
    ASSERT_TRUE(WriteFileBytes(kIni, Join(kLines, GetParam())));
    struct Case {
        const char* key;
        int expected;
    };
    // With 9 as the default, a key that is there but holds no number gives 0, as Word does, while
    // a missing key gives 9. Lonely has no "=" and so counts as missing.
    const Case cases[] = {
        {"Num", 42}, {"Neg", -17}, {"Plus", 5}, {"Trail", 12}, {"Word", 0},
        {"Name", 0}, {"Hex", 31},  {"Absent", 9}, {"Lonely", 9},
    };
    // The call answers a UINT, so -17 comes back as 4294967279; the cast brings the expected value
    // to the same form.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<UINT>(c.expected), GetPrivateProfileIntA("General", c.key, 9, kIni)) << c.key;
    EXPECT_EQ(9u, GetPrivateProfileIntA("General", "Num", 9, ".\\absent.ini"));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ProfileRead, testing::Values("\r\n", "\n"));

TEST(ProfileCut, StringsAreCutAndTerminated) {
    ScratchDir dir("ini_cut");
    ASSERT_TRUE(WriteFileBytes(kIni, Join(kLines, "\r\n")));
    struct Case {
        DWORD size;
        const char* expected;
    };
    // The terminator takes one byte: 5 hold all of "Hero", 4 leave room for "Her", and 1 has room
    // for the terminator alone.
    const Case cases[] = {{5, "Hero"}, {4, "Her"}, {2, "H"}, {1, ""}};
    for (const Case& c : cases) EXPECT_EQ(c.expected, Get("General", "Name", "", c.size)) << c.size;
    // A cut answers size - 1.
    char buf[3];
    EXPECT_EQ(2u, GetPrivateProfileStringA("General", "Name", "", buf, sizeof buf, kIni));
    EXPECT_STREQ("He", buf);
    // The default is cut by the same rule as a value from the file.
    EXPECT_EQ(2u, GetPrivateProfileStringA("General", "Absent", "long default", buf, sizeof buf, kIni));
    EXPECT_STREQ("lo", buf);
}

TEST(ProfileLists, SectionsAndKeysAreDoubleTerminated) {
    ScratchDir dir("ini_lists");
    ASSERT_TRUE(WriteFileBytes(kIni, Join(kLines, "\r\n")));
    EXPECT_EQ((std::vector<std::string>{"General", "Other"}), List(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Name", "Quoted", "Single", "Half", "Num", "Neg", "Plus", "Trail", "Word",
                                        "Hex"}),
              List("general"));
    EXPECT_EQ((std::vector<std::string>{"名字", "Path"}), List("Other"));
    // A section without keys answers the default; a missing file has no sections.
    char buf0[16];
    EXPECT_EQ(4u, GetPrivateProfileStringA("Absent", nullptr, "none", buf0, sizeof buf0, kIni));
    EXPECT_STREQ("none", buf0);
    EXPECT_EQ(4u, GetPrivateProfileStringA("General", nullptr, "none", buf0, sizeof buf0, ".\\absent.ini"));
    EXPECT_STREQ("none", buf0);
    // Marks the first byte, so the check below proves that the call wrote a terminator there.
    buf0[0] = '#';
    // Unlike a key list, a section list from a missing file ignores the default and comes back
    // empty.
    EXPECT_EQ(0u, GetPrivateProfileStringA(nullptr, nullptr, "none", buf0, sizeof buf0, ".\\absent.ini"));
    EXPECT_EQ('\0', buf0[0]);

    // "General\0Other\0\0" is 15 bytes; in 12 the last name is cut and terminated, and the
    // call answers 12 - 2.
    char buf[12];
    memset(buf, '#', sizeof buf);
    // "General" and its terminator take 8 bytes and "Ot" two more, which leaves the last two of
    // the 12 for the terminators.
    EXPECT_EQ(10u, GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, kIni));
    EXPECT_EQ(0, memcmp(buf, "General\0Ot", 11));
    char roomy[16];
    // Here the list fits: 8 + 6 = 14, not counting the second terminator. The comparison covers 15
    // bytes to include it.
    EXPECT_EQ(14u, GetPrivateProfileStringA(nullptr, nullptr, "", roomy, sizeof roomy, kIni));
    EXPECT_EQ(0, memcmp(roomy, "General\0Other\0", 15));
}

TEST(ProfileWrite, CreatesFileAndSection) {
    ScratchDir dir("ini_new");
    ASSERT_TRUE(WritePrivateProfileStringA("Net", "Host", "127.0.0.1", kIni));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(kIni, &bytes));
    // Compares the raw bytes, since a lookup alone would not show the line ends or stray blanks.
    EXPECT_EQ("[Net]\r\nHost=127.0.0.1\r\n", bytes);
    EXPECT_EQ("127.0.0.1", Get("net", "host"));
    // The file is created when missing, but not the folder it should stand in.
    EXPECT_FALSE(WritePrivateProfileStringA("Net", "Host", "x", ".\\nofolder\\a.ini"));
}

TEST(ProfileWrite, ChangesAddsAndRemoves) {
    ScratchDir dir("ini_edit");
    ASSERT_TRUE(WriteFileBytes(kIni, Join(kLines, "\r\n")));
    // A key is changed where it stands, whatever the case it is named in.
    ASSERT_TRUE(WritePrivateProfileStringA("GENERAL", "name", "Mage", kIni));
    EXPECT_EQ("Mage", Get("General", "Name"));
    // Still ten keys: "name" replaced the value of "Name" and was not added beside it.
    EXPECT_EQ(10u, List("General").size());
    // New keys join their section; new sections are added.
    ASSERT_TRUE(WritePrivateProfileStringA("General", "Level", "3", kIni));
    ASSERT_TRUE(WritePrivateProfileStringA("Third", "K", "v", kIni));
    EXPECT_EQ(3u, GetPrivateProfileIntA("General", "Level", 0, kIni));
    EXPECT_EQ("v", Get("Third", "K"));
    EXPECT_EQ((std::vector<std::string>{"General", "Other", "Third"}), List(nullptr));
    // Growing the section before this one must leave its contents whole.
    EXPECT_EQ("中文角色", Get("Other", "名字"));
    // A null value removes the key, a null key the section.
    ASSERT_TRUE(WritePrivateProfileStringA("General", "Num", nullptr, kIni));
    EXPECT_EQ("dflt", Get("General", "Num"));
    ASSERT_TRUE(WritePrivateProfileStringA("Other", nullptr, nullptr, kIni));
    EXPECT_EQ((std::vector<std::string>{"General", "Third"}), List(nullptr));
    EXPECT_EQ("dflt", Get("Other", "Path"));
    // Removing what is not there is no failure.
    EXPECT_TRUE(WritePrivateProfileStringA("General", "Never", nullptr, kIni));
    EXPECT_TRUE(WritePrivateProfileStringA("Never", nullptr, nullptr, kIni));
    // Everything else is still there.
    EXPECT_EQ("  spaced  ", Get("General", "Quoted"));
    EXPECT_EQ(12u, GetPrivateProfileIntA("General", "Trail", 0, kIni));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(kIni, &bytes));
    // Looks at the file itself: the line is really gone, not just passed over by the lookup.
    EXPECT_EQ(std::string::npos, bytes.find("Num=42"));
}

TEST(ProfileWrite, AbsoluteAndRelativeFileNames) {
    ScratchDir dir("ini_names");
    ASSERT_TRUE(CreateDirectoryA("cfg", nullptr));
    const std::string abs = dir.Path() + "\\cfg\\a.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "1", abs.c_str()));
    // Written by its full path and read by two relative ones; the three names must lead to the
    // same file, with ".." resolved.
    EXPECT_EQ(1u, GetPrivateProfileIntA("S", "k", 0, ".\\cfg\\a.ini"));
    EXPECT_EQ(1u, GetPrivateProfileIntA("S", "k", 0, "cfg\\..\\cfg\\a.ini"));
}

}  // namespace
