// Figures of the network client: the chunked cipher against raw EVP over the same 64 KiB,
// enciphered 64-byte packets through a connection to the dev server's echo (throughput and the
// median ping-pong round trip), and what an idle connection's worker costs.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "DevServerProcess.h"
#include "GameConnection.h"
#include "crypto_helper.h"

extern char** environ;

namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";
const size_t kBytes = 64 * 1024;

std::string payload() {
    std::string p(kBytes, '\0');
    for (size_t i = 0; i < kBytes; ++i)
        p[i] = (char)(i * 131 + 7);
    return p;
}

void BM_EncryptBuffer64K(benchmark::State& state) {
    std::string data = payload();
    Tessel::Buffer source;
    source.copyIn(data.data(), (uint32_t)data.size());
    for (auto _ : state) {
        Tessel::Buffer out;
        Tessel::encryptBuffer(source, out, kKey);
        benchmark::DoNotOptimize(out.readAvailable());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kBytes);
}

void BM_DecryptBuffer64K(benchmark::State& state) {
    std::string data = payload();
    Tessel::Buffer source, sealed;
    source.copyIn(data.data(), (uint32_t)data.size());
    Tessel::encryptBuffer(source, sealed, kKey);
    for (auto _ : state) {
        Tessel::Buffer out;
        Tessel::decryptBuffer(sealed, out, kKey);
        benchmark::DoNotOptimize(out.readAvailable());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kBytes);
}

// Raw EVP AES-256-CBC over the same bytes, one chain, key set up every call like ours.
void rawEvp(benchmark::State& state, bool encrypt) {
    std::string data = payload();
    std::vector<unsigned char> out(kBytes + 16);
    unsigned char iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0;
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(kKey.data()), iv, encrypt);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_CipherUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(data.data()),
                         (int)kBytes);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed((int64_t)state.iterations() * kBytes);
}
void BM_RawEvpEncrypt64K(benchmark::State& state) {
    rawEvp(state, true);
}
void BM_RawEvpDecrypt64K(benchmark::State& state) {
    rawEvp(state, false);
}

BENCHMARK(BM_EncryptBuffer64K);
BENCHMARK(BM_RawEvpEncrypt64K);
BENCHMARK(BM_DecryptBuffer64K);
BENCHMARK(BM_RawEvpDecrypt64K);

// --- a connection to the dev server --------------------------------------------------------

// The dev server of this build.
class DevServer : public DevServerProcess {
public:
    DevServer() : DevServerProcess(BM_BINARY_DIR) {}
};

ProtocolPacket* waitFor(Tessel::GameConnection* connection, int type) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ProtocolPacket* p = connection->getPacket()) {
            if (p->type() == type)
                return p;
            p->release();
        }
    }
    return nullptr;
}

// Connects with the key handshake and one enciphered echo, so both directions are enciphered.
Tessel::GameConnection* openEnciphered(int port, Tessel::IOManager* manager = nullptr) {
    Tessel::GameConnection* connection = new Tessel::GameConnection("127.0.0.1", port, manager);
    if (connection->connect() != 0)
        return connection;
    connection->start();
    ProtocolPacket hello;
    hello.type(1);
    connection->sendPacket(&hello);
    ProtocolPacket* keys = waitFor(connection, 2);
    if (!keys)
        return connection;
    keys->readInt();
    connection->sendKey(keys->readString(32));
    connection->readKey(keys->readString(32));
    keys->release();
    ProtocolPacket echo;
    echo.type(20);
    connection->sendPacket(&echo);
    if (ProtocolPacket* p = waitFor(connection, 21))
        p->release();
    return connection;
}

ProtocolPacket* echoPacket() {
    ProtocolPacket* p = new ProtocolPacket();
    p->type(20);
    for (int i = 0; i < 16; ++i)
        p->writeInt(i);  // a 64-byte body
    return p;
}

void BM_EncipheredEchoThroughput(benchmark::State& state) {
    DevServer server;
    Tessel::GameConnection* connection = openEnciphered(server.port());
    ProtocolPacket* packet = echoPacket();
    const int window = 512;
    int64_t total = 0;
    for (auto _ : state) {
        const int count = 100000;
        int sent = 0, received = 0;
        while (received < count) {
            while (sent < count && sent - received < window) {
                connection->sendPacket(packet);
                ++sent;
            }
            int drained = 0;
            while (ProtocolPacket* reply = connection->getPacket()) {
                reply->release();
                ++drained;
            }
            received += drained;
            // Like a game polling each frame, only much more often: no spinning on the queue.
            if (!drained)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            if (connection->getState() != Tessel::GameConnection::CONNECTION_STATE_OPEN) {
                state.SkipWithError("connection failed");
                break;
            }
        }
        total += count;
    }
    state.counters["packets_per_s_each_way"] =
        benchmark::Counter((double)total, benchmark::Counter::kIsRate);
    packet->release();
    connection->release();
}
BENCHMARK(BM_EncipheredEchoThroughput)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EncipheredPingPong(benchmark::State& state) {
    DevServer server;
    Tessel::GameConnection* connection = openEnciphered(server.port());
    ProtocolPacket* packet = echoPacket();
    std::vector<double> trips;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        connection->sendPacket(packet);
        ProtocolPacket* reply = waitFor(connection, 21);
        auto end = std::chrono::steady_clock::now();
        if (!reply) {
            state.SkipWithError("no reply");
            break;
        }
        reply->release();
        trips.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    }
    if (!trips.empty()) {
        std::sort(trips.begin(), trips.end());
        state.counters["median_round_trip_us"] = trips[trips.size() / 2];
        state.counters["p99_round_trip_us"] = trips[trips.size() * 99 / 100];
    }
    packet->release();
    connection->release();
}
BENCHMARK(BM_EncipheredPingPong)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

double processCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// An idle, started connection: how often its worker wakes and how much CPU it takes while the
// main thread sleeps.
void BM_IdleWorker(benchmark::State& state) {
    DevServer server;
    Tessel::IOManager* manager = new Tessel::IOManager(1);
    Tessel::GameConnection* connection = openEnciphered(server.port(), manager);
    double seconds = 2.0;
    uint64_t wakeups = 0;
    double cpu = 0;
    for (auto _ : state) {
        uint64_t before = manager->wakeups();
        double cpuBefore = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        cpu += processCpuSeconds() - cpuBefore;
        wakeups += manager->wakeups() - before;
    }
    state.counters["wakeups_per_s"] = wakeups / (seconds * state.iterations());
    state.counters["cpu_share_percent"] = 100.0 * cpu / (seconds * state.iterations());
    connection->release();
    delete manager;
}
BENCHMARK(BM_IdleWorker)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
