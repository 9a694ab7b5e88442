// The update manager's figures against the system's tools on the same files in the same run,
// rounds alternated and medians compared: unpacking (AssetsManager::unpackArchive against
// `unzip`), the archive's transfer from loopback alone (AssetsManager::download against
// `curl -o`), and a whole update of a one-entry stored archive against the same curl transfer.
// Peak memory is the growth of the resident high-water mark during one unpacking (reset before
// it through /proc/self/clear_refs; unzip's own is read from its rusage).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
// What it prints goes to `output` when given, else nowhere.
long runTool(std::vector<std::string> args, std::string* output = nullptr) {
    int pipeFds[2] = {-1, -1};
    if (output && pipe(pipeFds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        dup2(output ? pipeFds[1] : open("/dev/null", O_WRONLY), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (output) {
        close(pipeFds[1]);
        char buf[256];
        ssize_t n;
        while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
            output->append(buf, static_cast<size_t>(n));
        close(pipeFds[0]);
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

double millisSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

const int kRounds = 7;

// AssetsManager::unpackArchive and `unzip -qo` on the same archive into fresh folders, rounds
// alternated; the medians and their ratio (the aim: at most 1.2x unzip's time).
void BM_UnpackVsUnzip(benchmark::State& state) {
    const std::string& archive = unpackArchive();
    std::string ours = (scratch() / "am_out/").string();
    std::string theirs = (scratch() / "unzip_out").string();
    std::vector<double> oursMs, unzipMs;
    long growth = 0, unzipPeak = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            fs::remove_all(ours);
            fs::create_directories(ours);
            resetPeak();
            long before = peakKiB();
            auto begin = std::chrono::steady_clock::now();
            if (!AssetsManager::unpackArchive(ours, archive)) {
                state.SkipWithError("unpacking failed");
                return;
            }
            oursMs.push_back(millisSince(begin));
            growth = std::max(growth, peakKiB() - before);

            fs::remove_all(theirs);
            begin = std::chrono::steady_clock::now();
            long kib = runTool({"unzip", "-qo", archive, "-d", theirs});
            if (kib < 0) {
                state.SkipWithError("unzip failed");
                return;
            }
            unzipMs.push_back(millisSince(begin));
            unzipPeak = std::max(unzipPeak, kib);
        }
    }
    state.counters["ours_ms"] = median(oursMs);
    state.counters["unzip_ms"] = median(unzipMs);
    state.counters["time_ratio"] = median(oursMs) / median(unzipMs);
    state.counters["peak_growth_KiB"] = static_cast<double>(growth);
    state.counters["unzip_peak_KiB"] = static_cast<double>(unzipPeak);
}
BENCHMARK(BM_UnpackVsUnzip)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

const size_t kServedBytes = 20 * 1024 * 1024;

DevServerProcess& server() {
    // Stopped when the program ends (the static's destructor).
    static std::unique_ptr<DevServerProcess> s([] {
        std::string data(kServedBytes, '\0');
        std::mt19937 rng(7);
        for (char& c : data)
            c = static_cast<char>(rng());
        writeZip((scratch() / "serve/1.0.1.zip").string(), {{"big.bin", data}}, 0);
        return new DevServerProcess(BM_BINARY_DIR, {"--http-root", (scratch() / "serve").string()});
    }());
    return *s;
}

std::string archiveUrl() {
    return server().httpBase() + "/1.0.1.zip";
}

// One `curl -s -o` of the archive: the command's time (start to exit, as a user runs it) and
// the transfer's own as curl reports it (%{time_total}, without its start-up); -1 when it failed.
struct CurlRun {
    double commandMs = -1;
    double transferMs = -1;
};

CurlRun runCurl() {
    CurlRun run;
    std::string said;
    auto begin = std::chrono::steady_clock::now();
    if (runTool({"curl", "-s", "-w", "%{time_total}", "-o", (scratch() / "curl.zip").string(),
                 archiveUrl()},
                &said) < 0)
        return run;
    run.commandMs = millisSince(begin);
    run.transferMs = atof(said.c_str()) * 1000;
    return run;
}

double megabytesPerSecond(double millis) {
    return static_cast<double>(fs::file_size(scratch() / "serve/1.0.1.zip")) / 1e6 /
           (millis / 1000);
}

// The archive's transfer alone (AssetsManager::download into an empty storage path) against
// `curl -s -o` on the same URL, rounds alternated (the aim: at least 0.8x curl's throughput).
void BM_TransferVsCurl(benchmark::State& state) {
    std::string store = (scratch() / "am_store/").string();
    AssetsManager::UpdateEntry entry{"0", "", "1.0.1", archiveUrl()};
    std::vector<double> oursMs, curlMs, curlTransferMs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            fs::remove_all(store);
            fs::create_directories(store);
            AssetsManager manager;
            auto begin = std::chrono::steady_clock::now();
            if (!manager.download(store, entry)) {
                state.SkipWithError("download failed");
                return;
            }
            oursMs.push_back(millisSince(begin));
            manager.pumpMessages();
            CurlRun curl = runCurl();
            if (curl.commandMs < 0) {
                state.SkipWithError("curl failed");
                return;
            }
            curlMs.push_back(curl.commandMs);
            curlTransferMs.push_back(curl.transferMs);
        }
    }
    state.counters["ours_MBps"] = megabytesPerSecond(median(oursMs));
    state.counters["curl_MBps"] = megabytesPerSecond(median(curlMs));
    state.counters["throughput_ratio"] = median(curlMs) / median(oursMs);
    // Against curl's transfer alone (its process start-up left out): the stricter anchor.
    state.counters["curl_transfer_MBps"] = megabytesPerSecond(median(curlTransferMs));
    state.counters["transfer_ratio"] = median(curlTransferMs) / median(oursMs);
}
BENCHMARK(BM_TransferVsCurl)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// A whole update() of the one-entry archive (version check excluded; the transfer, unpacking
// its 20 MiB entry and the version message) against the same curl transfer.
void BM_UpdateVsCurl(benchmark::State& state) {
    std::string url = archiveUrl();
    std::ofstream(scratch() / "serve/version.json")
        << "{\"code\":0,\"data\":[{\"bundleVersion\":\"0\",\"bundleFileUrl\":\"\","
           "\"resourceVersion\":\"1.0.1\",\"resourceFileUrl\":\""
        << url << "\"}]}";
    CCUserDefault::setPathForTesting((scratch() / "config").string());
    fs::create_directories(scratch() / "config");
    std::string store = (scratch() / "am_store/").string();
    std::vector<double> oursMs, curlMs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            fs::remove_all(store);
            fs::create_directories(store);
            CCUserDefault::sharedUserDefault()->setStringForKey("current-version-code", "");
            AssetsManager manager;
            manager.setStoragePath(store.c_str());
            manager.setVersionFileUrl((server().httpBase() + "/version.json").c_str());
            manager.checkUpdate();
            auto begin = std::chrono::steady_clock::now();
            manager.update();
            while (manager.isUpdating())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            oursMs.push_back(millisSince(begin));
            manager.pumpMessages();
            if (manager.getResourceVersion() != "1.0.1") {
                state.SkipWithError("update failed");
                return;
            }
            CurlRun curl = runCurl();
            if (curl.commandMs < 0) {
                state.SkipWithError("curl failed");
                return;
            }
            curlMs.push_back(curl.commandMs);
        }
    }
    state.counters["ours_MBps"] = megabytesPerSecond(median(oursMs));
    state.counters["curl_MBps"] = megabytesPerSecond(median(curlMs));
    state.counters["throughput_ratio"] = median(curlMs) / median(oursMs);
}
BENCHMARK(BM_UpdateVsCurl)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
