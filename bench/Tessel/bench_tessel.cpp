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
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DevServerKeys.h"
#include "DevServerProcess.h"
#include "GameConnection.h"
#include "crypto_helper.h"
#include "plain_client.h"

// Registers benchmarks in three groups, each building its own objects, so they share nothing but
// constants. The cipher ones run payload() under kKey through the protocol's functions and through
// EVP. The connection ones start a DevServer, shake hands in openEnciphered and then trade echo
// packets: type 20 goes out and type 21 comes back. The side-by-side ones alternate the two
// contenders in short rounds and reduce them with median(), so that a slow spell of the machine
// touches both and a single bad round drops out.
extern char** environ;

namespace {

// AES-256 takes a 32-byte key, and the EVP calls below receive only a pointer without a length, so
// this string must not get shorter than 32 characters.
const std::string kKey = "0123456789abcdef0123456789abcdef";
// A whole number of 16-byte AES blocks (4096 of them), which lets the raw EVP runs work with
// padding switched off.
const size_t kBytes = 64 * 1024;

// Fills the buffer with a fixed pattern, the same on each run: bytes 0, 1 and 2 are 7, 138 and 13
// (269 modulo 256). As 131 is odd, each stretch of 256 bytes holds every byte value once.
std::string payload() {
    std::string p(kBytes, '\0');
    for (size_t i = 0; i < kBytes; ++i)
        p[i] = (char)(i * 131 + 7);
    return p;
}

// The output buffer is created inside the timed loop, so its allocation counts towards the figure.
// The same source serves each iteration, which requires encryptBuffer to leave its input readable.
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

// The ciphertext is made once before the loop, so only decryption and the growth of the output
// buffer are timed.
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
    // EVP may write up to one block more than it is given, hence the 16 spare bytes.
    std::vector<unsigned char> out(kBytes + 16);
    unsigned char iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0;
        // Passing cipher, key and IV again restarts the chain and repeats the key expansion, so
        // each iteration does the same work instead of continuing the previous one.
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(kKey.data()), iv, encrypt);
        // Without padding, one update over whole blocks writes all its output and holds nothing
        // back, so no final call is needed. It comes after the init because that call sets up the
        // cipher the setting applies to.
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
// The input here is the plain payload, not ciphertext. With padding off, whole blocks of any
// content decrypt without an error, and only the time matters.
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

// Polls the queue for up to five seconds and releases packets of other types on the way, so a
// caller must not expect those later. The packet returned belongs to the caller, who releases it;
// null means the time ran out. The loop never sleeps, which keeps round-trip times free of a
// timer's delay but occupies the calling thread.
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
    // A connection comes back even when a step fails, so the caller has one to release in every
    // case and learns of the failure from its state or from replies that don't arrive.
    Tessel::GameConnection* connection = new Tessel::GameConnection("127.0.0.1", port, manager);
    if (connection->connect() != 0)
        return connection;
    connection->start();
    // The hello goes out before any key is set, since the keys can only be derived from the
    // server's answer to it.
    ProtocolPacket hello;
    hello.type(1);
    std::string account = kDevServerTestAccount;
    hello.writeString(account);
    connection->sendPacket(&hello);
    ProtocolPacket* challenge = waitFor(connection, 2);
    if (!challenge)
        return connection;
    // Reads run through the body in order, so the leading integer is taken and dropped to reach
    // the string from which the keys are derived.
    challenge->readInt();
    std::string sendKey, readKey;
    devServerSessionKeys(kDevServerTestPassword, challenge->readString(32), sendKey, readKey);
    // Both keys must be in place before the echo below: its request is the first packet sent under
    // sendKey and its reply is read under readKey.
    connection->sendKey(sendKey);
    connection->readKey(readKey);
    challenge->release();
    ProtocolPacket echo;
    echo.type(20);
    connection->sendPacket(&echo);
    if (ProtocolPacket* p = waitFor(connection, 21))
        p->release();
    return connection;
}

// The caller owns the packet. The benchmarks send this one object over and over and release it
// once at the end.
ProtocolPacket* echoPacket() {
    ProtocolPacket* p = new ProtocolPacket();
    p->type(20);
    for (int i = 0; i < 16; ++i)
        p->writeInt(i);  // a 64-byte body
    return p;
}

