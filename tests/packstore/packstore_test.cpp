// The packed file systems of PackStore.dll, loaded by file name and bound by GetProcAddress
// as the client binds them: pack and folder modes, names, reads at and past the end, files
// outliving their file system, refused packs, the test controls and the stand-in hub modes.
#include "packstore_support.h"

#include "StandInHub.h"

#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace packtest;
using packwriter::PackFile;

// Repeatable bytes that the read and lifetime tests compare against. They can hold any value, zero
// included, so every comparison goes by length through std::string and not by C string.
const std::string kB = PatternBytes(100, 7);

// The order of the entries is relied on: index 0 is a.txt and index 1 is Sub\B.bin, both in the
// listing test and in the malformed cases that edit an entry by its number. The sizes matter too.
// "hello" is 5 bytes after a 32-byte header, which is where the offset 37 in one refusal line
// comes from.
std::vector<PackFile> BaseFiles() {
    return {
        {"a.txt", "hello", ""},
        {"Sub\\B.bin", kB, "meta"},
        {"empty.dat", "", ""},
    };
}

class PackModeTest : public PackStoreFixture {};

// Listing returns names as they were stored, while lookup folds case and separators. The test uses
// spellings that differ from the stored ones, so a plain byte comparison could not pass it.
TEST_F(PackModeTest, ListsAndReadsItsFiles) {
    const std::string path = WritePack("base.fsp", BaseFiles());
    FileSystemPtr fs = Create(path, FILE_SYSTEM_PACK);
    ASSERT_TRUE(fs);
    EXPECT_EQ(fs->GetMode(), FILE_SYSTEM_PACK);
    EXPECT_STREQ(fs->GetPath(), "base.fsp");
    ASSERT_EQ(fs->GetFileCount(), 3);
    EXPECT_STREQ(fs->GetFileName(0), "a.txt");
    EXPECT_STREQ(fs->GetFileName(1), "Sub\\B.bin");
    // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end. Both
    // ends must answer null.
    EXPECT_EQ(fs->GetFileName(3), nullptr);
    EXPECT_EQ(fs->GetFileName(-1), nullptr);

    FilePtr b(fs->GetFile("sub/b.BIN"));
    ASSERT_TRUE(b);
    EXPECT_STREQ(b->GetName(), "Sub\\B.bin");
    EXPECT_TRUE(b->IsKnown());
    EXPECT_EQ(b->GetIndex(), -1);
    // A pack entry knows its size before it is opened, since the directory holds it. A loose file
    // answers -1 until then, as the folder tests check.
    EXPECT_EQ(b->GetSize(), 100);
    EXPECT_FALSE(b->IsOpen());
    // A closed file has no position and answers -1, which cannot be mistaken for the start of the
    // file.
    EXPECT_EQ(b->GetPosition(), -1);
    std::string data;
    ASSERT_TRUE(ReadAll(b.get(), &data));
    EXPECT_EQ(data, kB);
    const void* extra = nullptr;
    // Extra data is a pointer and a length with no promised terminator, so the text is built from
    // exactly 4 bytes.
    ASSERT_EQ(b->GetExtraData(&extra), 4);
    EXPECT_EQ(std::string(static_cast<const char*>(extra), 4), "meta");

    FilePtr a(fs->GetFile("A.TXT"));
    ASSERT_TRUE(a);
    ASSERT_TRUE(ReadAll(a.get(), &data));
    EXPECT_EQ(data, "hello");
    // The pointer still refers to "meta" from the call above, so finding it null proves that an
    // entry without extra data clears it as well as answering 0.
    EXPECT_EQ(a->GetExtraData(&extra), 0);
    EXPECT_EQ(extra, nullptr);

    // For a size of 0 ReadAll passes a null buffer and a count of 0, so this also requires that an
    // empty read accepts a null buffer.
    FilePtr empty(fs->GetFile("empty.dat"));
    ASSERT_TRUE(empty);
    ASSERT_TRUE(ReadAll(empty.get(), &data));
    EXPECT_EQ(data, "");
}

TEST_F(PackModeTest, MatchesNamesWithoutRegardToCaseOrSeparators) {
    const std::string path = WritePack("names.fsp", BaseFiles());
    FileSystemPtr fs = Create(path, FILE_SYSTEM_PACK);
    ASSERT_TRUE(fs);
    // Leading, doubled and trailing separators and "." components drop out of a name, but a ".."
    // anywhere makes the lookup fail. The rest has to match as a whole: neither the folder part
    // "sub" nor the shortened "sub\b.bi" finds the entry.
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"Sub\\B.bin", true},     {"sub\\b.bin", true},    {"SUB/B.BIN", true},   {"\\sub\\b.bin", true},
        {"sub\\\\b.bin", true},   {".\\sub\\.\\b.bin", true}, {"sub\\b.bin\\", true}, {"sub", false},
        {"b.bin", false},         {"..\\sub\\b.bin", false}, {"sub\\..\\b.bin", false}, {"sub\\b.bi", false},
        {"", false},              {nullptr, false},
    };
    // GetFile and HasFile are asked the same question for each spelling, so the two can't drift
    // apart in how they clean a name.
    for (const Case& c : cases) {
        FilePtr f(fs->GetFile(c.name));
        EXPECT_EQ(f != nullptr, c.found) << (c.name ? c.name : "(null)");
        EXPECT_EQ(fs->HasFile(c.name) != FALSE, c.found) << (c.name ? c.name : "(null)");
    }
}

