// CLaunchInfo: the command line, the sign-on against the Keyhole stand-in loaded from the
// current folder, and the cafe gateway query against the CafeGate stand-in.
#include "CLaunchInfo.h"
#include "GameObjects.h"

#include "CafeGateTest.h"
#include "ISignOnProxy.h"
#include "KeyholeTest.h"
#include "LogPrintf.h"
#include "ModuleExports.h"
#include "platform_ext.h"
#include "test_paths.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// Cuts the executable's path at the last separator of either kind, so the folder comes back
// without a trailing one and callers add their own.
std::string ExeFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/"));
}

std::string Captured() {
    std::vector<char> buf(8192);
    int n = PlatDebugCaptureGet(buf.data(), int(buf.size()));
    // The returned count can exceed the buffer, so it is limited to 8191 characters, leaving out
    // the terminator. With 9000 captured, the first 8191 are taken.
    return std::string(buf.data(), size_t(n < int(buf.size()) ? n : int(buf.size()) - 1));
}

// One recorded message box, with its texts copied so that it stays valid after the record is
// cleared.
struct Box {
    std::string text;
    std::string caption;
    unsigned type;
    void* owner;
};

// Copies the whole record by index, so a test can check how many boxes were shown as well as what
// they said.
std::vector<Box> Boxes() {
    std::vector<Box> out;
    for (int i = 0; i < PlatMessageBoxCount(); ++i) {
        char text[512];
        char caption[64];
        unsigned type = 0;
        void* owner = nullptr;
        PlatMessageBoxGet(i, text, sizeof text, caption, sizeof caption, &type, &owner);
        out.push_back(Box{text, caption, type, owner});
    }
    return out;
}

// Every test starts in the executable's folder, with no trace attached (lines go to the
// captured debugger output) and message boxes recorded.
class LaunchTest : public ::testing::Test {
protected:
    // The old folder is stored before the first assertion, because TearDown also runs when SetUp
    // fails and needs it then. Capture and box record are emptied so that nothing from an earlier
    // test is compared.
    void SetUp() override {
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cwd);
        m_previous = cwd;
        ASSERT_TRUE(SetCurrentDirectoryA(ExeFolder().c_str()));
        LogAttachTrace(nullptr);
        PlatDebugCaptureBegin();
        PlatDebugCaptureClear();
        PlatMessageBoxRecordOn();
        PlatMessageBoxSetAnswer(IDOK);
        PlatMessageBoxClear();
    }
    // A ScratchDir made in a test body is already destroyed when this runs, so the change of
    // folder here is the last one.
    void TearDown() override {
        PlatDebugCaptureEnd();
        PlatMessageBoxClear();
        SetCurrentDirectoryA(m_previous.c_str());
    }
    // The current folder before the test, put back in TearDown.
    std::string m_previous;
};

// ---- command line -------------------------------------------------------------------------

struct CommandLineCase {
    const char* name;
    std::string text;
    // What ParseCommandLine must answer. It is independent of the mode below: a -q value that is
    // not a number is refused and still leaves platform mode at 1.
    BOOL answer;
    int platformMode;
    int autoLogin;
};

