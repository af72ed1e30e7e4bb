// Fuzz target of the configuration tables' loaders: one load step of the configuration manager
// (CConfigManager::CreateStep) over tables the input gives. The input is the step (its first
// byte, taken modulo the step count), then the text of each script the step loads, in the order
// it asks for them, separated by zero bytes; a script asked for past the last one is missing.
// Each text is parsed by the script parser as the script manager would (a table for .cse, a
// document for .res and .scp) and handed to the loader, which must refuse what it cannot use
// without reading outside it. Afterwards the manager answers every query it offers for a few
// ids without fault.
#include "CConfigManager.h"
#include "CGlobal.h"
#include "GameObjects.h"
#include "IScriptManager.h"
#include "ScriptParser.h"

#include <ctype.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

static_assert(sizeof(CGlobal) <= (1 << 16), "host_storage.cpp holds the host's CGlobal");

namespace {

// What the lookups read, kept so that the reads are not left out.
volatile unsigned g_fuzzSink = 0;

// The scripts of the running input, each kept until the input is done (a loader may hold on to
// what its script holds, as with the real manager).
struct FuzzScripts : IScriptManager {
    std::vector<std::string> texts;
    size_t next = 0;
    // Seed mode: the scripts are read from this folder instead (the path in lower case, its
    // backslashes as slashes), and what was read is kept in texts.
    std::string folder;
    std::vector<std::unique_ptr<scriptparse::CTableScript>> tables;
    std::vector<std::unique_ptr<scriptparse::CScriptDocumentImpl>> documents;

    static bool EndsWith(const char* path, const char* suffix) {
        size_t n = strlen(path), m = strlen(suffix);
        return n >= m && strcasecmp(path + n - m, suffix) == 0;
    }
    bool LoadScript(const char* path, IScriptSink* sink) override {
        if (!path || !sink) return false;
        if (!folder.empty()) {
            std::string file = folder + "/" + path;
            for (size_t i = folder.size(); i < file.size(); ++i)
                file[i] = file[i] == '\\' ? '/' : char(tolower(static_cast<unsigned char>(file[i])));
            FILE* f = fopen(file.c_str(), "rb");
            if (!f) return false;
            std::string bytes;
            char buffer[65536];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
            fclose(f);
            texts.push_back(bytes);
            next = texts.size() - 1;
        }
        if (next >= texts.size()) return false;
        const std::string& text = texts[next++];
        scriptparse::ScriptError error;
        if (EndsWith(path, ".cse")) {
            std::unique_ptr<scriptparse::CTableScript> table = scriptparse::ParseTableScript(text.data(), text.size(), &error);
            if (!table) return false;
            tables.push_back(std::move(table));
            return sink->Parse(tables.back()->Root(), nullptr, path) != 0;
        }
        if (EndsWith(path, ".res") || EndsWith(path, ".scp")) {
            std::unique_ptr<scriptparse::CScriptDocumentImpl> doc =
                scriptparse::ParseDocumentScript(text.data(), text.size(), path, &error);
            if (!doc) return false;
            documents.push_back(std::move(doc));
            return sink->Parse(nullptr, documents.back().get(), path) != 0;
        }
        return false;
    }
    int ReloadScript(const char*) override { return -1; }
    void RemoveSink(IScriptSink*) override {}
    const char* GetLastError() override { return ""; }
    void Release() override {}
};

}  // namespace

// ---- what the loaders call of the host and the platform (the rest is not linked) ----
IEffectFactory* CGlobal::GetEffectFactory() { return nullptr; }
int CGlobal::GetZone100() { return 0; }
int CGlobal::GetClientType() { return 0; }
CConfigManager g_ConfigManager;
extern "C" {
DWORD WINAPI GetTickCount(void) { return 0; }
void SysLogSave(const char*, ...) {}
FILE* PlatOpenFile(const char*, const char*) { return nullptr; }
BOOL WINAPI CreateDirectoryA(LPCSTR, LPSECURITY_ATTRIBUTES) { return FALSE; }
}
void LogPrintf(const char*, ...) {}

// Seeds: with CONFIG_FUZZ_SEEDS=<tables folder>:<seed folder> in the environment (the tables
// as demogen writes them, e.g. "demogen --game-size <folder> 3", with every name in lower
// case), each step is run over the
// tables it asks for, and the input that gives it the same tables is written as
// <seed folder>/step-<n>; then the program ends.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* setting = getenv("CONFIG_FUZZ_SEEDS");
    if (!setting) return 0;
    const std::string both = setting;
    const size_t colon = both.find(':');
    if (colon == std::string::npos) return 0;
    for (int step = 1; step <= CConfigManager::StepCount(); ++step) {
        FuzzScripts scripts;
        scripts.folder = both.substr(0, colon);
        memset(static_cast<void*>(&g_Global), 0, sizeof g_Global);
        g_Global.m_pScriptManager = &scripts;
        g_ConfigManager.CConfigManager::~CConfigManager();
        new (&g_ConfigManager) CConfigManager;
        const int loaded = g_ConfigManager.CreateStep(step);
        std::string seed(1, char(step - 1));
        for (size_t i = 0; i < scripts.texts.size(); ++i) seed += (i ? std::string(1, '\0') : std::string()) + scripts.texts[i];
        const std::string out = both.substr(colon + 1) + "/step-" + std::to_string(step);
        FILE* f = fopen(out.c_str(), "wb");
        if (f) {
            fwrite(seed.data(), 1, seed.size(), f);
            fclose(f);
        }
        fprintf(stderr, "step %d (%s): %zu scripts, %s\n", step, CConfigManager::StepLoaderName(step),
                scripts.texts.size(), loaded ? "loaded" : "refused");
    }
    g_Global.m_pScriptManager = nullptr;
    exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int step = 1 + data[0] % CConfigManager::StepCount();
    FuzzScripts scripts;
    const char* text = reinterpret_cast<const char*>(data) + 1;
    const size_t length = size - 1;
    size_t begin = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\0') {
            scripts.texts.emplace_back(text + begin, i - begin);
            begin = i + 1;
        }
    }
    memset(static_cast<void*>(&g_Global), 0, sizeof g_Global);
    g_Global.m_pScriptManager = &scripts;
    // A fresh manager for every input: the step starts from empty tables.
    g_ConfigManager.CConfigManager::~CConfigManager();
    new (&g_ConfigManager) CConfigManager;
    g_ConfigManager.CreateStep(step);

    IConfigManager* m = &g_ConfigManager;
    for (int id : {-1, 0, 1, 2, 100, 10001, 100100, 0x7FFFFFFF}) {
        m->GetMapInfo(id);
        m->GetNudePartResId(id & 7, id & 15, id & 1);
        m->GetFreshMonsSkillCount(id);
        // An equipment record is its 22 grade entries in a row, each read whole from the goods
        // record on.
        const EquipmentGradeEntry* entries = m->GetEquipment(id, 0);
        if (entries->goods.goodsId == id && id != 0) {
            if (reinterpret_cast<const void*>(m->GetGoods(id)) != entries) __builtin_trap();
            unsigned sum = 0;
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(entries);
            for (size_t i = 0; i < 22 * sizeof(EquipmentGradeEntry); ++i) sum += bytes[i];
            for (int g = 0; g < 22; ++g) {
                if (entries[g].goods.goodsId != id || m->GetEquipment(id, g) != entries + g) __builtin_trap();
            }
            g_fuzzSink = g_fuzzSink + sum;
        }
        m->GetWarrant(id);
        m->GetValuables(id);
    }
    m->GetMapInfoCount();
    g_Global.m_pScriptManager = nullptr;
    return 0;
}
