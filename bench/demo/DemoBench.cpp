// Figures of the bundled game, each a process started the way a user starts it:
// - launch to "main.lua" running: the client, headless, on a bundle whose main.lua prints one
//   line, timed from the spawn to that line; beside it, the plain Lua 5.1 interpreter running
//   the same script (a bare Lua state: the floor any host pays), and their ratio;
// - the demo's memory: the bundled game run headless for 1 and for 600 frames (its title scene,
//   offline), the largest resident set of the process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kMarker = "main.lua running";

struct Run {
    double secondsToMarker = -1;
    long maxResidentKiB = 0;
};

// Spawns argv with stdout on a pipe; times the first line holding the marker (when asked),
// then lets the process finish and collects its peak memory.
Run spawnAndWait(const std::vector<std::string>& args, bool waitForMarker) {
    Run run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    std::string seen;
    char chunk[4096];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0) {
        seen.append(chunk, (size_t)n);
        if (waitForMarker && run.secondsToMarker < 0 && seen.find(kMarker) != std::string::npos) {
            run.secondsToMarker =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    close(out[0]);
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) == pid)
        run.maxResidentKiB = usage.ru_maxrss;
    return run;
}

std::string scratchHome() {
    static std::string home;
    if (home.empty()) {
        char pattern[] = "/tmp/bm-bench-demo-XXXXXX";
        if (mkdtemp(pattern))
            home = pattern;
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        mkdir((home + "/cache").c_str(), 0700);
        mkdir((home + "/config").c_str(), 0700);
    }
    return home;
}

double g_client = 0, g_lua = 0;

void BM_LaunchToMainLua(benchmark::State& state) {
    scratchHome();
    double total = 0;
    for (auto _ : state) {
        Run run = spawnAndWait(
            {BM_CLIENT, "--headless", "--frames", "0", "--bundle", BM_EMPTY_BUNDLE}, true);
        if (run.secondsToMarker < 0) {
            state.SkipWithError("the client did not run main.lua");
            return;
        }
        state.SetIterationTime(run.secondsToMarker);
        total += run.secondsToMarker;
    }
    g_client = total / state.iterations();
    state.counters["ms"] = g_client * 1e3;
}

void BM_BareLuaSameScript(benchmark::State& state) {
    std::string script = std::string(BM_EMPTY_BUNDLE) + "/main.lua";
    double total = 0;
    for (auto _ : state) {
        Run run = spawnAndWait({BM_LUA_INTERPRETER, script}, true);
        if (run.secondsToMarker < 0) {
            state.SkipWithError("the Lua interpreter did not run the script");
            return;
        }
        state.SetIterationTime(run.secondsToMarker);
        total += run.secondsToMarker;
    }
    g_lua = total / state.iterations();
    state.counters["ms"] = g_lua * 1e3;
    if (g_client > 0)
        state.counters["client_over_bare_lua"] = g_client / g_lua;
}

// The largest resident set of the bundled game run headless for state.range(0) frames: after
// one frame it is what the launch costs, after 600 what the running game adds to it.
void BM_DemoMemoryAfterFrames(benchmark::State& state) {
    scratchHome();
    std::string frames = std::to_string(state.range(0));
    long peak = 0;
    for (auto _ : state) {
        Run run = spawnAndWait(
            {BM_CLIENT, "--headless", "--fixed-dt", "--frames", frames, "--bundle", BM_GAME_BUNDLE},
            false);
        peak = run.maxResidentKiB;
    }
    state.counters["max_rss_MiB"] = peak / 1024.0;
}

}  // namespace

BENCHMARK(BM_LaunchToMainLua)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareLuaSameScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DemoMemoryAfterFrames)->Arg(1)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