// Used to fill the command line with a known number of tokens: "a " repeated 30 times is 30
// tokens.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST_F(LaunchTest, CommandLineForms) {
    ScratchDir dir("launch_cmdline");  // no config.ini
    // Longer than the 256 characters kept of a token; what remains after the cut is still all
    // digits, so the value is accepted.
    const std::string digits300(300, '7');
    // An accepted launcher token wins over -q in either order and leaves platform mode 0; a wrong
    // one lets -q decide. In "-q -5" the second token counts as an option, so -q gets no value and
    // the mode stays 0. An option takes one value: in "-q 7 8x" the 8x is ignored. Of two -q
    // values the later decides. Tokens after the 32nd are dropped: 30 fillers plus "-q 1" fit,
    // while with 31 the "1" is the 33rd and -q is left without a value.
    const CommandLineCase cases[] = {
        {"launcher token", "-h VardaLaunchToken18", TRUE, 0, 0},
        {"launcher token any case with /H and -q", "/H vardaLAUNCHtoken18 -q 12345", TRUE, 0, 0},
        {"launcher token after -q", "-q 12345 -h VARDALAUNCHTOKEN18", TRUE, 0, 0},
        {"wrong launcher token", "-h VardaLaunchToken19", FALSE, 0, 0},
        {"launcher token too long", "-h VardaLaunchToken18x", FALSE, 0, 0},
        {"wrong token, platform number", "-h nothing -q 42", TRUE, 1, 0},
        {"platform number", "-q 12345", TRUE, 1, 0},
        {"platform number with /Q", "/Q 0", TRUE, 1, 0},
        {"platform value not a number", "-q 12a45", FALSE, 1, 0},
        {"platform value negative", "-q -5", FALSE, 0, 0},
        {"-q without a value", "-q", FALSE, 0, 0},
        {"-q followed by an option", "-q -x 5", FALSE, 0, 0},
        {"auto-login", "-q ZellAutoLogin", TRUE, 1, 1},
        {"auto-login any case", "-Q zELLaUTOlOGIN", TRUE, 1, 1},
        {"other option's word skipped", "-x word -q 1", TRUE, 1, 0},
        {"other option's words all skipped", "-x word other -q 1", TRUE, 1, 0},
        {"value without an option", "12345", FALSE, 0, 0},
        {"later value replaces", "-q 1 -q abc", FALSE, 1, 0},
        {"later value replaces back", "-q abc -q 7", TRUE, 1, 0},
        {"value clears the option", "-q 7 8x", TRUE, 1, 0},
        {"runs of spaces", "  -q    12345  ", TRUE, 1, 0},
        {"empty", "", FALSE, 0, 0},
        {"option alone", "-", FALSE, 0, 0},
        {"32 tokens kept", Repeat("a ", 30) + "-q 1", TRUE, 1, 0},
        {"33rd token left", Repeat("a ", 31) + "-q 1", FALSE, 0, 0},
        {"long number cut, still digits", "-q " + digits300, TRUE, 1, 0},
        {"long token cut to 256", "-h " + std::string("VardaLaunchToken18") + std::string(300, 'x'), FALSE, 0, 0},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that flags set by one command line cannot carry over into
        // the next.
        CLaunchInfo info;
        EXPECT_EQ(c.answer, info.ParseCommandLine(c.text.c_str()));
        EXPECT_EQ(c.platformMode, info.IsPlatformMode());
        EXPECT_EQ(c.autoLogin, info.IsAutoLogin());
        EXPECT_EQ(0, info.IsMicroClient());
    }
}

TEST_F(LaunchTest, CommandLineLengthAndNull) {
    ScratchDir dir("launch_cmdlen");
    CLaunchInfo info;
    EXPECT_FALSE(info.ParseCommandLine(nullptr));
    std::string line = "-q 1";
    // Pads with spaces to exactly 1024 characters, the longest line accepted. One more is refused,
    // although the added space changes nothing in the tokens.
    line.resize(1024, ' ');
    EXPECT_TRUE(info.ParseCommandLine(line.c_str()));
    line += ' ';
    // A separate object, because the first one is already in platform mode and could not show that
    // a refused line leaves the mode at 0.
    CLaunchInfo refused;
    EXPECT_FALSE(refused.ParseCommandLine(line.c_str()));
    EXPECT_EQ(0, refused.IsPlatformMode());
}

TEST_F(LaunchTest, MicroClientFromConfig) {
    ScratchDir dir("launch_micro");
    // The file goes into the scratch folder, which is the current folder while the test runs.
    ASSERT_TRUE(WriteFileBytes(dir.Path() + "\\config.ini", "[Option]\r\nIsMicro=1\r\n"));
    CLaunchInfo info;
    // The constructor does not read the configuration; the flag appears only after a command line
    // is parsed.
    EXPECT_EQ(0, info.IsMicroClient());
    EXPECT_TRUE(info.ParseCommandLine("-h VardaLaunchToken18"));
    EXPECT_EQ(1, info.IsMicroClient());
    // A refused command line is refused before the configuration is read.
    CLaunchInfo refused;
    // 1025 characters, one over the limit.
    EXPECT_FALSE(refused.ParseCommandLine(std::string(1025, 'a').c_str()));
    EXPECT_EQ(0, refused.IsMicroClient());
}

