// The fixture shared by the client-world suites: the controller, thing factory and event server
// bound through the host's binders, the world live and created, the manual clock on, and the
// stand-ins' test controls looked up in their loaded libraries.
#ifndef TESTS_CLIENTWORLD_CLIENTWORLDTESTSUPPORT_H
#define TESTS_CLIENTWORLD_CLIENTWORLDTESTSUPPORT_H

#include "GameObjects.h"
#include "IConfigManager.h"
#include "ILaunchInfo.h"
#include "IResFileLoader.h"
#include "FakeUiManager.h"
#include "StandInHub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cwtest {

struct Controls {
    int (*deliver)(int, int, const void*, int) = nullptr;
    int (*handlerCount)() = nullptr;
    int (*pumpState)() = nullptr;
    int (*inputEnabled)() = nullptr;
    void (*setCreateNull)(int) = nullptr;
    void (*setIdOverride)(int, DWORD, DWORD) = nullptr;
    void (*setThingMap)(IThingMap*) = nullptr;
    int (*thingCount)() = nullptr;
    int (*send)(WORD, int, const void*, int) = nullptr;
};

// Journal entries of a module and operation, details in order.
std::vector<std::string> Journal(const char* module, const char* operation);

struct MessageBoxRecord {
    std::string text, caption;
    unsigned int type;
    void* owner;
};
std::vector<MessageBoxRecord> MessageBoxes();

class FakeLaunchInfo : public ILaunchInfo {
public:
    int micro = 0;
    int IsPlatformMode() override { return 0; }
    int IsMicroClient() override { return micro; }
    const char* GetAccountText() override { return ""; }
    const char* GetSignTimeText() override { return ""; }
    const unsigned char* GetGameSignature(int* n) override { return Empty(n); }
    int GetReservedValue() override { return 0; }
    const unsigned char* GetReservedBlock(int* n) override { return Empty(n); }
    const unsigned char* GetNetbarInfo(int* n) override { return Empty(n); }
    const char* GetSignOnText(int* n) override {
        if (n) *n = 0;
        return "";
    }
    const unsigned char* GetGameSignature2(int* n) override { return Empty(n); }

private:
    static const unsigned char* Empty(int* n) {
        if (n) *n = 0;
        return nullptr;
    }
};

// Records every call as a line ("RequestFile 3 0", "SetPending 1", "Store 1 2 3 4", "Send").
class FakeResFileLoader : public IResFileLoader {
public:
    std::vector<std::string> calls;
    BOOL Create() override { return TRUE; }
    BYTE RequestFile(int index, int priority) override {
        calls.push_back("RequestFile " + std::to_string(index) + " " + std::to_string(priority));
        return 0;
    }
    BOOL OnUrgentDone() override { return TRUE; }
    BOOL OnRequestDone(int) override { return TRUE; }
    void SetPending(int pending) override { calls.push_back("SetPending " + std::to_string(pending)); }
    void StoreChangeMap(int a, int mapId, int b, int c) override {
        calls.push_back("Store " + std::to_string(a) + " " + std::to_string(mapId) + " " + std::to_string(b) + " " +
                        std::to_string(c));
    }
    int IsPending() override { return 0; }
    void SendChangeMap() override { calls.push_back("Send"); }
    void AddCounter(int, int) override {}
};

using FakeUIManager = testsupport::FakeUiManager;

// The host's world, with its companions bound, for every test of the suites.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CClientWorld& World() { return g_Global.m_ClientWorld; }
    // Sends a thing-sync message (5,1) or (5,2) of an id, kind and body; the body is cut to
    // make a payload of exactly length bytes when length is given.
    int Sync(int sub, DWORD low, DWORD high, WORD kind, const std::string& body, int length = -1);

    Controls c;
    FakeLaunchInfo m_Launch;
    FakeResFileLoader m_Loader;
};

}  // namespace cwtest

#endif
