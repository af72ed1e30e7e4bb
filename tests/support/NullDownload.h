// A download component that answers every operation plainly: no server taken, nothing listed,
// held or requested (-1), nothing installed, no window taken. The tests' components derive
// from it and answer the operations they are about.
#ifndef CLIENT_TESTS_SUPPORT_NULLDOWNLOAD_H
#define CLIENT_TESTS_SUPPORT_NULLDOWNLOAD_H

#include "IResourceManagerII.h"

namespace testsupport {

// Gives the component's operations stateless bodies that ignore their arguments, so a derived test
// component overrides only the calls it is about and inherits harmless answers for the rest. No
// call here affects a later one, so they may come in any order. Index and request lookups answer
// -1, since 0 could pass for a real index.
class NullDownload : public IResourceManagerII {
public:
    int Reserved0() override { return 0; }
    int SetServerAddress(const char*) override { return 0; }
    void Shutdown() override {}
    int Reserved3() override { return 0; }
    int FindIndex(const char*) override { return -1; }
    BYTE HasFile(int) override { return 0; }
    // Nothing is queued and the window is never messaged; a test that waits for a notification has
    // to override this.
    int RequestDownload(int, HWND, int, int, int) override { return -1; }
    int Reserved7() override { return 0; }
    int Reserved8() override { return 0; }
    int Reserved9() override { return 0; }
    int Reserved10() override { return 0; }
    int Reserved11() override { return 0; }
    int Reserved12() override { return 0; }
    int Reserved13() override { return 0; }
    // The pointer is left unwritten, so a caller must not read its buffer after the 0.
    int GetRequestState(int, void*) override { return 0; }
    int Reserved15() override { return 0; }
    int Reserved16() override { return 0; }
    int Reserved17() override { return 0; }
    int Reserved18() override { return 0; }
    int Reserved19() override { return 0; }
    int Reserved20() override { return 0; }
    int InstallFile(int, const char*, int) override { return 0; }
    int Reserved22() override { return 0; }
    int Reserved23() override { return 0; }
    int SetNotifyWindow(HWND) override { return 0; }
    int QueryFolder(int) override { return 0; }
    int InstallFolder(int, const char*, int) override { return 0; }
    int Reserved27() override { return 0; }
    int Reserved28() override { return 0; }
    int Reserved29() override { return 0; }
    // Zero entries are reported and the buffer stays as the caller left it.
    int GetDownloads(void*, int, int) override { return 0; }
    int Reserved31() override { return 0; }
    int Reserved32() override { return 0; }
    int Reserved33() override { return 0; }
    void SetCounter(int, int) override {}
};

}  // namespace testsupport

#endif
