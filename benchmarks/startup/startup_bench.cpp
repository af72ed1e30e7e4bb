// Start-up of the client: the client program (VRDNGame, beside this program) is started the
// way the desktop launcher starts it, over the demo world (written once into a fresh folder
// by the generator beside this program, removed at exit), with no display. Each iteration is
// one process, timed from just before it is started to the first frame drawn on the world:
// the first drawing after which most of a top-level window's client area is lit (the map's
// ground covers it; before the world the client area is black). The platform reports every
// drawing on a top-level window, with its time and how much of the client area is lit, on
// the descriptor PLAT_DRAWN_FD names; the process is killed once the frame is seen. Reported:
// the median and worst start-up, and the median time to the first drawing of any kind (the
// main window shown). A second row starts the client over the same world with game-size
// configuration tables (the generator's game-size mode, as the configuration benchmark writes
// them, over the demo's scripts).
#include <benchmark/benchmark.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int kStarts = 10;
const int kLitPermille = 500;     // "most of the client area"
const double kGiveUpMs = 20000;   // a start that shows no world by then has failed
const int kGameSizeRows = 5000;   // rows a table in the game-size world (as benchmarks/config)

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string ProgramFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    return std::filesystem::path(path).parent_path().string();
}

struct DemoWorld {
    ~DemoWorld() {
        if (folder.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::string client;
    std::string error;
};

DemoWorld MakeWorld(bool gameSize) {
    DemoWorld w;
    const std::string bin = ProgramFolder();
    w.client = bin + "/VRDNGame";
    if (access(w.client.c_str(), X_OK) != 0) {
        w.error = "no client program at " + w.client;
        return w;
    }
    char folder[] = "/tmp/startup_bench_XXXXXX";
    if (!mkdtemp(folder)) {
        w.error = std::string("no scratch folder: ") + strerror(errno);
        return w;
    }
    w.folder = folder;
    const std::string generate = "'" + bin + "/demogen' '" + w.folder + "' >/dev/null";
    if (system(generate.c_str()) != 0) {
        w.error = "the demo world could not be generated";
        return w;
    }
    if (gameSize) {
        const std::string tables = "'" + bin + "/demogen' --game-size '" + w.folder + "' " +
                                   std::to_string(kGameSizeRows) + " >/dev/null";
        if (system(tables.c_str()) != 0) w.error = "the game-size tables could not be generated";
    }
    return w;
}

const DemoWorld& World() {
    static DemoWorld world = MakeWorld(false);
    return world;
}

const DemoWorld& GameSizeWorld() {
    static DemoWorld world = MakeWorld(true);
    return world;
}

struct Start {
    bool ok = false;
    double firstDrawingMs = 0;  // from the start to the first drawing on a top-level window
    double worldMs = 0;         // from the start to the first frame on the world
    std::string error;
};

// Reads "drawn <ns> <window> <permille>" lines until one shows a lit client area.
void Watch(int fd, double startMs, Start* s) {
    std::string pending;
    bool anyDrawing = false;
    char buf[4096];
    for (;;) {
        const double left = kGiveUpMs - (NowMs() - startMs);
        if (left <= 0) {
            s->error = "no frame on the world within 20 s";
            return;
        }
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, int(left) + 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            s->error = "the client ended before it drew the world";
            return;
        }
        pending.append(buf, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            unsigned long long ns = 0, window = 0;
            int permille = -1;
            if (sscanf(pending.substr(0, end).c_str(), "drawn %llu %llu %d", &ns, &window, &permille) != 3) continue;
            const double at = double(ns) / 1e6 - startMs;
            if (!anyDrawing) {
                anyDrawing = true;
                s->firstDrawingMs = at;
            }
            if (permille >= kLitPermille) {
                s->worldMs = at;
                s->ok = true;
                return;
            }
        }
    }
}

Start StartClient(const DemoWorld& world) {
    Start s;
    int fds[2];
    if (pipe(fds) != 0) {
        s.error = "no pipe";
        return s;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const double startMs = NowMs();
    pid_t child = fork();
    if (child == 0) {
        if (chdir(world.folder.c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        char fd[16];
        snprintf(fd, sizeof fd, "%d", fds[1]);
        setenv("PLAT_DRAWN_FD", fd, 1);
        setenv("PLAT_HEADLESS", "1", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(world.client.c_str(), world.client.c_str(), "-h", "VardaLaunchToken18", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        s.error = "the client could not be started";
        return s;
    }
    Watch(fds[0], startMs, &s);
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    return s;
}

void RunStarts(benchmark::State& state, const DemoWorld& world, const char* label) {
    if (!world.error.empty()) {
        state.SkipWithError(world.error.c_str());
        return;
    }
    // One start first, so that every timed start finds the files in the system's cache.
    Start warm = StartClient(world);
    if (!warm.ok) {
        state.SkipWithError(warm.error.c_str());
        return;
    }
    std::vector<double> starts, drawings;
    for (auto _ : state) {
        Start s = StartClient(world);
        if (!s.ok) {
            state.SkipWithError(s.error.c_str());
            break;
        }
        state.SetIterationTime(s.worldMs / 1e3);
        starts.push_back(s.worldMs);
        drawings.push_back(s.firstDrawingMs);
    }
    state.counters["median_ms"] = Median(starts);
    state.counters["worst_ms"] = starts.empty() ? 0 : *std::max_element(starts.begin(), starts.end());
    state.counters["first_drawing_ms"] = Median(drawings);
    state.SetLabel(label);
}

void BM_StartUpToFirstWorldFrame(benchmark::State& state) {
    RunStarts(state, World(), "start-up: process start to the first frame drawn on the demo world, no display");
}
BENCHMARK(BM_StartUpToFirstWorldFrame)->Iterations(kStarts)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUpGameSizeTables(benchmark::State& state) {
    RunStarts(state, GameSizeWorld(),
              "start-up: the same, the configuration tables game-sized (5000 rows a table), no display");
}
BENCHMARK(BM_StartUpGameSizeTables)->Iterations(kStarts)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