TEST_F(LaunchTest, ZeroAtConstruction) {
    CLaunchInfo info;
    ILaunchInfo* li = &info;
    // Starts at -1 here and before the later calls, so that a getter that fails to write the
    // length is noticed and not taken for a correct 0.
    int length = -1;
    EXPECT_EQ(0, li->IsPlatformMode());
    EXPECT_EQ(0, li->IsMicroClient());
    EXPECT_STREQ("", li->GetAccountText());
    EXPECT_STREQ("", li->GetSignTimeText());
    li->GetGameSignature(&length);
    EXPECT_EQ(0, length);
    EXPECT_EQ(0, li->GetReservedValue());
    length = -1;
    li->GetReservedBlock(&length);
    EXPECT_EQ(0, length);
    length = -1;
    li->GetNetbarInfo(&length);
    EXPECT_EQ(0, length);
    length = -1;
    EXPECT_STREQ("", li->GetSignOnText(&length));
    EXPECT_EQ(0, length);
    length = -1;
    // Both signature getters must give the same pointer, and a null length pointer is allowed.
    EXPECT_EQ(li->GetGameSignature(nullptr), li->GetGameSignature2(&length));
    EXPECT_EQ(0, length);
}

// ---- sign-on ------------------------------------------------------------------------------

struct Keyhole {
    HMODULE module = nullptr;
    PFN_KeyholeTestReset reset = nullptr;
    PFN_KeyholeTestSetInvoke setInvoke = nullptr;
    PFN_KeyholeTestSetInitialize setInitialize = nullptr;
    PFN_KeyholeTestSetValue setValue = nullptr;
    PFN_KeyholeTestSetData setData = nullptr;
    PFN_KeyholeTestJournal journal = nullptr;

