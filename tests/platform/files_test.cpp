// Files and folders: creation dispositions and their error codes, reading and writing
// through handles, file pointers, attributes, share modes, folder functions, copies and
// moves, and Windows-form paths (separators, ".", "..", case).
#include "win32.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// Runs the Win32 file calls on real files, with a ScratchDir per test as the current folder, so
// that plain relative names land there. Open fixes the arguments that do not vary, leaving access,
// share mode and disposition to the test. Handle owns the result and closes it at the end of its
// scope; many tests use inner blocks for this, because an open handle's share mode would disturb
// the next step. After a refused call the tests read the last error at once, and often use
// Contents to show that the file was left as it was.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE v) : h(v) {}
    ~Handle() {
        // CreateFileA reports failure as INVALID_HANDLE_VALUE rather than null, so both values are
        // kept away from CloseHandle.
        if (h != INVALID_HANDLE_VALUE && h) CloseHandle(h);
    }
    // A copy would close the same handle a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

HANDLE Open(const char* name, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A failed read is recorded as a non-fatal failure and the string is still returned, so the
// caller's comparison runs as well.
std::string Contents(const char* name) {
    std::string s;
    EXPECT_TRUE(ReadFileBytes(name, &s)) << name;
    return s;
}

TEST(FileCreation, DispositionsFollowTheirRules) {
    ScratchDir dir("create_disp");
    struct Case {
        DWORD disposition;
        bool existing;
        bool opens;
        DWORD error;          // GetLastError after the call (checked where Windows defines it)
        bool checkError;
        const char* after;    // the file's contents afterwards (null: no file)
    };
    // Each row is one disposition on a present or absent file. For OPEN_ALWAYS on an existing
    // file, "abc" is written first, the open succeeds and yet sets ERROR_ALREADY_EXISTS, and "abc"
    // is still there afterwards; CREATE_ALWAYS sets the same code but leaves the file empty.
    const Case cases[] = {
        {CREATE_NEW, false, true, 0, false, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, true, "abc"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, true, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, true, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, true, nullptr},
        {OPEN_EXISTING, true, true, 0, false, "abc"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, true, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, true, "abc"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, true, nullptr},
        {TRUNCATE_EXISTING, true, true, 0, false, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name per row (f0.bin, f1.bin and so on) keeps a file left by one row from counting
        // as existing in the next.
        std::string name = "f" + std::to_string(n++) + ".bin";
        if (c.existing) {
            ASSERT_TRUE(WriteFileBytes(name, "abc"));
        }
        // No row expects 12345, so the ERROR_SUCCESS rows pass only if the successful open itself
        // resets the last error.
        SetLastError(12345);
        Handle h(Open(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
        // Saved at once, because building the trace text and the checks below may make calls that
        // change it.
        DWORD err = GetLastError();
        SCOPED_TRACE("disposition " + std::to_string(c.disposition) + (c.existing ? " on a file" : " on nothing"));
        EXPECT_EQ(c.opens, h.ok());
        if (c.checkError) {
            EXPECT_EQ(c.error, err);
        }
        if (h.ok()) {
            // The handle shares nothing, so it must be closed before the file is read by name.
            // Resetting the member stops the destructor from closing it again.
            CloseHandle(h.h);
            h.h = INVALID_HANDLE_VALUE;
        }
        if (c.after) {
            EXPECT_EQ(c.after, Contents(name.c_str()));
        } else {
            // A refused open must not leave a new file behind.
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(name.c_str()));
        }
    }
}

TEST(FileCreation, MissingFolderAndBadArguments) {
    ScratchDir dir("create_bad");
    for (DWORD disp : {static_cast<DWORD>(OPEN_EXISTING), static_cast<DWORD>(CREATE_ALWAYS), static_cast<DWORD>(CREATE_NEW)}) {
        SetLastError(0);
        // The creating dispositions make files, not folders, so all three fail on the missing
        // folder with the path error instead of the file error.
        Handle h(Open("nofolder\\x.bin", GENERIC_WRITE, 0, disp));
        EXPECT_FALSE(h.ok());
        EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError()) << disp;
    }
    // A folder cannot be opened as a file.
    ASSERT_TRUE(CreateDirectoryA("sub", nullptr));
    Handle d(Open("sub", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    // The name exists, so the answer is a denial and not "not found".
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

TEST(FileHandle, ReadsWritesAndSeeks) {
    ScratchDir dir("rw");
    Handle h(Open("data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
    ASSERT_TRUE(h.ok());
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h.h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(11u, n);
    // Starts at a nonzero value to show that the call really writes the high half.
    DWORD high = 99;
    EXPECT_EQ(11u, GetFileSize(h.h, &high));
    EXPECT_EQ(0u, high);

    // The write left the pointer at 11; without going back the read would find nothing.
    EXPECT_EQ(0u, SetFilePointer(h.h, 0, nullptr, FILE_BEGIN));
    char buf[32] = {};
    ASSERT_TRUE(ReadFile(h.h, buf, 5, &n, nullptr));
    EXPECT_EQ(5u, n);
    EXPECT_EQ(std::string("hello"), std::string(buf, n));
    // Five bytes were read, so the pointer stands at 5 and one step further is 6.
    EXPECT_EQ(6u, SetFilePointer(h.h, 1, nullptr, FILE_CURRENT));
    // The end is 11, and 11 - 3 = 8, which leaves the bytes at 8, 9 and 10 for the next read.
    EXPECT_EQ(8u, SetFilePointer(h.h, -3, nullptr, FILE_END));
    // Asking for 32 bytes with three left is a success; only the count tells how much of the
    // buffer is new.
    ASSERT_TRUE(ReadFile(h.h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string("rld"), std::string(buf, n));
    // At the end: success with nothing read.
    n = 77;
    EXPECT_TRUE(ReadFile(h.h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(0u, n);

    // Before the start: refused, the pointer stays.
    SetLastError(0);
    // From 11 the target would be -89.
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h.h, -100, nullptr, FILE_CURRENT));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), GetLastError());
    // Moving by 0 from the current position is the way to ask where the pointer is.
    EXPECT_EQ(11u, SetFilePointer(h.h, 0, nullptr, FILE_CURRENT));

    // A 64-bit distance through the high part.
    LONG hi = 0;
    // With a high part given, the distance is the pair of both halves; the low half of the new
    // position is returned and the high half is written back to hi.
    EXPECT_EQ(4u, SetFilePointer(h.h, 4, &hi, FILE_BEGIN));
    EXPECT_EQ(0, hi);

    // Writing past the end extends the file with zeros.
    EXPECT_EQ(20u, SetFilePointer(h.h, 20, nullptr, FILE_BEGIN));
    // The byte lands at offset 20, making the size 21; offsets 11 to 19 are the gap.
    ASSERT_TRUE(WriteFile(h.h, "!", 1, &n, nullptr));
    EXPECT_EQ(21u, GetFileSize(h.h, nullptr));

    // SetEndOfFile cuts at the pointer.
    SetFilePointer(h.h, 5, nullptr, FILE_BEGIN);
    // Cuts 21 bytes down to 5, dropping the rest of the text, the gap and the "!".
    ASSERT_TRUE(SetEndOfFile(h.h));
    EXPECT_EQ(5u, GetFileSize(h.h, nullptr));
    EXPECT_TRUE(FlushFileBuffers(h.h));
    // Closed by hand because this handle shares nothing and the file is read by name next.
    CloseHandle(h.h);
    h.h = INVALID_HANDLE_VALUE;
    EXPECT_EQ("hello", Contents("data.bin"));
}

TEST(FileHandle, AccessIsCheckedAndClosedHandlesAreRefused) {
    ScratchDir dir("access");
    ASSERT_TRUE(WriteFileBytes("a.bin", "xyz"));
    char buf[4];
    // Nonzero so that the refused write below has to set the count to 0 itself.
    DWORD n = 5;
    {
        Handle r(Open("a.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(WriteFile(r.h, "q", 1, &n, nullptr));
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
        EXPECT_EQ(0u, n);
        // Moving the end of a file counts as writing, so a read handle may not do it.
        EXPECT_FALSE(SetEndOfFile(r.h));
    }
    {
        Handle w(Open("a.bin", GENERIC_WRITE, 0, OPEN_EXISTING));
        ASSERT_TRUE(w.ok());
        // Write access does not include reading: GENERIC_WRITE alone is not enough here.
        EXPECT_FALSE(ReadFile(w.h, buf, 3, &n, nullptr));
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    }
    // A plain HANDLE, since the test uses it after closing; a Handle object would close it once
    // more at the end.
    HANDLE h = Open("a.bin", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    ASSERT_TRUE(CloseHandle(h));
    // Nothing is opened between the close and this read, because a new handle could be given the
    // same value.
    EXPECT_FALSE(ReadFile(h, buf, 3, &n, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_EQ("xyz", Contents("a.bin"));
}

TEST(FileHandle, ShareModesAreEnforced) {
    ScratchDir dir("share");
    ASSERT_TRUE(WriteFileBytes("s.bin", "data"));
    {
        Handle first(Open("s.bin", GENERIC_READ, 0, OPEN_EXISTING));
        ASSERT_TRUE(first.ok());
        // Sharing must suit both sides: the second open allows reading and writing, but the first
        // one allowed nothing.
        Handle second(Open("s.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
        EXPECT_FALSE(second.ok());
        EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    }
    {
        Handle r1(Open("s.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        Handle r2(Open("s.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        EXPECT_TRUE(r1.ok());
        EXPECT_TRUE(r2.ok());
        // Both readers shared reading only: a writer is refused, and so is a deletion.
        Handle w(Open("s.bin", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
        EXPECT_FALSE(w.ok());
        EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
        // Deleting needs every open handle to have shared deletion, which neither reader did.
        EXPECT_FALSE(DeleteFileA("s.bin"));
        EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
        // The truncating open of a shared-read file is refused before it truncates.
        Handle t(Open("s.bin", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
        EXPECT_FALSE(t.ok());
    }
    // Unchanged contents prove that the CREATE_ALWAYS attempt was turned down before it emptied
    // the file. The block has closed its handles by now, so the read is not refused.
    EXPECT_EQ("data", Contents("s.bin"));
    // Once closed, the file is free again.
    EXPECT_TRUE(DeleteFileA("s.bin"));
}

TEST(Attributes, ReportFoldersFilesAndReadOnly) {
    ScratchDir dir("attrs");
    ASSERT_TRUE(WriteFileBytes("f.txt", "x"));
    ASSERT_TRUE(CreateDirectoryA("d", nullptr));
    DWORD fa = GetFileAttributesA("f.txt");
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, fa);
    EXPECT_EQ(0u, fa & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    DWORD da = GetFileAttributesA("d");
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, da);
    EXPECT_NE(0u, da & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("missing.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    // A missing last part gives the file error, a missing folder on the way the path error;
    // callers can tell the two apart.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("missing\\x.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
    EXPECT_FALSE(SetFileAttributesA("missing.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST(Attributes, ReadOnlyFilesRefuseWritesAndDeletion) {
    ScratchDir dir("readonly");
    ASSERT_TRUE(WriteFileBytes("r.txt", "keep"));
    ASSERT_TRUE(SetFileAttributesA("r.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(0u, GetFileAttributesA("r.txt") & FILE_ATTRIBUTE_READONLY);

    EXPECT_FALSE(DeleteFileA("r.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
#if !defined(_WIN32)
    // Windows refuses these as well; Wine running with root rights lets them through, so
    // they are checked here only.
    for (DWORD disp : {static_cast<DWORD>(OPEN_EXISTING), static_cast<DWORD>(CREATE_ALWAYS),
                       static_cast<DWORD>(TRUNCATE_EXISTING)}) {
        // Two of these dispositions empty the file, so the read-only check has to come before any
        // truncation; the "keep" comparison below would show a late one.
        Handle w(Open("r.txt", GENERIC_WRITE, 0, disp));
        EXPECT_FALSE(w.ok()) << disp;
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError()) << disp;
    }
    ASSERT_TRUE(WriteFileBytes("src.txt", "new"));
    EXPECT_FALSE(CopyFileA("src.txt", "r.txt", FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    // Appending needs write access too, so the stdio route has to obey the attribute as well.
    EXPECT_EQ(nullptr, PlatOpenFile("r.txt", "ab"));
#endif
    {
        // The attribute blocks changes only; reading stays possible.
        Handle r(Open("r.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        EXPECT_TRUE(r.ok());
    }
    EXPECT_EQ("keep", Contents("r.txt"));

    // Clearing the attribute is what makes the same deletion succeed that was denied above.
    ASSERT_TRUE(SetFileAttributesA("r.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(0u, GetFileAttributesA("r.txt") & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(DeleteFileA("r.txt"));
}

TEST(Folders, CreateRemoveAndTheirErrors) {
    ScratchDir dir("folders");
    EXPECT_TRUE(CreateDirectoryA("a", nullptr));
    EXPECT_FALSE(CreateDirectoryA("a", nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    // Only the last part of a path is created, so the parent x must exist already.
    EXPECT_FALSE(CreateDirectoryA("x\\y", nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
    EXPECT_TRUE(CreateDirectoryA("a\\b\\", nullptr));  // a trailing separator is allowed

    // Folder a still holds b, so removal works from the inside out, as the two successful calls
    // below do.
    EXPECT_FALSE(RemoveDirectoryA("a"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DIR_NOT_EMPTY), GetLastError());
    EXPECT_FALSE(RemoveDirectoryA("nothing"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_TRUE(RemoveDirectoryA("a\\b"));
    EXPECT_TRUE(RemoveDirectoryA("a"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("a"));

    EXPECT_FALSE(DeleteFileA("nothing.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    ASSERT_TRUE(CreateDirectoryA("c", nullptr));
    // Even an empty folder is refused here; RemoveDirectoryA is the call for folders.
    EXPECT_FALSE(DeleteFileA("c"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

TEST(Folders, CurrentDirectoryBufferRulesAndChanges) {
    ScratchDir dir("cwd");
    const std::string& path = dir.Path();
    // A zero size only asks for the room needed, counting the terminator.
    DWORD need = GetCurrentDirectoryA(0, nullptr);
    EXPECT_EQ(path.size() + 1, need);
    std::string small(path.size(), '#');
    // One byte short: the answer is the needed size, while a success returns the length without
    // the terminator. For a path of 20 characters, a buffer of 20 answers 21 and a buffer of 21
    // answers 20, so a result below the buffer size means success.
    EXPECT_EQ(need, GetCurrentDirectoryA(static_cast<DWORD>(small.size()), &small[0]));
    std::string buf(path.size() + 1, '#');
    EXPECT_EQ(path.size(), GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), &buf[0]));
    EXPECT_STREQ(path.c_str(), buf.c_str());

    ASSERT_TRUE(CreateDirectoryA("inner", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA("inner"));
    char now[1024];
    DWORD len = GetCurrentDirectoryA(sizeof now, now);
    EXPECT_EQ(path + "\\inner", std::string(now, len));
    // Goes back to the scratch folder, on which the relative names below depend.
    ASSERT_TRUE(SetCurrentDirectoryA(".."));
    len = GetCurrentDirectoryA(sizeof now, now);
    EXPECT_EQ(path, std::string(now, len));

    EXPECT_FALSE(SetCurrentDirectoryA("nowhere"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    ASSERT_TRUE(WriteFileBytes("plain.txt", ""));
    EXPECT_FALSE(SetCurrentDirectoryA("plain.txt"));
    // The name exists but is no folder, which has a code of its own.
    EXPECT_EQ(static_cast<DWORD>(ERROR_DIRECTORY), GetLastError());
    // Both refused changes must leave the current folder where it was.
    len = GetCurrentDirectoryA(sizeof now, now);
    EXPECT_EQ(path, std::string(now, len));
}

TEST(CopyAndMove, CopyFileRules) {
    ScratchDir dir("copy");
    // The explicit length keeps the zero byte in the middle, so a copy that treated the data as a
    // C string would lose the "b".
    ASSERT_TRUE(WriteFileBytes("a.bin", std::string("a\0b", 3)));
    // TRUE means "fail if the target exists"; the target is new here, so the copy goes through.
    ASSERT_TRUE(CopyFileA("a.bin", "b.bin", TRUE));
    EXPECT_EQ(std::string("a\0b", 3), Contents("b.bin"));
    EXPECT_EQ(std::string("a\0b", 3), Contents("a.bin"));

    ASSERT_TRUE(WriteFileBytes("c.bin", "other"));
    EXPECT_FALSE(CopyFileA("c.bin", "b.bin", TRUE));
    // CopyFileA answers ERROR_FILE_EXISTS here, whereas MoveFileA answers ERROR_ALREADY_EXISTS in
    // the same situation.
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
    EXPECT_EQ(std::string("a\0b", 3), Contents("b.bin"));
    EXPECT_TRUE(CopyFileA("c.bin", "b.bin", FALSE));
    EXPECT_EQ("other", Contents("b.bin"));

    EXPECT_FALSE(CopyFileA("none.bin", "d.bin", FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    // The missing source must be noticed before a target is created.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("d.bin"));

    // A copy onto itself fails and leaves the file whole.
    EXPECT_FALSE(CopyFileA("c.bin", "c.bin", FALSE));
    // Opening the target for writing first would have emptied the source, as both are one file.
    EXPECT_EQ("other", Contents("c.bin"));
}

TEST(CopyAndMove, MoveFileRules) {
    ScratchDir dir("move");
    ASSERT_TRUE(WriteFileBytes("a.txt", "A"));
    ASSERT_TRUE(WriteFileBytes("b.txt", "B"));
    // Unlike CopyFileA with FALSE, MoveFileA has no way to ask for overwriting.
    EXPECT_FALSE(MoveFileA("a.txt", "b.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_EQ("B", Contents("b.txt"));

    ASSERT_TRUE(MoveFileA("a.txt", "c.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("a.txt"));
    EXPECT_EQ("A", Contents("c.txt"));

    EXPECT_FALSE(MoveFileA("gone.txt", "d.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    // The source exists, so the path error comes from the target's folder.
    EXPECT_FALSE(MoveFileA("c.txt", "nofolder\\d.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());

    // Folders move with their contents.
    ASSERT_TRUE(CreateDirectoryA("f", nullptr));
    ASSERT_TRUE(WriteFileBytes("f\\in.txt", "in"));
    ASSERT_TRUE(MoveFileA("f", "g"));
    EXPECT_EQ("in", Contents("g\\in.txt"));

    // A change of case only is a rename of the same file.
    ASSERT_TRUE(MoveFileA("c.txt", "C.TXT"));
    // Lookups ignore case, so the new name already "exists" as the old file; the move must not
    // mistake that for a collision.
    EXPECT_EQ("A", Contents("C.TXT"));
#if !defined(_WIN32)
    char host[4096];
    // Asks with the old lower-case name; the host path that comes back shows the case actually
    // stored.
    ASSERT_GT(PlatResolvePath("c.txt", host, sizeof host), 0);
    EXPECT_NE(nullptr, strstr(host, "/C.TXT"));
#endif
}

TEST(Paths, WindowsFormsReachTheSameFile) {
    ScratchDir dir("paths");
    ASSERT_TRUE(CreateDirectoryA("Sub", nullptr));
    ASSERT_TRUE(WriteFileBytes("Sub\\File.txt", "same"));
    const std::string abs = dir.Path() + "\\Sub\\File.txt";
    // The forms cover both separators, doubled ones, "." and "..", other case, and a trailing dot,
    // which is dropped from the name.
    const char* forms[] = {
        "Sub\\File.txt", "Sub/File.txt", ".\\Sub\\File.txt", "Sub\\..\\Sub\\.\\File.txt",
        "Sub\\\\File.txt", "sub\\FILE.TXT", "SUB\\file.txt", "Sub\\File.txt.",
    };
    for (const char* f : forms) {
        EXPECT_EQ("same", Contents(f)) << f;
        Handle h(Open(f, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        EXPECT_TRUE(h.ok()) << f;
        // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit included, so a form that was
        // not found fails here too.
        EXPECT_EQ(0u, GetFileAttributesA(f) & FILE_ATTRIBUTE_DIRECTORY) << f;
    }
    EXPECT_EQ("same", Contents(abs.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("sub"));
}

TEST(Paths, NewFilesJoinExistingFoldersWhateverTheCase) {
    ScratchDir dir("newcase");
    ASSERT_TRUE(CreateDirectoryA("Data", nullptr));
    // The folder was created as "Data"; the open has to find it under another case instead of
    // failing or making a second folder.
    FILE* f = PlatOpenFile("DATA\\New.Txt", "wb");
    ASSERT_NE(nullptr, f);
    fputs("n", f);
    fclose(f);
    EXPECT_EQ("n", Contents("data\\new.txt"));
    Handle h(Open("dAtA\\Other.bin", GENERIC_WRITE, 0, CREATE_NEW));
    EXPECT_TRUE(h.ok());
#if !defined(_WIN32)
    // The existing folder keeps its case, the new names keep theirs.
    char host[4096];
    // A positive result is the length of the host path.
    ASSERT_GT(PlatResolvePath("data\\new.txt", host, sizeof host), 0);
    EXPECT_NE(nullptr, strstr(host, "/Data/New.Txt"));
    ASSERT_GT(PlatResolvePath("DATA\\other.BIN", host, sizeof host), 0);
    EXPECT_NE(nullptr, strstr(host, "/Data/Other.bin"));
    // Absent components keep the given case, and the root and drives are the root.
    ASSERT_GT(PlatResolvePath("Data\\Missing\\More.X", host, sizeof host), 0);
    EXPECT_NE(nullptr, strstr(host, "/Data/Missing/More.X"));
    // The lone separator gives "/", one character long.
    EXPECT_EQ(1, PlatResolvePath("\\", host, sizeof host));
    EXPECT_STREQ("/", host);
    // The drive letter is dropped and the separator turned: "/tmp", four characters.
    EXPECT_EQ(4, PlatResolvePath("C:\\tmp", host, sizeof host));
    EXPECT_STREQ("/tmp", host);
    // A ".." at the root has nowhere to go and stays at the root.
    EXPECT_EQ(4, PlatResolvePath("\\..\\tmp", host, sizeof host));
    // The result must fit with its terminator.
    EXPECT_EQ(-1, PlatResolvePath("C:\\tmp", host, 4));
    // "/tmp" takes four characters plus the terminator: five bytes are enough, four gave -1.
    EXPECT_EQ(4, PlatResolvePath("C:\\tmp", host, 5));
#endif
}

#if !defined(_WIN32)
// On Windows this needs code page 936 as the system's code page, which a Wine run lacks.
TEST(Paths, DoubleByteNamesAreNotCaseFolded) {
    ScratchDir dir("gbk");
    // "丄" and "乤" differ only in a trail byte that looks like "A" and "a".
    ASSERT_TRUE(CreateDirectoryA("资料", nullptr));
    ASSERT_TRUE(WriteFileBytes("资料\\丄.txt", "one"));
    // Folding case byte by byte would find the first file here. Trail bytes must be skipped as
    // part of their character.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("资料\\乤.txt"));
    ASSERT_TRUE(WriteFileBytes("资料\\乤.txt", "two"));
    // The ASCII ending is still folded, so only the double-byte characters are compared exactly.
    EXPECT_EQ("one", Contents("资料\\丄.TXT"));
    EXPECT_EQ("two", Contents("资料\\乤.Txt"));
}
#endif

TEST(Paths, FopenModesAndRefusals) {
    ScratchDir dir("fopen");
    FILE* f = PlatOpenFile("t.txt", "wb");
    ASSERT_NE(nullptr, f);
    fputs("one", f);
    fclose(f);
    // Append mode keeps "one" and adds behind it, where "wb" would have emptied the file.
    f = PlatOpenFile("t.txt", "ab");
    ASSERT_NE(nullptr, f);
    fputs("two", f);
    fclose(f);
    EXPECT_EQ("onetwo", Contents("t.txt"));
    EXPECT_EQ(nullptr, PlatOpenFile("none.txt", "rb"));
    // Write mode creates a file but not the folder it should lie in.
    EXPECT_EQ(nullptr, PlatOpenFile("nofolder\\x.txt", "wb"));
    ASSERT_TRUE(CreateDirectoryA("d", nullptr));
    // Some C libraries let fopen open a folder for reading; here the answer must be null.
    EXPECT_EQ(nullptr, PlatOpenFile("d", "rb"));
    {
        // A handle that shares nothing keeps fopen out.
        Handle h(Open("t.txt", GENERIC_READ, 0, OPEN_EXISTING));
        ASSERT_TRUE(h.ok());
        EXPECT_EQ(nullptr, PlatOpenFile("t.txt", "rb"));
    }
    // The same open works once the block has closed the handle, so the refusal came from the share
    // mode alone.
    f = PlatOpenFile("t.txt", "rb");
    ASSERT_NE(nullptr, f);
    fclose(f);
}

}  // namespace