void BM_EncipheredEchoThroughput(benchmark::State& state) {
    // Declared before the connection and destroyed on return, so the server outlives the
    // connection, which is released explicitly at the end.
    DevServer server;
    Tessel::GameConnection* connection = openEnciphered(server.port());
    ProtocolPacket* packet = echoPacket();
    const int window = 512;
    int64_t total = 0;
    for (auto _ : state) {
        const int count = 100000;
        int sent = 0, received = 0;
        while (received < count) {
            // Tops the flight up to the window: the first pass sends 512 packets, and after 40
            // replies the next pass sends 40 more. This keeps the pipe busy while bounding what
            // can pile up in the queues.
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
            // On a lost connection no more replies would come and received would never reach
            // count, so without this test the loop would run forever.
            if (connection->getState() != Tessel::GameConnection::CONNECTION_STATE_OPEN) {
                state.SkipWithError("connection failed");
                break;
            }
        }
        total += count;
    }
    // The rate divides by wall time because the benchmark is registered with UseRealTime. CPU time
    // of the main thread would mislead, as that thread sleeps while the worker does its share.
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
    // Guards the indexing below when the first reply already failed. With all 5000 trips the
    // sorted samples at 2500 and 4950 are reported.
    if (!trips.empty()) {
        std::sort(trips.begin(), trips.end());
        state.counters["median_round_trip_us"] = trips[trips.size() / 2];
        state.counters["p99_round_trip_us"] = trips[trips.size() * 99 / 100];
    }
    packet->release();
    connection->release();
}
BENCHMARK(BM_EncipheredPingPong)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Counts the CPU time of all threads of this process, so a connection's worker is included and
// sleeping adds nothing.
double processCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// An idle, started connection: how often its worker wakes and how much CPU it takes while the
// main thread sleeps.
void BM_IdleWorker(benchmark::State& state) {
    DevServer server;
    // The benchmark supplies its own manager in order to read its wakeup counter.
    Tessel::IOManager* manager = new Tessel::IOManager(1);
    Tessel::GameConnection* connection = openEnciphered(server.port(), manager);
    double seconds = 2.0;
    uint64_t wakeups = 0;
    double cpu = 0;
    for (auto _ : state) {
        // Both counters are read before and after the sleep, so the handshake's wakeups and CPU
        // time stay out. For example, 0.01 s of CPU over the 2 s gives 0.5 percent.
        uint64_t before = manager->wakeups();
        double cpuBefore = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        cpu += processCpuSeconds() - cpuBefore;
        wakeups += manager->wakeups() - before;
    }
    state.counters["wakeups_per_s"] = wakeups / (seconds * state.iterations());
    state.counters["cpu_share_percent"] = 100.0 * cpu / (seconds * state.iterations());
    // The connection was opened on this manager, so it is let go first and the manager deleted
    // after it.
    connection->release();
    delete manager;
}
BENCHMARK(BM_IdleWorker)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// --- side by side with the plain C client -----------------------------------------------------
//
// Each figure below runs GameConnection and the plain client (plain_client.h) alternately in the
// same process against the same dev server, five times, and reports the medians and their ratio.

double median(std::vector<double> values) {
    // Sorts its own copy, leaving the caller's samples in order. The values must not be empty;
    // five values give the third smallest, and an even count gives the upper of the two middle
    // ones.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct RateSample {
    double perSecond;
    double cpuMicrosPerPacket;
};

// The body is built from 4-byte integers, so a size that is no multiple of 4 is rounded down: 64
// gives 16 integers.
ProtocolPacket* echoPacketOf(size_t bytes) {
    ProtocolPacket* p = new ProtocolPacket();
    p->type(20);
    for (size_t i = 0; i < bytes / 4; ++i)
        p->writeInt((double)i);
    return p;
}

// `count` echo packets of `bytes` through a GameConnection, `window` in flight.
bool connectionRate(int port, size_t bytes, int count, int window, RateSample* sample) {
    Tessel::GameConnection* connection = openEnciphered(port);
    ProtocolPacket* packet = echoPacketOf(bytes);
    // The clocks start after the handshake, so connecting doesn't weigh on the rate.
    auto begin = std::chrono::steady_clock::now();
    double cpuBefore = processCpuSeconds();
    int sent = 0, received = 0;
    bool ok = true;
    while (ok && received < count) {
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
        // Besides yielding the processor, the nap keeps the CPU figure honest: spinning on an
        // empty queue would be charged to the packets.
        if (!drained)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        // Checked on every pass, the last one included, so a connection that has closed by then
        // makes the run fail even if all replies arrived.
        ok = connection->getState() == Tessel::GameConnection::CONNECTION_STATE_OPEN;
    }
    double cpu = processCpuSeconds() - cpuBefore;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    packet->release();
    connection->release();
    sample->perSecond = count / wall;
    sample->cpuMicrosPerPacket = cpu * 1e6 / count;
    return ok;
}

