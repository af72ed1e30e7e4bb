// The entry suite's fixture: a scratch folder as the current folder, the manual clock, the
// message boxes and debugger output recorded, the stand-ins' journal emptied; afterwards
// whatever a run left bound is released.
#ifndef TESTS_ENTRY_ENTRY_FIXTURE_H
#define TESTS_ENTRY_ENTRY_FIXTURE_H

#include "GameObjects.h"
#include "LogPrintf.h"
#include "StandInHub.h"
#include "entry_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <ctype.h>

#include <memory>
#include <string>
#include <vector>

namespace entrytest {

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_scratch.reset(new testsupport::ScratchDir(ScratchName()));
        PlatClockSetManual(1, 1000);
        PlatMessageBoxRecordOn();
        PlatMessageBoxSetAnswer(IDOK);
        PlatMessageBoxClear();
        PlatDebugCaptureBegin();
        PlatDebugCaptureClear();
        StandInReset();
        LogAttachTrace(nullptr);
    }
    void TearDown() override {
        ReleaseLeftovers();
        PlatDebugCaptureEnd();
        PlatMessageBoxClear();
        PlatClockSetManual(0, 0);
        m_scratch.reset();
    }

    // Everything a run may have left bound (a failed start-up leaves it to the process's end).
    static void ReleaseLeftovers() {
        g_Global.Release();
        g_Global.m_TraceHelper.Release();
        LogAttachTrace(nullptr);
        g_TraceHelper.Release();
    }

    const std::string& Folder() const { return m_scratch->Path(); }

    static std::string ScratchName() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("entry_") + info->name();
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }

    // The journal entries of a module: "Operation detail".
    static std::vector<std::string> JournalOf(const char* module) {
        std::vector<std::string> out;
        for (int i = 0; i < StandInJournalCount(); ++i) {
            char m[64], op[64], detail[STANDIN_DETAIL_CAP];
            if (!StandInJournalGet(i, m, sizeof m, op, sizeof op, detail, sizeof detail)) continue;
            if (std::string(m) != module) continue;
            out.push_back(detail[0] ? std::string(op) + " " + detail : std::string(op));
        }
        return out;
    }

private:
    std::unique_ptr<testsupport::ScratchDir> m_scratch;
};

}  // namespace entrytest

#endif
