// Benchmarks of the configuration tables over the game-size tree (demogen's game-size mode,
// written once into a fresh folder that becomes the current folder):
//  - CConfigManager::Create, every load step through the real script manager of TablePatch.dll;
//  - reading the same files' bytes alone;
//  - reading and parsing them with the script parser alone (no loader).
// Each reports bytes and rows (table lines) per second; Create also reports the heap its tables
// hold once loaded. The loaders' share of Create is Create's time less the parse run's.
#include "win32.h"

#include "CConfigManager.h"
#include "DemoGameSize.h"
#include "GameObjects.h"
#include "IScriptManager.h"
#include "ScriptParser.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kRowsPerTable = 5000;

struct ScriptFile {
    std::string path;  // relative, as written
    bool table;        // .cse
};

struct Tree {
    ~Tree() {
        if (folder.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;  // the tree's own folder, removed at exit
    bool ok = false;
    std::vector<ScriptFile> files;
    int64_t bytes = 0;
    int64_t rows = 0;  // lines of the table files
};

bool ReadAll(const std::string& path, std::string* data) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    data->clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) data->append(buffer, n);
    fclose(f);
    return true;
}

const Tree& GameSizeTree() {
    static Tree tree = [] {
        Tree t;
        char folder[] = "/tmp/config_bench_XXXXXX";
        if (!mkdtemp(folder)) return t;
        t.folder = folder;
        if (chdir(folder) != 0) return t;
        std::string error;
        if (!demogen::WriteGameSizeConfigScripts("", kRowsPerTable, &error)) {
            fprintf(stderr, "config_bench: %s\n", error.c_str());
            return t;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
            if (!entry.is_regular_file()) continue;
            std::string path = entry.path().generic_string();
            std::string ext = entry.path().extension().string();
            ScriptFile file{path, ext == ".cse"};
            std::string data;
            if (!ReadAll(path, &data)) continue;
            t.bytes += static_cast<int64_t>(data.size());
            if (file.table) {
                for (char c : data) t.rows += c == '\n';
            }
            t.files.push_back(file);
        }
        t.ok = !t.files.empty();
        return t;
    }();
    return tree;
}

void Report(benchmark::State& state, const Tree& tree) {
    state.SetBytesProcessed(state.iterations() * tree.bytes);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(tree.rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["files"] = static_cast<double>(tree.files.size());
    state.counters["MB"] = static_cast<double>(tree.bytes) / 1e6;
}

void BM_ReadBytes(benchmark::State& state) {
    const Tree& tree = GameSizeTree();
    if (!tree.ok) return state.SkipWithError("no game-size tree");
    std::string data;
    for (auto _ : state) {
        for (const ScriptFile& f : tree.files) {
            ReadAll(f.path, &data);
            benchmark::DoNotOptimize(data.data());
        }
    }
    Report(state, tree);
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_ReadAndParse(benchmark::State& state) {
    const Tree& tree = GameSizeTree();
    if (!tree.ok) return state.SkipWithError("no game-size tree");
    std::string data;
    for (auto _ : state) {
        for (const ScriptFile& f : tree.files) {
            ReadAll(f.path, &data);
            scriptparse::ScriptError error;
            if (f.table) {
                auto parsed = scriptparse::ParseTableScript(data.data(), data.size(), &error);
                benchmark::DoNotOptimize(parsed.get());
            } else {
                auto parsed = scriptparse::ParseDocumentScript(data.data(), data.size(), f.path.c_str(), &error);
                benchmark::DoNotOptimize(parsed.get());
            }
        }
    }
    Report(state, tree);
}
BENCHMARK(BM_ReadAndParse)->Unit(benchmark::kMillisecond);

IScriptManager* CreateScriptManager() {
    static PFN_CreateScriptUpdateManager create = [] {
        HMODULE m = LoadLibraryA("TablePatch.dll");
        return m ? reinterpret_cast<PFN_CreateScriptUpdateManager>(
                       reinterpret_cast<void*>(GetProcAddress(m, "CreateScriptUpdateManager")))
                 : nullptr;
    }();
    IScriptManager* manager = nullptr;
    if (!create || !create(&manager, nullptr, nullptr)) return nullptr;
    return manager;
}

void BM_ConfigManagerCreate(benchmark::State& state) {
    const Tree& tree = GameSizeTree();
    if (!tree.ok) return state.SkipWithError("no game-size tree");
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IScriptManager* scripts = CreateScriptManager();
        if (!scripts) return state.SkipWithError("no script manager");
        g_Global.m_pScriptManager = scripts;
        size_t before = mallinfo2().uordblks;
        std::unique_ptr<CConfigManager> manager(new CConfigManager);
        state.ResumeTiming();
        int loaded = manager->Create();
        state.PauseTiming();
        g_Global.m_pScriptManager = nullptr;
        scripts->Release();  // what remains is what the tables hold
        held = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        manager.reset();
        state.ResumeTiming();
        if (!loaded) return state.SkipWithError("the game-size tree did not load");
    }
    Report(state, tree);
    state.counters["tables MB"] = held / 1e6;
}
BENCHMARK(BM_ConfigManagerCreate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
