// Benchmarks of the configuration tables over the game-size tree (demogen's game-size mode,
// written once into a fresh folder that becomes the current folder):
//  - CConfigManager::Create, every load step through the real script manager of TablePatch.dll;
//  - reading the same files' bytes alone;
//  - reading and parsing them with the script parser alone (no loader).
// Each reports bytes and rows (table lines) per second; Create also reports the heap its tables
// hold once loaded (blocks of the heap and blocks mapped on their own alike) and, in its label,
// the three load steps that hold most of it, measured step by step in one more untimed load,
// and what the goods table holds more once every equipment record was asked for (each makes
// its 22 grade entries on its first lookup).
// The loaders' share of Create is Create's time less the parse run's.
#include "win32.h"

#include "CConfigManager.h"
#include "DemoGameSize.h"
#include "DemoGoods.h"
#include "GameObjects.h"
#include "IScriptManager.h"
#include "ScriptParser.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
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

// The bytes the program's allocations hold: in the heap's arena and in blocks mapped alone.
double HeapBytes() {
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
}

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

// Asks for grades 21 and 0 of every equipment row of the game-size tree (the demo equipment ids
// and their copies, 100000 apart, until the first id the table lacks); the rows asked.
int AskEveryEquipment(CConfigManager& manager) {
    int rows = 0;
    for (const demogen::GoodsDef& g : demogen::DemoGoods(demogen::GoodsFile::Equipment)) {
        for (int id = g.columns[0]; id > 0 && manager.GetEquipment(id, 21)->goods.goodsId == id; id += 100000) {
            if (manager.GetEquipment(id, 0)->goods.goodsId == id) ++rows;
        }
    }
    return rows;
}

// The heap each load step's tables hold once loaded, in one untimed load step by step: the
// three largest as "name MB" (largest first); then the heap that asking for every equipment
// record adds (*asked bytes, *askedRows rows); false when the tree did not load.
bool HeapByStep(std::string* largest, double* asked, int* askedRows) {
    IScriptManager* scripts = CreateScriptManager();
    if (!scripts) return false;
    g_Global.m_pScriptManager = scripts;
    std::unique_ptr<CConfigManager> manager(new CConfigManager);
    std::vector<std::pair<double, const char*>> steps;
    bool loaded = true;
    double before = HeapBytes();
    for (int step = 1; step <= CConfigManager::StepCount() && loaded; ++step) {
        loaded = manager->CreateStep(step) != 0;
        double after = HeapBytes();
        steps.emplace_back(after - before, CConfigManager::StepLoaderName(step));
        before = after;
    }
    *asked = 0;
    *askedRows = 0;
    if (loaded) {
        before = HeapBytes();
        *askedRows = AskEveryEquipment(*manager);
        *asked = HeapBytes() - before;
    }
    g_Global.m_pScriptManager = nullptr;
    scripts->Release();
    manager.reset();
    std::sort(steps.begin(), steps.end(), [](const std::pair<double, const char*>& a,
                                             const std::pair<double, const char*>& b) { return a.first > b.first; });
    largest->clear();
    for (size_t i = 0; i < steps.size() && i < 3; ++i) {
        char part[96];
        snprintf(part, sizeof part, "%s%s %.1f MB", i ? ", " : "", steps[i].second, steps[i].first / 1e6);
        *largest += part;
    }
    return loaded;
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
        double before = HeapBytes();
        std::unique_ptr<CConfigManager> manager(new CConfigManager);
        state.ResumeTiming();
        int loaded = manager->Create();
        state.PauseTiming();
        g_Global.m_pScriptManager = nullptr;
        scripts->Release();  // what remains is what the tables hold
        held = HeapBytes() - before;
        manager.reset();
        state.ResumeTiming();
        if (!loaded) return state.SkipWithError("the game-size tree did not load");
    }
    std::string largest;
    double asked = 0;
    int askedRows = 0;
    if (!HeapByStep(&largest, &asked, &askedRows)) return state.SkipWithError("the game-size tree did not load step by step");
    Report(state, tree);
    state.counters["tables MB"] = held / 1e6;
    state.counters["equipment asked MB"] = asked / 1e6;
    state.counters["equipment rows"] = askedRows;
    state.SetLabel("tables' heap once loaded, most in " + largest);
}
BENCHMARK(BM_ConfigManagerCreate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