// The counterpart of connectionRate, with the same window, counts and clocks, but queueing,
// flushing and receiving all happen on the calling thread. False means that connecting or a later
// step failed, and the caller must then ignore the sample.
bool plainRate(int port, size_t bytes, int count, int window, RateSample* sample) {
    PlainClient c;
    if (!pc_connect(&c, port, kDevServerTestAccount, kDevServerTestPassword)) {
        pc_close(&c);
        return false;
    }
    std::vector<unsigned char> body(bytes);
    for (size_t i = 0; i < bytes / 4; ++i)
        pc_store32(&body[4 * i], (uint32_t)i);
    auto begin = std::chrono::steady_clock::now();
    double cpuBefore = processCpuSeconds();
    int sent = 0, received = 0;
    bool ok = true;
    while (ok && received < count) {
        while (sent < count && sent - received < window) {
            pc_queue(&c, 20, body.data(), bytes);
            ++sent;
        }
        // Queued packets are flushed before waiting, since replies can only come for what was
        // sent. A negative count from pc_receive signals failure and ends the loop; zero just
        // means another pass.
        ok = pc_flush(&c) && pc_wait(&c);
        int got = ok ? pc_receive(&c, 21) : -1;
        ok = got >= 0;
        received += ok ? got : 0;
    }
    double cpu = processCpuSeconds() - cpuBefore;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    pc_close(&c);
    sample->perSecond = count / wall;
    sample->cpuMicrosPerPacket = cpu * 1e6 / count;
    return ok;
}

// Enciphered echo packets with 512 in flight: the rate and the client CPU per packet (both
// threads of the connection), against the plain client. Argument: the body size.
void BM_PacketRateVsPlainClient(benchmark::State& state) {
    const size_t bytes = (size_t)state.range(0);
    // Larger bodies get fewer packets to keep a run short: 64 bytes gives 100000, 1024 gives 30000
    // and 16384 gives 4000.
    const int count = bytes <= 64 ? 100000 : bytes <= 1024 ? 30000 : 4000;
    const int window = 512;
    DevServer server;
    std::vector<double> ours, plain, oursCpu, plainCpu;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            RateSample a, b;
            // The second client runs only if the first succeeded, and a failure leaves the
            // benchmark before median() could meet an empty vector.
            if (!connectionRate(server.port(), bytes, count, window, &a) ||
                !plainRate(server.port(), bytes, count, window, &b)) {
                state.SkipWithError("connection failed");
                return;
            }
            ours.push_back(a.perSecond);
            oursCpu.push_back(a.cpuMicrosPerPacket);
            plain.push_back(b.perSecond);
            plainCpu.push_back(b.cpuMicrosPerPacket);
        }
    }
    state.counters["conn_per_s"] = median(ours);
    state.counters["plain_per_s"] = median(plain);
    state.counters["rate_ratio"] = median(ours) / median(plain);
    state.counters["conn_cpu_us"] = median(oursCpu);
    state.counters["plain_cpu_us"] = median(plainCpu);
    state.counters["cpu_ratio"] = median(oursCpu) / median(plainCpu);
}
BENCHMARK(BM_PacketRateVsPlainClient)
    ->Arg(64)
    ->Arg(1024)
    ->Arg(16384)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// One 64-byte enciphered packet at a time: the median round trip against the plain client's.