// GBK names: the second byte of a two-byte character may look like a letter or like "\";
// neither is folded nor taken for a separator.
TEST_F(PackModeTest, KeepsTwoByteCharactersApart) {
    const std::string upperTrail = "\x81\x41.txt";         // trail byte 'A'
    const std::string lowerTrail = "\x81\x61.txt";         // trail byte 'a': another character
    // The literal is split in two because "d" is a hex digit: written in one piece, the escape
    // \x5c would run on into "dir".
    const std::string slashTrail = "\x81\x5c" "dir.txt";   // trail byte '\': one component
    const std::string path =
        WritePack("gbk.fsp", {{upperTrail, "upper", ""}, {lowerTrail, "lower", ""}, {slashTrail, "slash", ""}});
    FileSystemPtr fs = Create(path, FILE_SYSTEM_PACK);
    ASSERT_TRUE(fs);
    std::string data;
    FilePtr upper(fs->GetFile(upperTrail.c_str()));
    ASSERT_TRUE(upper);
    ASSERT_TRUE(ReadAll(upper.get(), &data));
    EXPECT_EQ(data, "upper");
    // Only the extension changes case here. The ".TXT" must fold while the trail byte 0x61 stays
    // as it is, or the lookup would land on the other entry.
    FilePtr lower(fs->GetFile("\x81\x61.TXT"));
    ASSERT_TRUE(lower);
    ASSERT_TRUE(ReadAll(lower.get(), &data));
    EXPECT_EQ(data, "lower");
    FilePtr slash(fs->GetFile(slashTrail.c_str()));
    ASSERT_TRUE(slash);
    EXPECT_STREQ(slash->GetName(), slashTrail.c_str());
    // Here "/" is a real separator, as 0x2F can't be the second byte of a GBK character. Turning
    // it blindly into "\" would give the bytes 81 5C and match the stored name by accident.
    EXPECT_FALSE(fs->HasFile("\x81/dir.txt"));
}

TEST_F(PackModeTest, AnEmptyPackHasNoFiles) {
    const std::string path = WritePack("none.fsp", {});
    FileSystemPtr fs = Create(path, FILE_SYSTEM_PACK);
    ASSERT_TRUE(fs);
    // An empty pack answers 0, unlike folder mode, where the count is -1 because the files are not
    // listed.
    EXPECT_EQ(fs->GetFileCount(), 0);
    EXPECT_EQ(fs->GetFile("a.txt"), nullptr);
}

TEST_F(PackModeTest, OpensThePackFileWithoutRegardToCase) {
    // The returned name is left unused on purpose: the pack is opened below under another
    // spelling.
    WritePack("Mixed.FSP", BaseFiles());
    FileSystemPtr fs = Create("mixed.fsp", FILE_SYSTEM_PACK);
    ASSERT_TRUE(fs);
    EXPECT_EQ(fs->GetFileCount(), 3);
}

// ---- reading: the same rules for a pack entry and a loose file ----------------------------

struct ReadStep {
    // Printed when the step fails, which is the only way to tell which lambda answered false.
    const char* what;
    std::function<bool(IFile*)> act;  // answers whether the step did what it should
};

// The parameter is the file system mode. Each mode gets the same ten bytes and runs the same
// steps, so a difference between packed and loose files shows up as a failure in one mode only.
class ReadRulesTest : public PackStoreFixture, public ::testing::WithParamInterface<int> {
protected:
    // A 10-byte file "0123456789" in a pack or in a folder, by the parameter.
    FilePtr TenByteFile(FileSystemPtr* fs) {
        // The file system goes to the caller through the out-parameter, so the caller decides how
        // long it lives next to the file.
        if (GetParam() == FILE_SYSTEM_PACK) {
            *fs = Create(WritePack("ten.fsp", {{"ten.bin", "0123456789", ""}}), FILE_SYSTEM_PACK);
        } else {
            CreateDirectoryA("loose", nullptr);
            EXPECT_TRUE(testsupport::WriteFileBytes("loose\\ten.bin", "0123456789"));
            *fs = Create("loose", GetParam());
        }
        // A null file here makes the caller's ASSERT_TRUE stop the test before any step uses it.
        if (!*fs) return nullptr;
        return FilePtr((*fs)->GetFile("TEN.bin"));
    }
};

