// A fixture for the table suites: a scratch folder, a fresh script manager and a trace
// capture per test, and helpers that write a table or document at a loader's path.
#ifndef TESTS_CONFIG_TABLETESTFIXTURE_H
#define TESTS_CONFIG_TABLETESTFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CConfigManager.h"
#include "ConfigTestSupport.h"
#include "DemoCharacterTables.h"
#include "DemoGen.h"
#include "ScriptWriter.h"
#include "test_paths.h"

namespace configtest {

// text, times times over.
inline std::string Repeat(const std::string& text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += text;
    return s;
}

class TableTest : public ::testing::Test {
protected:
    explicit TableTest(const char* scratch = "tables") : m_dir(scratch) {}
    void SetUp() override { ASSERT_NE(m_scope.Manager(), nullptr); }
    void TearDown() override { m_scope.Release(); }

    template <class Script>
    void Save(const char* path, const Script& script) {
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", path, script, &error)) << error;
    }
    void SaveRows(const char* path, const std::vector<scriptwriter::CseRow>& rows) {
        Save(path, demogen::TableOf(rows));
    }
    // How often the trace holds text.
    int TraceCount(const std::string& text) const {
        std::string all = m_trace.Text();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
        return n;
    }
    static std::string Repeat(const std::string& text, int times) { return configtest::Repeat(text, times); }
    // Whether the bytes of field after its text are all zero.
    template <size_t N>
    static bool RestIsZero(const char (&field)[N]) {
        size_t i = 0;
        while (i < N && field[i]) ++i;
        for (; i < N; ++i) {
            if (field[i]) return false;
        }
        return true;
    }

    // Writes the demo tree here and loads every table into a fresh manager; null (with the
    // failure reported) when that does not succeed.
    std::unique_ptr<CConfigManager> LoadDemoTree() {
        std::string error;
        std::unique_ptr<CConfigManager> manager(new CConfigManager);
        bool written = demogen::WriteConfigScripts("", &error);
        EXPECT_TRUE(written) << error;
        bool loaded = written && manager->Create() == 1;
        EXPECT_TRUE(loaded) << m_trace.Text();
        if (!loaded) manager.reset();
        return manager;
    }

    // Writes a file the script syntax refuses at path: the load fails, with the trace
    // variant's line when traced is set and no line of the loader otherwise.
    template <class Loader>
    void ExpectRefusesMalformed(const char* path, bool traced) {
        bool document = std::string(path).find(".cse") == std::string::npos;
        std::string error;
        ASSERT_TRUE(scriptwriter::WriteScriptFile(path, document ? "root {\r\n  key = 1\r\n" : "1\t\"abc\"x\r\n", &error))
            << error;
        m_trace.Clear();
        Loader loader;
        EXPECT_EQ(loader.Create(), 0) << path;
        std::string line = std::string("加载") + path + "脚本不成功！";
        EXPECT_EQ(m_trace.Contains(line), traced) << path << "\n" << m_trace.Text();
    }

    testsupport::ScratchDir m_dir;
    ScriptManagerScope m_scope;
    TraceCapture m_trace;
};

}  // namespace configtest

#endif