void BM_PingPongVsPlainClient(benchmark::State& state) {
    const int trips = 3000;
    DevServer server;
    std::vector<double> ours, plain;
    for (auto _ : state) {
        // Each run opens fresh connections and yields one median per client; the figures reported
        // are medians of these five, so a single disturbed run can't shift them far.
        for (int run = 0; run < 5; ++run) {
            Tessel::GameConnection* connection = openEnciphered(server.port());
            ProtocolPacket* packet = echoPacketOf(64);
            std::vector<double> samples;
            for (int i = 0; i < trips; ++i) {
                auto begin = std::chrono::steady_clock::now();
                connection->sendPacket(packet);
                ProtocolPacket* reply = waitFor(connection, 21);
                if (!reply)
                    break;
                reply->release();
                samples.push_back(std::chrono::duration<double, std::micro>(
                                      std::chrono::steady_clock::now() - begin)
                                      .count());
            }
            packet->release();
            connection->release();

            PlainClient c;
            std::vector<double> plainSamples;
            if (pc_connect(&c, server.port(), kDevServerTestAccount, kDevServerTestPassword)) {
                std::vector<unsigned char> body(64, 7);
                for (int i = 0; i < trips; ++i) {
                    auto begin = std::chrono::steady_clock::now();
                    pc_queue(&c, 20, body.data(), body.size());
                    int got = 0;
                    // Zero means the reply isn't complete yet, so it waits again. A failed flush
                    // or wait leaves got at zero and a failed receive makes it negative; both fall
                    // out at the test for exactly one reply.
                    while (got == 0 && pc_flush(&c) && pc_wait(&c))
                        got = pc_receive(&c, 21);
                    if (got != 1)
                        break;
                    plainSamples.push_back(std::chrono::duration<double, std::micro>(
                                               std::chrono::steady_clock::now() - begin)
                                               .count());
                }
            }
            pc_close(&c);
            // Either client stopping early, or the plain one not connecting at all, shows up here
            // as a short sample list.
            if ((int)samples.size() != trips || (int)plainSamples.size() != trips) {
                state.SkipWithError("no reply");
                return;
            }
            ours.push_back(median(samples));
            plain.push_back(median(plainSamples));
        }
    }
    state.counters["conn_us"] = median(ours);
    state.counters["plain_us"] = median(plain);
    state.counters["ratio"] = median(ours) / median(plain);
}
BENCHMARK(BM_PingPongVsPlainClient)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Nanoseconds per call of `ours` and of `anchor`: five timed rounds of `calls` calls each,
// alternated so that both see the same machine, and the median round of each.
template <class F, class G>
void nanosPerCall(int calls, F ours, G anchor, double* oursNanos, double* anchorNanos) {
    std::vector<double> a, b;
    // Takes the body by its own type, so the call can be inlined and adds little to bodies that
    // last only nanoseconds. Each body must keep its result alive with DoNotOptimize itself.
    auto timed = [calls](auto& body) {
        auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            body();
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin)
                   .count() /
               calls;
    };
    for (int round = 0; round < 5; ++round) {
        a.push_back(timed(ours));
        b.push_back(timed(anchor));
    }
    *oursNanos = median(a);
    *anchorNanos = median(b);
}

// A kept EVP context, only the IV set per call: the anchor for one packet's cipher.
struct KeptEvp {
    EVP_CIPHER_CTX* ctx;
    KeptEvp(bool encrypt) : ctx(EVP_CIPHER_CTX_new()) {
        // A first init with cipher and key does the key expansion once; run() then replaces only
        // this IV.
        unsigned char iv[16] = {};
        EVP_CipherInit_ex2(ctx, EVP_aes_256_cbc(),
                           reinterpret_cast<const unsigned char*>(kKey.data()), iv, encrypt,
                           nullptr);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
    }
    ~KeptEvp() { EVP_CIPHER_CTX_free(ctx); }
    // The direction must match the one given to the constructor, because the kept key schedule
    // belongs to it. With padding off, n must be a multiple of 16, or the tail stays inside the
    // context.
    void run(bool encrypt, const unsigned char* in, unsigned char* out, int n) {
        unsigned char iv[16] = {};
        int written = 0;
        // Null for cipher and key keeps both as they are, while the new IV starts a fresh chain,
        // so each call costs the same.
        EVP_CipherInit_ex2(ctx, nullptr, nullptr, iv, encrypt, nullptr);
        EVP_CipherUpdate(ctx, out, &written, in, n);
        benchmark::DoNotOptimize(out);
    }
};