// The steps form one sequence on a single file, and each relies on the position the previous one
// left. Inserting or moving a step means working out the positions after it again.
TEST_P(ReadRulesTest, ReadSeekAndRewindStayWithinTheFile) {
    FileSystemPtr fs;
    FilePtr f = TenByteFile(&fs);
    ASSERT_TRUE(f);
    char buf[32];
    // The buffer is cleared first so that bytes left by an earlier step can't pass for a fresh
    // read. The count must not exceed the 32 bytes of buf.
    auto readIs = [&](int count, const char* want) {
        memset(buf, 0, sizeof buf);
        return f->Read(buf, count) && std::string(buf, static_cast<size_t>(count)) == want;
    };
    // Expects a short count where the file ends: from position 8, asking for 5 bytes gives 2,
    // "89". The count is compared before the string is built, so an answer of -1 never becomes a
    // huge size.
    auto partIs = [&](int count, const char* want) {
        memset(buf, 0, sizeof buf);
        const int n = f->ReadPart(buf, count);
        return n == static_cast<int>(strlen(want)) && std::string(buf, static_cast<size_t>(n)) == want;
    };
    // Successful steps move the position 0, 4, 10, 0, 8, 10, 7, 5, 10 and back to 0; a refused
    // step must leave it alone. At 4, for example, a read of 7 would need 11 bytes, fails and
    // stays at 4. Seek origins are 0 for the start, 1 for the position and 2 for the end. The huge
    // seeks start at 10, where adding 0x7FFFFFFF would overflow a signed 32-bit sum. The smallest
    // int is written as -0x7FFFFFFF - 1 because 0x80000000 is not an int literal.
    const std::vector<ReadStep> steps = {
        {"read before open fails", [&](IFile* x) { return !x->Read(buf, 1); }},
        {"part before open fails", [&](IFile* x) { return x->ReadPart(buf, 1) == -1; }},
        {"seek before open fails", [&](IFile* x) { return !x->Seek(0, 0); }},
        {"write mode is refused", [&](IFile* x) { return !x->Open("wb") && !x->Open("r+b") && !x->IsOpen(); }},
        {"opens", [&](IFile* x) { return x->Open("rb") && x->IsOpen() && x->GetPosition() == 0; }},
        {"size", [&](IFile* x) { return x->GetSize() == 10; }},
        {"read 0 reads nothing", [&](IFile* x) { return x->Read(buf, 0) && x->GetPosition() == 0; }},
        {"negative count fails", [&](IFile* x) { return !x->Read(buf, -1) && x->ReadPart(buf, -1) == -1; }},
        {"null buffer fails", [&](IFile* x) { return !x->Read(nullptr, 1) && x->ReadPart(nullptr, 1) == -1; }},
        {"read 4", [&](IFile*) { return readIs(4, "0123"); }},
        {"position 4", [&](IFile* x) { return x->GetPosition() == 4; }},
        {"read past the end fails", [&](IFile* x) { return !x->Read(buf, 7) && x->GetPosition() == 4; }},
        {"read up to the end", [&](IFile*) { return readIs(6, "456789"); }},
        {"read at the end fails", [&](IFile* x) { return !x->Read(buf, 1) && x->GetPosition() == 10; }},
        {"part at the end answers 0", [&](IFile* x) { return x->ReadPart(buf, 5) == 0; }},
        {"rewind", [&](IFile* x) {
             x->Rewind();
             return x->GetPosition() == 0;
         }},
        {"seek from the start", [&](IFile* x) { return x->Seek(8, 0) && x->GetPosition() == 8; }},
        {"part stops at the end", [&](IFile*) { return partIs(5, "89"); }},
        {"seek from the end", [&](IFile* x) { return x->Seek(-3, 2) && x->GetPosition() == 7; }},
        {"seek from the position", [&](IFile* x) { return x->Seek(-2, 1) && x->GetPosition() == 5; }},
        {"seek to the end", [&](IFile* x) { return x->Seek(10, 0) && x->GetPosition() == 10; }},
        {"seek past the end fails", [&](IFile* x) { return !x->Seek(11, 0) && !x->Seek(1, 2) && x->GetPosition() == 10; }},
        {"seek before the start fails", [&](IFile* x) { return !x->Seek(-1, 0) && !x->Seek(-11, 2) && x->GetPosition() == 10; }},
        {"huge seeks fail", [&](IFile* x) { return !x->Seek(0x7FFFFFFF, 1) && !x->Seek(-0x7FFFFFFF - 1, 1); }},
        {"unknown origin fails", [&](IFile* x) { return !x->Seek(0, 3) && !x->Seek(0, -1); }},
        {"open again rewinds", [&](IFile* x) { return x->Open("rb") && x->GetPosition() == 0 && readIs(2, "01"); }},
        {"close", [&](IFile* x) {
             x->Close();
             return !x->IsOpen() && !x->Read(buf, 1) && x->GetPosition() == -1;
         }},
        {"reopen after close", [&](IFile* x) { return x->Open("rb") && readIs(10, "0123456789"); }},
    };
    // EXPECT lets the remaining steps run after a failure. As they share one position, the first
    // failure reported is the one to look at; later ones may only follow from it.
    for (const ReadStep& s : steps) EXPECT_TRUE(s.act(f.get())) << s.what;
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadRulesTest, ::testing::Values(FILE_SYSTEM_PACK, FILE_SYSTEM_LOCAL, FILE_SYSTEM_FOLDER),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest needs a distinct name for each parameter. Anything that
                             // is neither pack nor local becomes "Folder", so a further mode in
                             // the list needs its own branch here.
                             return info.param == FILE_SYSTEM_PACK ? std::string("Pack")
                                    : info.param == FILE_SYSTEM_LOCAL ? std::string("Local")
                                                                      : std::string("Folder");
                         });

// ---- folder mode ----------------------------------------------------------------------------

class FolderModeTest : public PackStoreFixture {
protected:
    // The base set-up comes first because it lifts the switches and starts the capture. Res is
    // made before Res\Pics, since CreateDirectoryA creates only the last level of a path. The
    // mixed case of the names lets the tests ask for other spellings.
    void SetUp() override {
        PackStoreFixture::SetUp();
        CreateDirectoryA("Res", nullptr);
        CreateDirectoryA("Res\\Pics", nullptr);
        ASSERT_TRUE(testsupport::WriteFileBytes("Res\\Pics\\Tree.sfp", "tree"));
        ASSERT_TRUE(testsupport::WriteFileBytes("Res\\top.txt", "top"));
    }
};

