// The update manager's figures against the system's tools on the same files in the same run:
// unpacking (AssetsManager::unpackArchive against `unzip`) and downloading from loopback (an
// update of a one-entry stored archive against `curl -o`). Peak memory is the growth of the
// resident high-water mark during one pass (reset before it through /proc/self/clear_refs; the
// tools' own is read from their rusage).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AssetsManager/AssetsManager.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCScheduler.h"
#include "CCUserDefault.h"
#include "DevServerProcess.h"
#include "ZipWriter.h"

using namespace cocos2d;
using namespace cocos2d::extension;
namespace fs = std::filesystem;

namespace {

fs::path scratch() {
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("bm_bench_updates_" + std::to_string(getpid()));
        fs::create_directories(d / "serve");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(
                fs::temp_directory_path() / ("bm_bench_updates_" + std::to_string(getpid())), ec);
        });
        return d;
    }();
    return dir;
}

// 2,000 files of 10,000 bytes: half incompressible bytes, half text, as game resources mix.
const std::string& unpackArchive() {
    static std::string path = [] {
        std::mt19937 rng(42);
        std::vector<ZipEntry> entries;
        for (int d = 0; d < 20; ++d) {
            std::string dir = "res" + std::to_string(d) + "/";
            entries.push_back({dir, ""});
            for (int f = 0; f < 100; ++f) {
                std::string data(10000, '\0');
                for (size_t i = 0; i < data.size(); ++i)
                    data[i] = i < 5000 ? static_cast<char>(rng()) : "local x = 1\n"[i % 12];
                entries.push_back({dir + "file" + std::to_string(f) + ".bin", data});
            }
        }
        std::string p = (scratch() / "unpack.zip").string();
        writeZip(p, entries);
        return p;
    }();
    return path;
}

long peakKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs a command without a shell; returns its peak resident size in KiB (-1 when it failed).
long runTool(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

void BM_UnpackAssetsManager(benchmark::State& state) {
    const std::string& archive = unpackArchive();
    std::string out = (scratch() / "am_out/").string();
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        resetPeak();
        long before = peakKiB();
        state.ResumeTiming();
        if (!AssetsManager::unpackArchive(out, archive))
            state.SkipWithError("unpacking failed");
        state.PauseTiming();
        peak = std::max(peak, peakKiB() - before);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(archive)));
    state.counters["peak_growth_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_UnpackAssetsManager)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnpackUnzipCommand(benchmark::State& state) {
    const std::string& archive = unpackArchive();
    std::string out = (scratch() / "unzip_out").string();
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        long kib = runTool({"unzip", "-qo", archive, "-d", out});
        if (kib < 0)
            state.SkipWithError("unzip failed");
        peak = std::max(peak, kib);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(archive)));
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_UnpackUnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

DevServerProcess& server() {
    // Stopped when the program ends (the static's destructor).
    static std::unique_ptr<DevServerProcess> s([] {
        std::string data(20 * 1024 * 1024, '\0');
        std::mt19937 rng(7);
        for (char& c : data)
            c = static_cast<char>(rng());
        writeZip((scratch() / "serve/1.0.1.zip").string(), {{"big.bin", data}}, 0);
        std::ofstream(scratch() / "serve/version.json")
            << "{\"code\":0,\"data\":[{\"bundleVersion\":\"0\",\"bundleFileUrl\":\"\","
               "\"resourceVersion\":\"1.0.1\",\"resourceFileUrl\":\"URL\"}]}";
        return new DevServerProcess(BM_BINARY_DIR, {"--http-root", (scratch() / "serve").string()});
    }());
    return *s;
}

void BM_DownloadAssetsManager(benchmark::State& state) {
    DevServerProcess& s = server();
    std::string url = s.httpBase() + "/1.0.1.zip";
    {
        std::ifstream in(scratch() / "serve/version.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = text.find("URL");
        if (at != std::string::npos)
            text.replace(at, 3, url);
        std::ofstream(scratch() / "serve/version.json") << text;
    }
    CCUserDefault::setPathForTesting((scratch() / "config").string());
    fs::create_directories(scratch() / "config");
    std::string store = (scratch() / "am_store/").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(store);
        fs::create_directories(store);
        CCUserDefault::sharedUserDefault()->setStringForKey("current-version-code", "");
        AssetsManager manager;
        manager.setStoragePath(store.c_str());
        manager.setVersionFileUrl((s.httpBase() + "/version.json").c_str());
        manager.checkUpdate();
        state.ResumeTiming();
        manager.update();
        while (manager.isUpdating())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.PauseTiming();
        manager.pumpMessages();
        if (manager.getResourceVersion() != "1.0.1")
            state.SkipWithError("update failed");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * 20 * 1024 * 1024);
}
BENCHMARK(BM_DownloadAssetsManager)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadCurlCommand(benchmark::State& state) {
    DevServerProcess& s = server();
    std::string out = (scratch() / "curl.zip").string();
    for (auto _ : state) {
        if (runTool({"curl", "-s", "-o", out, s.httpBase() + "/1.0.1.zip"}) < 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * 20 * 1024 * 1024);
}
BENCHMARK(BM_DownloadCurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