// One 64-byte packet body through the protocol's cipher as the connection runs it (the key's
// contexts kept, AesCipher; padded to 80 bytes) against EVP with the key schedule kept over the
// same 80 bytes.
void BM_Aes64VsKeptEvp(benchmark::State& state) {
    const int calls = 200000;
    std::string data = payload().substr(0, 64);
    Tessel::Buffer source;
    source.copyIn(data.data(), 64);
    Tessel::Buffer sealed;
    Tessel::encryptBuffer(source, sealed, kKey);
    double encrypt = 0, decrypt = 0, evpEncrypt = 0, evpDecrypt = 0;
    for (auto _ : state) {
        // The destination keeps its write space from call to call, as the connection's buffers
        // do.
        Tessel::AesCipher cipher(kKey);
        Tessel::Buffer kept;
        kept.reserve(1 << 16);
        KeptEvp sealer(true), opener(false);
        unsigned char padded[80], out[80];
        std::memcpy(padded, data.data(), 64);
        // Builds the padding by hand: 64 is already a multiple of 16, so a whole block of 16
        // bytes, each of value 16, is added. EVP thus handles the same 80 bytes as the protocol's
        // cipher.
        std::memset(padded + 64, 16, 16);
        nanosPerCall(
            calls,
            [&] {
                // Renews the write space well before an 80-byte result could lack room, so growing
                // the buffer isn't paid for on each call.
                if (kept.writeAvailable() < 1024)
                    kept.reserve(1 << 16);
                cipher.encryptBuffer(source, kept);
                benchmark::DoNotOptimize(kept.readAvailable());
                // Empties the buffer after each call, so results don't pile up over the 200000
                // calls of a round.
                kept.consume(kept.readAvailable());
            },
            [&] { sealer.run(true, padded, out, 80); }, &encrypt, &evpEncrypt);
        nanosPerCall(
            calls,
            [&] {
                if (kept.writeAvailable() < 1024)
                    kept.reserve(1 << 16);
                cipher.decryptBuffer(sealed, kept);
                benchmark::DoNotOptimize(kept.readAvailable());
                kept.consume(kept.readAvailable());
            },
            [&] { opener.run(false, padded, out, 80); }, &decrypt, &evpDecrypt);
    }
    state.counters["encrypt_ns"] = encrypt;
    state.counters["evp_encrypt_ns"] = evpEncrypt;
    state.counters["encrypt_ratio"] = encrypt / evpEncrypt;
    state.counters["decrypt_ns"] = decrypt;
    state.counters["evp_decrypt_ns"] = evpDecrypt;
    state.counters["decrypt_ratio"] = decrypt / evpDecrypt;
}
BENCHMARK(BM_Aes64VsKeptEvp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// 64 KiB through the protocol's cipher against raw EVP (one chain, key set up per call, as
// BM_RawEvpEncrypt64K): throughput ratios, higher is better.
void BM_Cipher64KVsRawEvp(benchmark::State& state) {
    const int calls = 2000;
    std::string data = payload();
    Tessel::Buffer source, sealed;
    source.copyIn(data.data(), (uint32_t)data.size());
    Tessel::encryptBuffer(source, sealed, kKey);
    std::vector<unsigned char> out(kBytes + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    auto raw = [&](bool encrypt) {
        unsigned char iv[16] = {};
        int n = 0;
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(kKey.data()), iv, encrypt);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_CipherUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(data.data()),
                         (int)kBytes);
        benchmark::DoNotOptimize(out.data());
    };
    double encrypt = 0, decrypt = 0, rawEncrypt = 0, rawDecrypt = 0;
    for (auto _ : state) {
        nanosPerCall(
            calls,
            [&] {
                // A new output buffer per call, as in BM_EncryptBuffer64K, so its allocation is
                // part of the protocol's side, whereas the raw side writes into one vector made
                // beforehand.
                Tessel::Buffer o;
                Tessel::encryptBuffer(source, o, kKey);
                benchmark::DoNotOptimize(o.readAvailable());
            },
            [&] { raw(true); }, &encrypt, &rawEncrypt);
        nanosPerCall(
            calls,
            [&] {
                Tessel::Buffer o;
                Tessel::decryptBuffer(sealed, o, kKey);
                benchmark::DoNotOptimize(o.readAvailable());
            },
            [&] { raw(false); }, &decrypt, &rawDecrypt);
    }
    EVP_CIPHER_CTX_free(ctx);
    // Speed is the inverse of time, so the anchor's time goes on top: 40 µs raw against 50 µs here
    // gives 0.8, meaning 80 percent of raw EVP's throughput.
    state.counters["encrypt_speed_ratio"] = rawEncrypt / encrypt;
    state.counters["decrypt_speed_ratio"] = rawDecrypt / decrypt;
}
BENCHMARK(BM_Cipher64KVsRawEvp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