// Both folder modes must behave alike when there is no download component, so the whole body runs
// once for each.
TEST_F(FolderModeTest, FindsFilesThroughThePlatformWithoutRegardToCase) {
    for (int mode : {FILE_SYSTEM_LOCAL, FILE_SYSTEM_FOLDER}) {
        FileSystemPtr fs = Create("res\\", mode);
        ASSERT_TRUE(fs) << mode;
        EXPECT_EQ(fs->GetMode(), mode);
        EXPECT_EQ(fs->GetFileCount(), -1);
        EXPECT_EQ(fs->GetFileName(0), nullptr);
        FilePtr tree(fs->GetFile("PICS/tree.SFP"));
        ASSERT_TRUE(tree);
        // A loose file keeps the spelling it was asked for, with "/" turned into "\", and not the
        // Tree.sfp on the disk. A pack entry does the opposite and gives its stored name.
        EXPECT_STREQ(tree->GetName(), "PICS\\tree.SFP");
        EXPECT_TRUE(tree->IsKnown());
        EXPECT_EQ(tree->GetIndex(), -1);
        EXPECT_EQ(tree->GetSize(), -1) << "a loose file's size is known once it is open";
        std::string data;
        ASSERT_TRUE(ReadAll(tree.get(), &data));
        EXPECT_EQ(data, "tree");
        EXPECT_TRUE(fs->HasFile("top.txt"));
        EXPECT_EQ(fs->GetFile("missing.txt"), nullptr);
        EXPECT_EQ(fs->GetFile("Pics"), nullptr) << "a folder is not a file";
        EXPECT_EQ(fs->GetFile("..\\Res\\top.txt"), nullptr);
    }
}

// The file system is rooted in Res\Pics, yet the file lies one level above it. An absolute name is
// neither joined to the root nor limited to it.
TEST_F(FolderModeTest, TakesAnAbsoluteNameAsItStands) {
    FileSystemPtr fs = Create("Res\\Pics", FILE_SYSTEM_FOLDER);
    ASSERT_TRUE(fs);
    const std::string full = m_scratch.Path() + "\\res\\top.txt";
    FilePtr top(fs->GetFile(full.c_str()));
    ASSERT_TRUE(top);
    std::string data;
    ASSERT_TRUE(ReadAll(top.get(), &data));
    EXPECT_EQ(data, "top");
}

TEST_F(FolderModeTest, AMissingFolderIsAnEmptyOne) {
    FileSystemPtr fs = Create("NoSuchFolder", FILE_SYSTEM_LOCAL);
    ASSERT_TRUE(fs);
    // Creation succeeds without the folder and lookups find nothing. The same object finds the
    // file further down once the folder exists, so an earlier miss must not be remembered.
    EXPECT_EQ(fs->GetFile("a.txt"), nullptr);
    CreateDirectoryA("nosuchfolder", nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes("nosuchfolder\\a.txt", "made later"));
    FilePtr a(fs->GetFile("A.txt"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(Create("Res\\top.txt", FILE_SYSTEM_FOLDER)) << "a file is not a folder";
    // Searched for anywhere in the text, because the capture has been running since SetUp and may
    // hold earlier lines.
    EXPECT_NE(DebugText().find("PackStore: [Res\\top.txt] is a file, not a folder\r\n"), std::string::npos)
        << DebugText();
}

// The micro client's files: listed by the download component before they are on the disk;
// such a file is known, has its index, and opens once it has arrived.
TEST_F(FolderModeTest, HandsOutListedFilesThatOpenOnceTheyArrive) {
    // Declared ahead of the file systems and files that use it, so that it is destroyed after
    // them.
    CListingDownload download;
    // The listed ending includes the folder while GetFile is given only "MAP.fsp". A match
    // therefore shows that the component is asked about the joined path and not the bare name.
    download.List("later\\map.fsp", 42);
    download.List("res\\top.txt", 7);
    FileSystemPtr fs = Create("Later", FILE_SYSTEM_FOLDER, nullptr, &download);
    ASSERT_TRUE(fs) << "the folder itself may still be on its way";
    FilePtr map(fs->GetFile("MAP.fsp"));
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->IsKnown());
    EXPECT_EQ(map->GetIndex(), 42);
    // Being listed makes the file known, but its bytes are not on the disk yet, so opening fails.
    // The same object must open later, which means a failed open may not be final.
    EXPECT_FALSE(map->Open("rb"));
    EXPECT_EQ(fs->GetFile("other.fsp"), nullptr) << "neither listed nor present";

    CreateDirectoryA("later", nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes("later\\map.fsp", "arrived"));
    std::string data;
    ASSERT_TRUE(ReadAll(map.get(), &data));
    EXPECT_EQ(data, "arrived");

    // This file is both on the disk and listed, and the index still has to come from the list:
    // being present does not skip the question.
    FileSystemPtr res = Create("Res", FILE_SYSTEM_LOCAL, nullptr, &download);
    ASSERT_TRUE(res);
    FilePtr top(res->GetFile("top.txt"));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetIndex(), 7) << "mode 0 with a download component asks it too";
}

// ---- lifetimes ------------------------------------------------------------------------------

TEST_F(PackStoreFixture, FilesOutliveTheirFileSystem) {
    const std::string path = WritePack("life.fsp", BaseFiles());
    CreateDirectoryA("dir", nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes("dir\\x.txt", "loose"));
    for (int mode : {FILE_SYSTEM_PACK, FILE_SYSTEM_FOLDER}) {
        FileSystemPtr fs = Create(mode == FILE_SYSTEM_PACK ? path : "dir", mode);
        ASSERT_TRUE(fs);
        const char* name = mode == FILE_SYSTEM_PACK ? "sub\\b.bin" : "x.txt";
        // One file is opened before the file system goes and one is not. The second shows that a
        // file can still be opened on its own afterwards, without going back to the file system.
        FilePtr opened(fs->GetFile(name));
        FilePtr notYetOpened(fs->GetFile(name));
        ASSERT_TRUE(opened && notYetOpened);
        ASSERT_TRUE(opened->Open("rb"));
        fs.reset();
        // The files don't keep the file system object alive; in pack mode they hold only the pack.
        EXPECT_EQ(Live().fileSystems, 0);
        EXPECT_EQ(Live().packs, mode == FILE_SYSTEM_PACK ? 1 : 0) << "the files hold the pack";
        std::string a, b;
        ASSERT_TRUE(ReadAll(opened.get(), &a));
        ASSERT_TRUE(ReadAll(notYetOpened.get(), &b));
        EXPECT_EQ(a, mode == FILE_SYSTEM_PACK ? kB : "loose");
        EXPECT_EQ(a, b);
        opened.reset();
        // One of the two files is gone and the pack must stay for the other. In folder mode there
        // is no pack, so the count is 0 throughout.
        EXPECT_EQ(Live().packs, mode == FILE_SYSTEM_PACK ? 1 : 0);
        notYetOpened.reset();
        EXPECT_EQ(Live().packs, 0) << "the last file lets the pack go";
        EXPECT_EQ(Live().files, 0);
    }
}

