// The pack writer and the name rules it shares with PackStore.
#include "PackFormat.h"
#include "PackWriter.h"
#include "test_paths.h"

#include "win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using packwriter::CPackWriter;
using packwriter::PackFile;

TEST(PackNamesTest, CleansOrRefusesNames) {
    struct Case {
        std::string in;
        const char* out;  // null: refused
    } cases[] = {
        {"a.txt", "a.txt"},
        {"Dir/Sub\\File.TXT", "Dir\\Sub\\File.TXT"},
        {"\\\\lead//double\\\\trail\\", "lead\\double\\trail"},
        {".\\a\\.\\b", "a\\b"},
        {"..\\a", nullptr},
        {"a\\..\\b", nullptr},
        {"a\\..", nullptr},
        {"...\\a", "...\\a"},
        {"", nullptr},
        {"\\", nullptr},
        {".", nullptr},
        {"tab\there", nullptr},
        {std::string("nul\0x", 5), nullptr},
        {std::string(259, 'x'), nullptr},  // filled below to the limit
        {std::string(260, 'x'), nullptr},
        {"\x81\x5c" "b", "\x81\x5c" "b"},  // a two-byte character ending in "\" is no separator
        {"\x81/b", "\x81/b"},               // ... nor one whose second byte is "/": kept as it is
    };
    // Index 13 is the row of 259 x's, the longest name accepted, expected back unchanged. The
    // index depends on the table's order: a row inserted above it must move it too. The pointer
    // stays valid because the loop below takes the rows by reference.
    cases[13].out = cases[13].in.c_str();
    for (const Case& c : cases) {
        // Starts as junk so that a refusal is seen to empty the result, not just to leave it
        // alone.
        std::string cleaned = "junk";
        const bool ok = packformat::CleanName(c.in, &cleaned);
        EXPECT_EQ(ok, c.out != nullptr) << c.in;
        EXPECT_EQ(cleaned, c.out ? c.out : "") << c.in;
    }
}

TEST(PackNamesTest, FoldsSingleByteLettersOnly) {
    EXPECT_EQ(packformat::FoldCase("Res\\BMP.fsp"), "res\\bmp.fsp");
    // 0x81 opens a two-byte character, so the 0x41 after it is no letter; the Z that follows
    // stands alone and is folded.
    EXPECT_EQ(packformat::FoldCase("\x81\x41Z"), "\x81\x41z");  // 'A' as a second byte stays
}

TEST(PackNamesTest, ChecksumIsTheCommonCrc32) {
    EXPECT_EQ(packformat::Crc32("123456789", 9), 0xCBF43926u);
    // No bytes give 0, since the inversions at the start and the end cancel out.
    EXPECT_EQ(packformat::Crc32("", 0), 0u);
}

TEST(PackWriterTest, RefusesWhatThePackCannotHold) {
    CPackWriter w;
    std::string error;
    EXPECT_TRUE(w.Add("Data/One.bin", "1"));
    // Names collide once separators are unified and case is folded, so this is the file already
    // added as "Data/One.bin".
    EXPECT_FALSE(w.Add("data\\ONE.BIN", "2", "", &error));
    EXPECT_EQ(error, "file name \"data\\ONE.BIN\" is already taken");
    EXPECT_FALSE(w.Add("..\\x", "3", "", &error));
    EXPECT_EQ(error, "invalid file name \"..\\x\"");
    // One byte over the limit is refused; the next call shows that the limit itself still fits.
    EXPECT_FALSE(w.Add("big", "4", std::string(packformat::kMaxExtraBytes + 1, 'e'), &error));
    EXPECT_TRUE(w.Add("max", "5", std::string(packformat::kMaxExtraBytes, 'e')));
    // Only "Data\One.bin" and "max" count: a refused file leaves nothing behind.
    EXPECT_EQ(w.Count(), 2u);
    // The separator is stored as a backslash, but the case stays as first given; folding serves
    // only the comparison.
    EXPECT_EQ(w.Files()[0].name, "Data\\One.bin");
}

TEST(PackWriterTest, BuildsWhatItsReaderReadsBack) {
    CPackWriter w;
    ASSERT_TRUE(w.Add("a", "alpha", "x"));
    ASSERT_TRUE(w.Add("empty", ""));
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // literal at once. The 300 extra bytes need a length larger than one byte can hold.
    ASSERT_TRUE(w.Add("b/c", std::string("\0\1\2", 3), std::string(300, 'y')));
    std::string bytes;
    ASSERT_TRUE(w.Build(&bytes));
    EXPECT_EQ(bytes.substr(0, 4), "FSPK");
    EXPECT_EQ(packwriter::GetU32(bytes, packformat::kHdrEntryCount), 3u);
    // The directory follows the file data without padding: 32 bytes before the data, then 5 for
    // "alpha", 0 for the empty file and 3 for the last, so it begins at 40.
    EXPECT_EQ(packwriter::GetU32(bytes, packformat::kHdrDirOffset), 32u + 5u + 0u + 3u);
    std::vector<PackFile> read;
    std::string error;
    ASSERT_TRUE(packwriter::ReadPack(bytes, &read, &error)) << error;
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < read.size(); ++i) {
        // Compared with the writer's own list, not the names passed in, because "b/c" was stored
        // as "b\c". Comparing by index also requires the order of adding to survive.
        EXPECT_EQ(read[i].name, w.Files()[i].name);
        EXPECT_EQ(read[i].data, w.Files()[i].data);
        EXPECT_EQ(read[i].extra, w.Files()[i].extra);
    }
}

TEST(PackWriterTest, AddsAFolderTreeByRelativeNames) {
    testsupport::ScratchDir dir("packwriter");
    CreateDirectoryA("tree", nullptr);
    CreateDirectoryA("tree\\Sub", nullptr);
    CreateDirectoryA("tree\\Sub\\Deeper", nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes("tree\\top.txt", "top"));
    ASSERT_TRUE(testsupport::WriteFileBytes("tree\\Sub\\mid.bin", "mid"));
    ASSERT_TRUE(testsupport::WriteFileBytes("tree\\Sub\\Deeper\\low.dat", "low"));
    CPackWriter w;
    std::string error;
    ASSERT_TRUE(w.AddFolder("tree", &error)) << error;
    // Three files from three folders: the folders get no entries of their own.
    ASSERT_EQ(w.Count(), 3u);
    std::vector<std::string> names;
    for (const auto& f : w.Files()) names.push_back(f.name + "=" + f.data);
    // The names leave out "tree" itself, and the order is checked as well: Sub's files come before
    // top.txt, and Deeper's before mid.bin.
    EXPECT_EQ(names, (std::vector<std::string>{"Sub\\Deeper\\low.dat=low", "Sub\\mid.bin=mid", "top.txt=top"}));
    EXPECT_FALSE(w.AddFolder("no-such-tree", &error));
    EXPECT_EQ(error, "no folder \"no-such-tree\"");
}

}  // namespace
