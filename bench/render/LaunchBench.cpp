// Launch to the first frame, headless, against its anchor in the same run: the client
// (`brightmoor --headless --frames 1` on a minimal bundle: one scene with a colour layer, so
// that a frame is really drawn) and a process that only creates the EGL context and the
// offscreen frame (bench_egl_anchor). Each iteration starts both, one after the other, and
// times each from the spawn to its exit. The counters are the medians of the run in
// milliseconds, and their ratio. A second anchor (the same with one shader program compiled and
// linked) shows the driver's one-time cost of a first program, which every drawn frame pays:
// ratio_to_egl_and_program is the client against that floor. BM_LAUNCH_CLIENT names another client
// binary to time instead.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path binDir() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

// A bundle whose main.lua shows one blue layer: the first frame draws it.
std::string minimalBundle() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/bm_launch_bench_XXXXXX";
        if (!mkdtemp(tmpl))
            return std::string();
        dir = tmpl;
        std::ofstream(dir + "/main.lua")
            << "local scene = CCScene:create()\n"
               "scene:addChild(CCLayerColor:create(ccc4(0, 0, 255, 255)))\n"
               "CCDirector:sharedDirector():runWithScene(scene)\n";
    }
    return dir;
}

// Wall time from spawning the program to its exit, in milliseconds; negative on failure.
double runMs(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_HeadlessLaunchToFirstFrame(benchmark::State& state) {
    // BM_LAUNCH_CLIENT names another client binary (to compare two builds in one run).
    const char* other = getenv("BM_LAUNCH_CLIENT");
    std::string client = other && *other ? other : (binDir() / "brightmoor").string();
    std::string anchor = (binDir() / "bench_egl_anchor").string();
    std::string bundle = minimalBundle();
    std::vector<double> launch, egl, eglProgram;
    for (auto _ : state) {
        double a = runMs({anchor});
        double p = runMs({anchor, "--with-program"});
        double l = runMs({client, "--headless", "--frames", "1", "--bundle", bundle});
        if (a < 0 || p < 0 || l < 0) {
            state.SkipWithError("a launch failed (no headless EGL, or the client is missing)");
            return;
        }
        egl.push_back(a);
        eglProgram.push_back(p);
        launch.push_back(l);
        state.SetIterationTime(l / 1000.0);
    }
    double l = median(launch), a = median(egl), p = median(eglProgram);
    state.counters["launch_ms"] = l;
    state.counters["egl_context_ms"] = a;
    state.counters["ratio"] = a > 0 ? l / a : 0;
    state.counters["egl_and_program_ms"] = p;
    state.counters["ratio_to_egl_and_program"] = p > 0 ? l / p : 0;
}
BENCHMARK(BM_HeadlessLaunchToFirstFrame)
    ->UseManualTime()
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