// ---- refused packs --------------------------------------------------------------------------

struct Malformed {
    const char* name;
    // Edits a copy of a sound pack in place and may also change its length.
    std::function<void(std::string*)> change;
    // Set where the change lies inside an entry or a name. The checksum is then worked out again,
    // so the check under test is reached instead of a checksum mismatch. The checksum case itself
    // has to leave it false.
    bool fixChecksum;
    const char* reason;  // a part of the refusal line
};

// Read from the bytes at hand and not kept as a constant, so the helpers below follow the layout
// the writer produced. They need a header whose directory offset is still intact.
size_t DirOffset(const std::string& p) { return packwriter::GetU32(p, packformat::kHdrDirOffset); }
size_t DirSize(const std::string& p) { return packwriter::GetU32(p, packformat::kHdrDirSize); }
// Entries are fixed-size records from the start of the directory, so entry 1 begins one record
// size after the directory offset. The index is not checked.
size_t Entry(const std::string& p, int i) { return DirOffset(p) + static_cast<size_t>(i) * packformat::kEntrySize; }
void SetEntry32(std::string* p, int i, uint32_t field, uint32_t v) { packwriter::SetU32(p, Entry(*p, i) + field, v); }
void SetEntry16(std::string* p, int i, uint32_t field, uint16_t v) { packwriter::SetU16(p, Entry(*p, i) + field, v); }
// Overwrites the stored name of entry i (same length).
void SetName(std::string* p, int i, const std::string& name) {
    // Stored name offsets count from the start of the directory, not of the file, so the directory
    // offset is added to reach the bytes.
    const size_t at = DirOffset(*p) + packwriter::GetU32(*p, Entry(*p, i) + packformat::kEntNameOffset);
    // Only the bytes change; the length field stays. For entry 1 the new name should have the nine
    // characters of Sub\B.bin, as "..\b.binx" has, or the caller must set the length too.
    p->replace(at, name.size(), name);
}

