/*
 * Turns what a test run leaves on disk into values that a test can compare. ProgramRuns reads a
 * record file again and again, because another process writes it, and ParseRuns turns the bytes
 * into one argument list per finished run.
 */
#include "host_test_support.h"

#include "test_paths.h"

#include <chrono>
#include <string.h>
#include <thread>

namespace hosttest {

std::string ExecutableBaseName() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    size_t slash = s.rfind('\\');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

bool FileExists(const std::string& path) {
    FILE* f = PlatOpenFile(path.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

namespace {

// The lines [run], arg=a, arg=b, [end] give one run holding a and b. Lines outside a run are
// ignored, and a second [run] before an [end] drops what was collected.
std::vector<std::vector<std::string>> ParseRuns(const std::string& bytes) {
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> current;
    bool open = false;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t end = bytes.find("\r\n", i);
        if (end == std::string::npos) break;  // a run still being written
        std::string line = bytes.substr(i, end - i);
        i = end + 2;
        if (line == "[run]") {
            current.clear();
            open = true;
        } else if (line == "[end]" && open) {
            runs.push_back(current);  // only whole runs count
            open = false;
        } else if (open && line.compare(0, 4, "arg=") == 0) {
            current.push_back(line.substr(4));
        }
    }
    return runs;
}

}  // namespace

std::vector<std::vector<std::string>> ProgramRuns(const char* recordFile, size_t expectedRuns) {
    std::vector<std::vector<std::string>> runs;
    // Real time: the program is another process. Bounded at 20 s; nothing asserts on it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        std::string bytes;
        if (testsupport::ReadFileBytes(recordFile, &bytes)) runs = ParseRuns(bytes);
        // Extra runs are returned as well, and after the time limit there may be too few, so the
        // caller has to check the count.
        if (runs.size() >= expectedRuns) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return runs;
}

}  // namespace hosttest