    // Takes the function type from the field passed in, so each export gets its matching type
    // without a cast at the call.
    template <typename F>
    void Find(F* f, const char* name) {
        *f = ModuleExport<F>(module, name);
    }
    // True only when the library and all six exports were found. On failure the module handle is
    // kept, so that TearDown can still free it.
    bool Load() {
        module = LoadLibraryA("Keyhole.dll");
        if (!module) return false;
        Find(&reset, "KeyholeTestReset");
        Find(&setInvoke, "KeyholeTestSetInvoke");
        Find(&setInitialize, "KeyholeTestSetInitialize");
        Find(&setValue, "KeyholeTestSetValue");
        Find(&setData, "KeyholeTestSetData");
        Find(&journal, "KeyholeTestJournal");
        return reset && setInvoke && setInitialize && setValue && setData && journal;
    }
    std::string Journal() {
        char text[2048];
        journal(text, sizeof text);
        return text;
    }
    // Takes the size from the string, so blocks may contain zero bytes. With the default -1 a
    // block larger than the read still succeeds: 600 bytes against a 512-byte read are cut. An
    // explicit length is reported as given, and 600 for the same read makes the sign-on fail.
    void Bytes(int key, const std::string& bytes, int reported = -1) {
        setData(key, reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), reported);
    }
    // A complete sign-on: every value and block present.
    void SetAll() {
        // Above the largest signed 32-bit value, so formatting the account as signed would give a
        // negative number.
        setValue(SIGNON_KEY_ACCOUNT, 4000123456u);
        setValue(SIGNON_KEY_SIGNATURE_TIME, 1700000000u);
        // The signature's length travels as a block of a single byte, here with the value 16, not
        // as digits.
        Bytes(SIGNON_KEY_SIGNATURE_LEN, std::string(1, char(16)));
        // The fourth byte is zero; without the explicit 16 the string would end after three bytes.
        Bytes(SIGNON_KEY_SIGNATURE, std::string("\x01\x02\x03\x00\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16));
        // Seven bytes: six characters and the written terminator.
        Bytes(SIGNON_KEY_NETBAR, std::string("cafe-7\0", 7));
        Bytes(SIGNON_KEY_SIGNON_TEXT, std::string("ticket-abc\0", 11));
    }
};

class SignOnTest : public LaunchTest {
protected:
    // The base SetUp goes first because the library is loaded from the folder it makes current.
    // The reset then removes whatever an earlier test left in the library.
    void SetUp() override {
        LaunchTest::SetUp();
        ASSERT_TRUE(m_keyhole.Load());
        m_keyhole.reset();
    }
    // Also runs after a failed Load, hence the null checks. The reset must come before
    // FreeLibrary, since its code lies in the library, and the folder is restored last.
    void TearDown() override {
        if (m_keyhole.reset) m_keyhole.reset();
        if (m_keyhole.module) FreeLibrary(m_keyhole.module);
        LaunchTest::TearDown();
    }
    Keyhole m_keyhole;
};

TEST_F(SignOnTest, CompleteSignOn) {
    m_keyhole.SetAll();
    CLaunchInfo info;
    ASSERT_TRUE(info.ParseCommandLine("-q 12345"));
    EXPECT_EQ(SIGNON_OK, info.SignOn());
    EXPECT_EQ(1, info.IsPlatformMode());
    EXPECT_STREQ("4000123456", info.GetAccountText());
    EXPECT_STREQ("1700000000", info.GetSignTimeText());
    int length = 0;
    const unsigned char* sig = info.GetGameSignature(&length);
    ASSERT_EQ(16, length);
    // Compared by length because the signature contains a zero byte, at which a string comparison
    // would stop.
    EXPECT_EQ(0, memcmp(sig, "\x01\x02\x03\x00\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16));
    length = 0;
    EXPECT_EQ(sig, info.GetGameSignature2(&length));
    EXPECT_EQ(16, length);
    const unsigned char* netbar = info.GetNetbarInfo(&length);
    EXPECT_EQ(7, length);  // the text and its terminator
    EXPECT_STREQ("cafe-7", reinterpret_cast<const char*>(netbar));
    // The length of this text leaves out the terminator: 11 bytes were delivered and 10 are
    // reported, unlike the cafe information above.
    EXPECT_STREQ("ticket-abc", info.GetSignOnText(&length));
    EXPECT_EQ(10, length);
    // Each GetData line shows the key and the size asked for: 1 byte for the signature's length,
    // then at most 128, 512 and 256. The order is part of the check, with EndRead once at the end.
    EXPECT_EQ("Invoke 1382\nInitialize\nGetValue 2\nGetValue 6\nGetData 3 1\nGetData 4 128\n"
              "GetData 7 512\nGetData 5 256\nEndRead\n",
              m_keyhole.Journal());
    EXPECT_EQ("", Captured());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SignOnTest, EachFailureCode) {
    struct Case {
        const char* name;
        // Changes the complete sign-on that the loop has just set up. The lambdas capture nothing,
        // so they convert to plain function pointers.
        void (*spoil)(Keyhole&);
        int code;
        const char* line;
    };
    const Case cases[] = {
        {"initialisation fails", [](Keyhole& k) { k.setInitialize(0); }, SIGNON_INIT_FAILED,
         "Failed to Initialize turnstile!\n\r\n"},
        {"no account", [](Keyhole& k) { k.reset(); }, SIGNON_NO_ACCOUNT, "Failed to Get Zell Number!\n\r\n"},
        {"no signature time",
         [](Keyhole& k) {
             k.reset();
             k.setValue(SIGNON_KEY_ACCOUNT, 1);
         },
         SIGNON_NO_SIGNATURE_TIME, "Failed to Get GAMESIGNATURE TIME!\n\r\n"},
        {"no signature length",
         [](Keyhole& k) {
             k.reset();
             k.setValue(SIGNON_KEY_ACCOUNT, 1);
             k.setValue(SIGNON_KEY_SIGNATURE_TIME, 2);
         },
         SIGNON_NO_SIGNATURE, "Get Game Signature Failed! Len:0\n\r\n"},
        {"no signature",
         [](Keyhole& k) {
             k.reset();
             k.setValue(SIGNON_KEY_ACCOUNT, 1);
             k.setValue(SIGNON_KEY_SIGNATURE_TIME, 2);
             k.Bytes(SIGNON_KEY_SIGNATURE_LEN, std::string(1, char(16)));
         },
         SIGNON_NO_SIGNATURE, "Get Game Signature Failed! Len:16\n\r\n"},
        {"signature length beyond its buffer",
         [](Keyhole& k) { k.Bytes(SIGNON_KEY_SIGNATURE_LEN, std::string(1, char(200))); }, SIGNON_NO_SIGNATURE,
         "Get Game Signature Failed! Len:200\n\r\n"},
        {"signature block reported longer than its buffer",
         [](Keyhole& k) { k.Bytes(SIGNON_KEY_SIGNATURE, std::string(128, 'S'), 129); }, SIGNON_NO_SIGNATURE,
         "Get Game Signature Failed! Len:16\n\r\n"},
        {"no cafe signature",
         [](Keyhole& k) {
             k.reset();
             k.setValue(SIGNON_KEY_ACCOUNT, 1);
             k.setValue(SIGNON_KEY_SIGNATURE_TIME, 2);
             k.Bytes(SIGNON_KEY_SIGNATURE_LEN, std::string(1, char(1)));
             k.Bytes(SIGNON_KEY_SIGNATURE, "s");
         },
         SIGNON_NO_NETBAR, "Get Netbar Signature Failed! \n\r\n"},
        {"cafe signature reported longer than asked",
         [](Keyhole& k) { k.Bytes(SIGNON_KEY_NETBAR, std::string(512, 'n'), 600); }, SIGNON_NO_NETBAR,
         "Get Netbar Signature Failed! \n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_keyhole.reset();
        m_keyhole.SetAll();
        c.spoil(m_keyhole);
        // Emptied for each case, so that the comparison also proves that exactly one line was
        // logged.
        PlatDebugCaptureClear();
        CLaunchInfo info;
        ASSERT_TRUE(info.ParseCommandLine("-q 1"));
        EXPECT_EQ(c.code, info.SignOn());
        EXPECT_EQ(c.line, Captured());
        EXPECT_TRUE(Boxes().empty());
        int length = -1;
        info.GetGameSignature(&length);
        // A sign-on that fails at the signature or before must leave its length 0. The comparison
        // relies on the numeric order of the codes.
        if (c.code <= SIGNON_NO_SIGNATURE) {
            EXPECT_EQ(0, length);
        }
        // EndRead belongs to a completed sign-on; a failed one must stop before it.
        EXPECT_EQ(std::string::npos, m_keyhole.Journal().find("EndRead"));
    }
}

// With the auto-login word a failed initialisation is not an error: fixed defaults are filled in,
// SignOn answers OK and platform mode stays on.
TEST_F(SignOnTest, AutoLoginDefaultsEvenWhenInitialisationFails) {
    m_keyhole.setInitialize(0);
    CLaunchInfo info;
    ASSERT_TRUE(info.ParseCommandLine("-q ZellAutoLogin"));
    EXPECT_EQ(SIGNON_OK, info.SignOn());
    EXPECT_STREQ("9999", info.GetAccountText());
    EXPECT_STREQ("0", info.GetSignTimeText());
    int length = 0;
    // The default signature is a single zero byte with length 1, not an empty block.
    EXPECT_EQ(0, info.GetGameSignature(&length)[0]);
    EXPECT_EQ(1, length);
    EXPECT_EQ(0, info.GetNetbarInfo(&length)[0]);
    EXPECT_EQ(1, length);
    EXPECT_STREQ("", info.GetSignOnText(&length));
    // The text is empty but its length is 1, whereas a sign-on text that was read is counted
    // without its terminator.
    EXPECT_EQ(1, length);
    EXPECT_EQ(1, info.IsPlatformMode());
    // Nothing is read after the failed Initialize, and EndRead is not called either.
    EXPECT_EQ("Invoke 1382\nInitialize\n", m_keyhole.Journal());
    EXPECT_EQ("", Captured());
}

TEST_F(SignOnTest, UnterminatedBlocksAreEnded) {
    m_keyhole.SetAll();
    // 600 bytes for a 512-byte read: the last byte kept gives way to the terminator, so 511
    // characters remain and the length is 512, terminator included.
    m_keyhole.Bytes(SIGNON_KEY_NETBAR, std::string(600, 'n'));
    // 300 bytes for a 256-byte read leave 255 characters. The length is 255, since this one does
    // not count the terminator.
    m_keyhole.Bytes(SIGNON_KEY_SIGNON_TEXT, std::string(300, 't'));
    // 128 is the largest length accepted. It is negative in a signed char, so the byte has to be
    // read as unsigned.
    m_keyhole.Bytes(SIGNON_KEY_SIGNATURE_LEN, std::string(1, char(128)));
    m_keyhole.Bytes(SIGNON_KEY_SIGNATURE, std::string(128, 'S'));
    CLaunchInfo info;
    ASSERT_TRUE(info.ParseCommandLine("-q 1"));
    EXPECT_EQ(SIGNON_OK, info.SignOn());
    int length = 0;
    const unsigned char* netbar = info.GetNetbarInfo(&length);
    EXPECT_EQ(512, length);
    EXPECT_EQ(std::string(511, 'n'), std::string(reinterpret_cast<const char*>(netbar)));
    EXPECT_EQ(std::string(255, 't'), std::string(info.GetSignOnText(&length)));
    EXPECT_EQ(255, length);
    // The signature is not text: all 128 bytes are kept and none is given up for a terminator, so
    // the string is built with an explicit length.
    EXPECT_EQ(std::string(128, 'S'), std::string(reinterpret_cast<const char*>(info.GetGameSignature(&length)), 128));
    EXPECT_EQ(128, length);
}

TEST_F(SignOnTest, NoSignOnTextLeavesPlatformMode) {
    m_keyhole.SetAll();
    m_keyhole.Bytes(SIGNON_KEY_SIGNON_TEXT, "");
    m_keyhole.reset();
    m_keyhole.setValue(SIGNON_KEY_ACCOUNT, 5);
    m_keyhole.setValue(SIGNON_KEY_SIGNATURE_TIME, 6);
    m_keyhole.Bytes(SIGNON_KEY_SIGNATURE_LEN, std::string(1, char(2)));
    m_keyhole.Bytes(SIGNON_KEY_SIGNATURE, "ab");
    // One zero byte, an empty text with its terminator, so the length below is 1.
    m_keyhole.Bytes(SIGNON_KEY_NETBAR, std::string("", 1));
    CLaunchInfo info;
    ASSERT_TRUE(info.ParseCommandLine("-q 1"));
    EXPECT_EQ(SIGNON_OK, info.SignOn());
    // A sign-on text that cannot be read is no failure: SignOn still answers OK, but it switches
    // off the platform mode that -q had set.
    EXPECT_EQ(0, info.IsPlatformMode());
    int length = -1;
    EXPECT_STREQ("", info.GetSignOnText(&length));
    EXPECT_EQ(0, length);
    info.GetNetbarInfo(&length);
    EXPECT_EQ(1, length);
    // The read was tried and EndRead still followed, so the sign-on ran to its end.
    EXPECT_NE(std::string::npos, m_keyhole.Journal().find("GetData 5 256\nEndRead\n"));
}

// An empty cafe signature is a read that succeeded: the sign-on goes on to the sign-on text
// and answers 0, with the cafe information its text (empty) and the terminator.
TEST_F(SignOnTest, AnEmptyCafeSignatureStillSignsOn) {
    m_keyhole.SetAll();
    m_keyhole.Bytes(SIGNON_KEY_NETBAR, "");  // present, nothing in it, length 0
    CLaunchInfo info;
    ASSERT_TRUE(info.ParseCommandLine("-q 12345"));
    EXPECT_EQ(SIGNON_OK, info.SignOn());
    EXPECT_EQ(1, info.IsPlatformMode());
    int length = -1;
    const unsigned char* netbar = info.GetNetbarInfo(&length);
    // Zero bytes were read, yet the length is 1, because the sign-on counts the terminator it
    // adds. An empty answer from the gateway query is reported as 0 instead.
    EXPECT_EQ(1, length);
    EXPECT_EQ(768, std::count(netbar, netbar + 768, 0));  // every byte of the field zero
    EXPECT_STREQ("ticket-abc", info.GetSignOnText(&length));
    EXPECT_EQ(10, length);
    EXPECT_EQ("Invoke 1382\nInitialize\nGetValue 2\nGetValue 6\nGetData 3 1\nGetData 4 128\n"
              "GetData 7 512\nGetData 5 256\nEndRead\n",
              m_keyhole.Journal());
    EXPECT_EQ("", Captured());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SignOnTest, ProxyLoadFailures) {
    // 1: no Keyhole.dll in the current folder.
    {
        // The fixture already holds the library loaded, yet SignOn must fail here. The load
        // therefore has to look in the current folder and not settle for a loaded library of the
        // same name.
        ScratchDir dir("launch_nokeyhole");
        CLaunchInfo info;
        EXPECT_EQ(SIGNON_NO_PROXY, info.SignOn());
        std::vector<Box> boxes = Boxes();
        ASSERT_EQ(1u, boxes.size());
        // 126 is the Windows error code for a module that was not found.
        EXPECT_EQ("Zell登录组件加载失败1，错误码:126,请联系GM寻求解决。", boxes[0].text);
        EXPECT_EQ("Varda", boxes[0].caption);
        EXPECT_EQ(unsigned(MB_OK), boxes[0].type);
        EXPECT_EQ(nullptr, boxes[0].owner);
    }
    // Each part expects exactly one box, so the record is emptied in between.
    PlatMessageBoxClear();
    // 2: a library of that name without Invoke (the cafe gateway's, copied).
    {
        ScratchDir dir("launch_noinvoke");
#if defined(_WIN32)
        const char* from = "CafeGate.dll";
        const char* to = "Keyhole.dll";
#else
        const char* from = "CafeGate.so";
        const char* to = "Keyhole.so";
#endif
        // A real library under the expected name loads without error, so the failure comes from
        // the lookup of Invoke. This message therefore differs from the first and carries no error
        // code.
        ASSERT_TRUE(CopyFileA((ExeFolder() + "\\" + from).c_str(), (dir.Path() + "\\" + to).c_str(), FALSE));
        CLaunchInfo info;
        EXPECT_EQ(SIGNON_NO_PROXY, info.SignOn());
        std::vector<Box> boxes = Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Zell登录组件加载失败2，请联系GM寻求解决", boxes[0].text);
        EXPECT_EQ("Varda", boxes[0].caption);
    }
    PlatMessageBoxClear();
    // 3: Invoke gives no object.
    {
        m_keyhole.setInvoke(0);
        CLaunchInfo info;
        EXPECT_EQ(SIGNON_NO_PROXY, info.SignOn());
        std::vector<Box> boxes = Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Zell登录组件加载失败3，错误码:5,请联系GM寻求解决。", boxes[0].text);
        EXPECT_EQ("Varda", boxes[0].caption);
        // Invoke was called once and nothing after it, as there was no object to initialise.
        EXPECT_EQ("Invoke 1382\n", m_keyhole.Journal());
    }
}

// ---- cafe gateway -------------------------------------------------------------------------

class NetbarTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        CafeGateTestReset();
    }
    void TearDown() override {
        CafeGateTestReset();
        LaunchTest::TearDown();
    }
};

TEST_F(NetbarTest, AnswerCopied) {
    ScratchDir dir("launch_netbar");
    ASSERT_TRUE(WriteFileBytes(dir.Path() + "\\config.ini", "[Option]\r\nNetbarGateway=10.1.2.3\r\n"));
    // A zero in the middle and a further byte after it show that the answer is copied by length
    // and not as text. All five bytes arrive, and no terminator is added to the count.
    const unsigned char answer[] = {'b', 'a', 'r', 0, 9};
    CafeGateTestSetAnswer(0, answer, 5, -1);
    CLaunchInfo info;
    ASSERT_TRUE(info.ParseCommandLine("-h VardaLaunchToken18"));
    EXPECT_TRUE(info.QueryNetbarInfo());
    int length = 0;
    const unsigned char* netbar = info.GetNetbarInfo(&length);
    ASSERT_EQ(5, length);
    EXPECT_EQ(0, memcmp(netbar, answer, 5));
    CafeGateCall call;
    // Answers 1 once a query has been made; the platform mode test below expects 0 when there was
    // none.
    ASSERT_EQ(1, CafeGateTestLastCall(&call));
    EXPECT_EQ(60, call.request);
    EXPECT_EQ(9000, call.port);
    EXPECT_STREQ("10.1.2.3", call.address);
    // The gateway is offered 256 bytes, zeroed before the call.
    EXPECT_EQ(256, call.outLength);
    EXPECT_EQ(256, call.extraSize);
    EXPECT_EQ(1, call.outZeroed);
    EXPECT_EQ("", Captured());
}

TEST_F(NetbarTest, Refusals) {
    ScratchDir dir("launch_netbar_refused");  // the default gateway address
    struct Case {
        const char* name;
        int result;
        int bytes;
        int reported;
        const char* line;
    };
    const Case cases[] = {
        {"gateway error", 10060, 0, -1, "获取网吧信息失败:err=10060\n\r\n"},
        {"answer longer than the buffer", 0, 256, 257, "网吧信息过长:len=257\n\r\n"},
        {"negative length", 0, 10, -5, "网吧信息过长:len=-5\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatDebugCaptureClear();
        std::string bytes(size_t(c.bytes), 'x');
        CafeGateTestSetAnswer(c.result, reinterpret_cast<const unsigned char*>(bytes.data()), c.bytes,
                              c.reported);
        // No command line is parsed: a new object is not in platform mode, so the query does reach
        // the gateway.
        CLaunchInfo info;
        EXPECT_FALSE(info.QueryNetbarInfo());
        int length = -1;
        info.GetNetbarInfo(&length);
        EXPECT_EQ(0, length);
        EXPECT_EQ(c.line, Captured());
    }
    CafeGateCall call;
    // Looks at the last of the three calls; with no config.ini in the folder it must have used the
    // default address.
    CafeGateTestLastCall(&call);
    EXPECT_STREQ("127.0.0.1", call.address);
}

TEST_F(NetbarTest, FullBufferAccepted) {
    ScratchDir dir("launch_netbar_full");
    std::string bytes(256, 'q');
    // Exactly the size of the buffer, the largest answer accepted; one byte more is refused.
    CafeGateTestSetAnswer(0, reinterpret_cast<const unsigned char*>(bytes.data()), 256, -1);
    CLaunchInfo info;
    EXPECT_TRUE(info.QueryNetbarInfo());
    int length = 0;
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(info.GetNetbarInfo(&length)), 256));
    EXPECT_EQ(256, length);
    // The field is larger than the 256-byte answer, and the byte after it is zero, so even a full
    // answer can be read as text.
    EXPECT_EQ(0, info.GetNetbarInfo(&length)[256]);
}

// A gateway that answers 0 with a length of 0 gave an empty answer: the query succeeds, logs
// nothing, and the cafe information is empty, also after an earlier answer in the same object
// and when the gateway wrote bytes it did not count.
TEST_F(NetbarTest, AnEmptyAnswerSucceeds) {
    ScratchDir dir("launch_netbar_empty");
    const unsigned char earlier[] = {'b', 'a', 'r', '-', '9'};
    struct Case {
        const char* name;
        std::string written;  // what the gateway puts into the buffer
    } const cases[] = {{"nothing written", ""}, {"bytes written, none counted", "stale"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLaunchInfo info;
        ASSERT_TRUE(info.ParseCommandLine("-h VardaLaunchToken18"));
        CafeGateTestSetAnswer(0, earlier, 5, -1);
        // Fills the object with a five-byte answer first, so that the empty one below has
        // something to clear.
        ASSERT_TRUE(info.QueryNetbarInfo());
        int length = -1;
        info.GetNetbarInfo(&length);
        ASSERT_EQ(5, length);

        PlatDebugCaptureClear();
        // The last argument reports 0 whatever was written. In the second case "stale" reaches the
        // buffer but must not reach the cafe information.
        CafeGateTestSetAnswer(0, reinterpret_cast<const unsigned char*>(c.written.data()), int(c.written.size()), 0);
        EXPECT_TRUE(info.QueryNetbarInfo());
        length = -1;
        const unsigned char* netbar = info.GetNetbarInfo(&length);
        EXPECT_EQ(0, length);
        // A length of 0 alone would not be enough: bytes left behind could still be read through
        // the pointer, so the whole field is checked.
        EXPECT_EQ(768, std::count(netbar, netbar + 768, 0));  // nothing of the earlier answer left
        EXPECT_EQ("", Captured());
        EXPECT_EQ(0, info.IsPlatformMode());
    }
}

TEST_F(NetbarTest, PlatformModeAsksNothing) {
    // A -q number switches on platform mode, in which the query answers TRUE without contacting
    // the gateway.
    CLaunchInfo info;
    ASSERT_TRUE(info.ParseCommandLine("-q 5"));
    EXPECT_TRUE(info.QueryNetbarInfo());
    // No call was recorded since the reset; with nothing to copy out, a null pointer is passed.
    EXPECT_EQ(0, CafeGateTestLastCall(nullptr));
}

TEST(LaunchObjects, RegistryAnswersTheProcessObject) {
    // The cast makes both sides pointers to the interface, which need not have the same address as
    // the object itself.
    EXPECT_EQ(static_cast<ILaunchInfo*>(&g_LaunchInfo), g_pLaunchInfo);
}

}  // namespace