// Each case breaks one rule and names part of the expected refusal. The directory ends where the
// file ends, so one byte more in its size, or ten bytes cut off the end, already puts it outside.
// The entry count case asks for one record more than fits: for a directory of 100 bytes, 100 / 24
// + 1 gives 5 records, which need 120.
const std::vector<Malformed>& MalformedCases() {
    using namespace packformat;
    static const std::vector<Malformed> cases = {
        {"empty file", [](std::string* p) { p->clear(); }, false, "is shorter than the 32-byte header"},
        {"truncated header", [](std::string* p) { p->resize(20); }, false, "(20 bytes) is shorter than"},
        {"bad magic", [](std::string* p) { (*p)[0] = 'X'; }, false, "not a pack file"},
        {"other version", [](std::string* p) { packwriter::SetU16(p, kHdrVersion, 2); }, false,
         "unsupported pack version 2"},
        {"other header size", [](std::string* p) { packwriter::SetU16(p, kHdrHeaderSize, 40); }, false,
         "header size 40 is not 32"},
        {"unknown flags", [](std::string* p) { packwriter::SetU32(p, kHdrFlags, 4); }, false, "unknown flags 0x4"},
        {"directory past the end",
         [](std::string* p) { packwriter::SetU32(p, kHdrDirOffset, static_cast<uint32_t>(p->size())); }, false,
         "lies outside the file"},
        {"directory offset and size overflow",
         [](std::string* p) {
             // A 32-bit sum would come to 80, which lies inside this file, and the directory would
             // pass. The case holds only if offset and size are added in a wider type or compared
             // without adding.
             packwriter::SetU32(p, kHdrDirOffset, 0xFFFFFFF0u);
             packwriter::SetU32(p, kHdrDirSize, 0x60);  // the sum wraps to 80 in 32 bits
         },
         false, "directory (offset 4294967280, size 96) lies outside the file"},
        {"directory inside the header", [](std::string* p) { packwriter::SetU32(p, kHdrDirOffset, 8); }, false,
         "lies outside the file"},
        {"directory longer than the file",
         [](std::string* p) { packwriter::SetU32(p, kHdrDirSize, static_cast<uint32_t>(DirSize(*p) + 1)); }, false,
         "lies outside the file"},
        {"truncated directory", [](std::string* p) { p->resize(p->size() - 10); }, false, "lies outside the file"},
        {"huge directory size", [](std::string* p) { packwriter::SetU32(p, kHdrDirSize, 0xFFFFFFFFu); }, false,
         "directory size 4294967295 exceeds the limit"},
        {"huge entry count", [](std::string* p) { packwriter::SetU32(p, kHdrEntryCount, 0xFFFFFFFFu); }, false,
         "entry count 4294967295 exceeds the limit of 1048576"},
        {"more entries than the directory holds",
         [](std::string* p) { packwriter::SetU32(p, kHdrEntryCount, static_cast<uint32_t>(DirSize(*p) / 24 + 1)); },
         false, "is too small for"},
        {"directory checksum", [](std::string* p) { (*p)[p->size() - 1] ^= 1; }, false, "checksum does not match"},
        {"entry data past the end",
         [](std::string* p) { SetEntry32(p, 1, kEntDataSize, static_cast<uint32_t>(p->size())); }, true,
         "entry 1 (Sub\\B.bin): data (offset 37, size"},
        {"entry data offset and size overflow",
         [](std::string* p) {
             // The same trap for an entry: a wrapped end of 64 falls within the file, so the range
             // check has to see the true end beyond 4 GB.
             SetEntry32(p, 1, kEntDataOffset, 0xFFFFFF00u);
             SetEntry32(p, 1, kEntDataSize, 0x140);  // the sum wraps to 64 in 32 bits
         },
         true, "data (offset 4294967040, size 320) lies outside the file"},
        {"entry data inside the header", [](std::string* p) { SetEntry32(p, 0, kEntDataOffset, 4); }, true,
         "entry 0 (a.txt): data (offset 4"},
        {"name past the directory",
         [](std::string* p) { SetEntry32(p, 0, kEntNameOffset, static_cast<uint32_t>(DirSize(*p) - 2)); }, true,
         "entry 0: name (offset"},
        {"name offset overflow", [](std::string* p) { SetEntry32(p, 0, kEntNameOffset, 0xFFFFFFFFu); }, true,
         "entry 0: name (offset 4294967295"},
        {"name inside the entry table", [](std::string* p) { SetEntry32(p, 0, kEntNameOffset, 0); }, true,
         "entry 0: name (offset 0"},
        {"empty name", [](std::string* p) { SetEntry16(p, 0, kEntNameLength, 0); }, true,
         "entry 0: name length 0 is outside 1..259"},
        {"overlong name", [](std::string* p) { SetEntry16(p, 0, kEntNameLength, 300); }, true,
         "entry 0: name length 300"},
        {"name climbing out", [](std::string* p) { SetName(p, 1, "..\\b.binx"); }, true, "entry 1: invalid name"},
        {"name not in its clean form", [](std::string* p) { SetName(p, 1, "Sub/B.bin"); }, true,
         "entry 1: invalid name \"Sub/B.bin\""},
        {"name with a control character", [](std::string* p) { SetName(p, 0, "a\x01txt"); }, true,
         "entry 0: invalid name"},
        {"names alike without regard to case",
         [](std::string* p) {
             SetName(p, 1, "A.TXT");
             // Overwriting the first five of nine bytes leaves "A.TXT.bin". The shorter length
             // cuts it to "A.TXT", which differs from entry 0 only in case.
             SetEntry16(p, 1, kEntNameLength, 5);
         },
         true, "entry 1 (A.TXT): the name is already taken"},
        {"extra data past the directory",
         [](std::string* p) { SetEntry32(p, 1, kEntExtraOffset, static_cast<uint32_t>(DirSize(*p) - 2)); }, true,
         "entry 1 (Sub\\B.bin): extra data (offset"},
        {"extra data overflow", [](std::string* p) { SetEntry32(p, 1, kEntExtraOffset, 0xFFFFFFFEu); }, true,
         "extra data (offset 4294967294, length 4)"},
        {"extra data too long", [](std::string* p) { SetEntry16(p, 1, kEntExtraLength, 5000); }, true,
         "extra data of 5000 bytes exceeds the limit of 4096"},
    };
    return cases;
}

class MalformedPackTest : public PackStoreFixture {};

// Takes one good pack, applies each change to a fresh copy and expects the module and the writer's
// own reader to refuse it with the same reason. A new validation rule therefore has to be added to
// both readers with matching words.
TEST_F(MalformedPackTest, IsRefusedWithItsReason) {
    packwriter::CPackWriter writer;
    for (const PackFile& f : BaseFiles()) ASSERT_TRUE(writer.Add(f.name, f.data, f.extra));
    std::string good;
    ASSERT_TRUE(writer.Build(&good));
    int n = 0;
    for (const Malformed& c : MalformedCases()) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.change(&bytes);
        if (c.fixChecksum) {
            ASSERT_TRUE(packwriter::FixChecksum(&bytes));
        }
        // A new file name for each case keeps one case's bytes apart from the next and shows in
        // the expected refusal line.
        const std::string path = "bad" + std::to_string(n++) + ".fsp";
        ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
        // Cleared just before the call so that the prefix check below sees only what this creation
        // wrote.
        PlatDebugCaptureClear();
        EXPECT_FALSE(Create(path, FILE_SYSTEM_PACK));
        const std::string text = DebugText();
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // refusal must be the first thing written.
        EXPECT_EQ(text.rfind("PackStore: refused pack file [" + path + "]: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        // The size is checked first because substr with a start beyond the end of a shorter text
        // would throw.
        EXPECT_EQ(text.size() >= 2 ? text.substr(text.size() - 2) : "", "\r\n");
        EXPECT_EQ(Live().packs, 0) << "the pack file is closed again";

        std::vector<PackFile> listed;
        std::string error;
        EXPECT_FALSE(packwriter::ReadPack(bytes, &listed, &error)) << "the writer's reader agrees";
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The base itself is sound.
    ASSERT_TRUE(testsupport::WriteFileBytes("good.fsp", good));
    // The control for the loop above: the unchanged bytes load, so the refusals come from the
    // changes and not from the base.
    EXPECT_TRUE(Create("good.fsp", FILE_SYSTEM_PACK));
}

TEST_F(MalformedPackTest, TellsTheTraceObjectWhenThereIsOne) {
    // The text is 33 bytes, one more than the header, so it passes the length check and is refused
    // for its first bytes. A shorter text would give another reason.
    ASSERT_TRUE(testsupport::WriteFileBytes("junk.fsp", "not a pack at all, just some text"));
    // Can live on the stack because its Release does nothing.
    CRecordingTrace trace;
    EXPECT_FALSE(Create("junk.fsp", FILE_SYSTEM_PACK, &trace));
    const auto lines = trace.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The trace line carries no line end, whereas the same refusal sent to the debugger output
    // ends in "\r\n".
    EXPECT_EQ(lines[0].text, "PackStore: refused pack file [junk.fsp]: not a pack file (no \"FSPK\" at the start)");
    EXPECT_EQ(lines[0].colour, 0xFF0000u);
    EXPECT_EQ(DebugText(), "") << "the trace object took the line";
}

// Calls the export directly, as the Create helper always passes the right version and a real path
// and out-pointer.
TEST_F(PackStoreFixture, RefusesBadCalls) {
    const std::string path = WritePack("calls.fsp", BaseFiles());
    struct Case {
        const char* what;
        int version;
        const char* path;
        int mode;
        // Only the start of the line is compared, so text after it may vary.
        const char* line;
    } cases[] = {
        {"other version", 2, "calls.fsp", FILE_SYSTEM_PACK, "PackStore: CreateFileSystem: unsupported version 2"},
        {"no path", 1, nullptr, FILE_SYSTEM_PACK, "PackStore: CreateFileSystem: no path given"},
        {"empty path", 1, "", FILE_SYSTEM_PACK, "PackStore: CreateFileSystem: no path given"},
        {"unknown mode", 1, "calls.fsp", 3, "PackStore: CreateFileSystem [calls.fsp]: unknown mode 3"},
        {"missing pack", 1, "nothing.fsp", FILE_SYSTEM_PACK, "PackStore: can not open pack file [nothing.fsp] (error 2)"},
        {"a folder as a pack", 1, ".", FILE_SYSTEM_PACK, "PackStore: can not open pack file [.]"},
    };
    for (const Case& c : cases) {
        PlatDebugCaptureClear();
        // A value that is not null goes in, so the null found afterwards shows that a failed call
        // cleared the pointer itself.
        IFileSystem* fs = reinterpret_cast<IFileSystem*>(1);
        EXPECT_EQ(Api().create(c.version, c.path, c.mode, nullptr, &fs, nullptr), 0) << c.what;
        EXPECT_EQ(fs, nullptr) << c.what;
        EXPECT_EQ(DebugText().rfind(c.line, 0), 0u) << c.what << ": " << DebugText();
    }
    // Everything else in this call is valid, so the missing out-pointer alone has to make it fail,
    // without being written through.
    EXPECT_EQ(Api().create(1, path.c_str(), FILE_SYSTEM_PACK, nullptr, nullptr, nullptr), 0) << "no out-pointer";
}

// ---- test controls --------------------------------------------------------------------------

class ControlsTest : public PackStoreFixture {
protected:
    // Both packs hold an entry 12.sfp, so a switch can be aimed at one of them by pack name or at
    // both by the bare name. The res folder must exist before the packs are written into it.
    void SetUp() override {
        PackStoreFixture::SetUp();
        CreateDirectoryA("res", nullptr);
        WritePack("res\\bmp.fsp", {{"12.sfp", "twelve", ""}, {"13.sfp", "thirteen", ""}});
        WritePack("res\\ani.fsp", {{"12.sfp", "ani twelve", ""}});
        bmp = Create("res\\bmp.fsp", FILE_SYSTEM_PACK);
        ani = Create("res\\ani.fsp", FILE_SYSTEM_PACK);
        ASSERT_TRUE(bmp && ani);
    }
    // The two file systems are released before the base tear-down counts live objects. Left to the
    // members' destructors they would still be alive at that moment and every test would fail.
    void TearDown() override {
        bmp.reset();
        ani.reset();
        PackStoreFixture::TearDown();
    }
    FileSystemPtr bmp, ani;
};

TEST_F(ControlsTest, MakesNamedFilesMissing) {
    // A switch name is matched against the end of pack path and entry name together, without
    // regard to case or the kind of separator. "BMP.fsp/12.SFP" therefore reaches res\bmp.fsp and
    // leaves ani.fsp alone.
    Api().setMissing("BMP.fsp/12.SFP", PACKSTORE_ABSENT);
    EXPECT_EQ(bmp->GetFile("12.sfp"), nullptr);
    EXPECT_FALSE(bmp->HasFile("12.sfp"));
    FilePtr other(ani->GetFile("12.sfp"));
    EXPECT_TRUE(other) << "only the one in bmp.fsp";
    FilePtr thirteen(bmp->GetFile("13.sfp"));
    EXPECT_TRUE(thirteen);

    Api().setMissing("12.sfp", PACKSTORE_UNOPENABLE);
    // The other kind of missing: the file is handed out and counts as known, and only Open fails,
    // as with a listed file that has not arrived.
    FilePtr unopenable(ani->GetFile("12.sfp"));
    ASSERT_TRUE(unopenable);
    EXPECT_TRUE(unopenable->IsKnown());
    EXPECT_FALSE(unopenable->Open("rb"));

    Api().setMissing("12.sfp", PACKSTORE_PRESENT);
    // The file was obtained while the switch was on and opens now that it is off, so the switch is
    // looked up at each Open and not stored in the file.
    EXPECT_TRUE(unopenable->Open("rb"));
    EXPECT_EQ(bmp->GetFile("12.sfp"), nullptr) << "the bmp.fsp switch is its own";
    Api().setMissing("BMP.fsp/12.SFP", PACKSTORE_PRESENT);
    FilePtr back(bmp->GetFile("12.sfp"));
    EXPECT_TRUE(back);

    // Null is the widest name, and it hides the entry in ani.fsp although the switch for its own
    // name has just been lifted.
    Api().setMissing(nullptr, PACKSTORE_ABSENT);
    EXPECT_EQ(ani->GetFile("12.sfp"), nullptr) << "null names every file";
    Api().reset();
    FilePtr afterReset(ani->GetFile("12.sfp"));
    EXPECT_TRUE(afterReset);
}

TEST_F(ControlsTest, MakesReadsFailAfterSomeReads) {
    FilePtr f(bmp->GetFile("13.sfp"));
    ASSERT_TRUE(f && f->Open("rb"));
    // Set after the file was opened, so it has to act on files already open. Two reads succeed,
    // with Read and ReadPart drawing on the same allowance, and the third fails.
    Api().failReads("13.sfp", 2);
    char buf[8];
    EXPECT_TRUE(f->Read(buf, 1));
    EXPECT_EQ(f->ReadPart(buf, 1), 1);
    EXPECT_FALSE(f->Read(buf, 1));
    EXPECT_EQ(f->ReadPart(buf, 1), -1);
    EXPECT_EQ(f->GetPosition(), 2) << "a failed read moves nothing";
    EXPECT_TRUE(f->Read(buf, 0)) << "an empty read reads nothing and does not fail";
    FilePtr g(bmp->GetFile("12.sfp"));
    ASSERT_TRUE(g && g->Open("rb"));
    EXPECT_TRUE(g->Read(buf, 6)) << "other files read";
    Api().failReads("13.sfp", -1);
    // Lifting the switch with -1 lets the same open file go on from position 2, so the next 6
    // bytes of "thirteen" are "irteen".
    EXPECT_TRUE(f->Read(buf, 6));
    EXPECT_EQ(std::string(buf, 6), "irteen");
}

TEST_F(ControlsTest, CountsOpens) {
    // The total over all files is compared as a difference, so the test does not depend on what it
    // held before.
    const int before = Api().openCount(nullptr);
    // -1 means that no counter was started for the name, as opposed to 0 for a counter that has
    // seen no opens.
    EXPECT_EQ(Api().openCount("12.sfp"), -1) << "nothing counts it yet";
    Api().countOpens("12.sfp");
    Api().countOpens("bmp.fsp\\13.sfp");
    FilePtr a(bmp->GetFile("12.sfp"));
    FilePtr b(ani->GetFile("12.SFP"));
    FilePtr c(bmp->GetFile("13.sfp"));
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->Open("rb"));
    // Opening a file that is already open rewinds it and counts as another open.
    EXPECT_TRUE(a->Open("rb"));
    EXPECT_TRUE(b->Open("rb"));
    EXPECT_TRUE(c->Open("rb"));
    EXPECT_FALSE(c->Open("w"));
    // Two opens of a and one of b: the bare name gathers the opens from both packs. The 13.sfp
    // counter sees only c, and together they make the 4 added to the total.
    EXPECT_EQ(Api().openCount("12.sfp"), 3);
    EXPECT_EQ(Api().openCount("BMP.FSP/13.sfp"), 1);
    EXPECT_EQ(Api().openCount(nullptr), before + 4);
    Api().setMissing("13.sfp", PACKSTORE_UNOPENABLE);
    EXPECT_FALSE(c->Open("rb"));
    EXPECT_EQ(Api().openCount("bmp.fsp\\13.sfp"), 1) << "failed opens do not count";
    // Starting a counter again for the same name sets it back to 0.
    Api().countOpens("12.sfp");
    EXPECT_EQ(Api().openCount("12.sfp"), 0);
}

TEST_F(ControlsTest, MakesCreationFail) {
    Api().setFailCreate(1);
    EXPECT_FALSE(Create("res\\bmp.fsp", FILE_SYSTEM_PACK));
    EXPECT_NE(DebugText().find("refused by the test switch"), std::string::npos);
    Api().setFailCreate(0);
    EXPECT_TRUE(Create("res\\bmp.fsp", FILE_SYSTEM_PACK));
}

// The host's binder is tested through the stand-in hub's modes: fail, raise, partial.
TEST_F(ControlsTest, FollowsTheStandInHubModes) {
    // The hub is reset here and again at the end, so that a mode set in this test does not stay on
    // for others.
    StandInReset();
    // SetUp has already created two file systems, so calls are counted from this point on.
    const int before = StandInCallCount("PackStore", "CreateFileSystem");
    StandInSetMode("PackStore", STANDIN_FAIL);
    EXPECT_FALSE(Create("res\\bmp.fsp", FILE_SYSTEM_PACK));
    StandInSetMode("PackStore", STANDIN_PARTIAL);
    IFileSystem* fs = reinterpret_cast<IFileSystem*>(1);
    // Called directly because this mode answers success together with a null pointer, a pair that
    // the Create helper reports as a failure.
    EXPECT_EQ(Api().create(1, "res\\bmp.fsp", FILE_SYSTEM_PACK, nullptr, &fs, nullptr), 1);
    EXPECT_EQ(fs, nullptr);
    StandInSetMode("PackStore", STANDIN_THROW);
    bool raised = false;
    // Caught as anything, since the test asks only that the call raises, not what type it raises.
    try {
        Api().create(1, "res\\bmp.fsp", FILE_SYSTEM_PACK, nullptr, &fs, nullptr);
    } catch (...) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    StandInSetMode("PackStore", STANDIN_OK);
    // The failing, partial and raising calls are all counted although none of them yields a file
    // system.
    EXPECT_EQ(StandInCallCount("PackStore", "CreateFileSystem"), before + 3);
    EXPECT_EQ(Live().fileSystems, 2) << "only the fixture's two";
    StandInReset();
}

}  // namespace
