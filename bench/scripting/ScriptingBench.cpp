// Decrypting a 1 MiB signed module: the engine's cipher (cocos2dx/support/CCCipher.cpp)
// against the published Corrected Block TEA as printed, compiled here with the same flags;
// both from the signed bytes to a plaintext buffer, and the bare cipher in place. Then
// require of a 64 KiB encrypted module through the real searcher, file read included.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CCAutoreleasePool.h"
#include "CCCipher.h"
#include "CCFileUtils.h"
#include "CCLuaEngine.h"
#include "TextbookBtea.h"

using namespace cocos2d;

namespace {

// The published algorithm, decoding direction (n > 1 words), unchanged.
void textbookDecode(uint32_t* v, int n, const uint32_t key[4]) {
    // btea takes its direction from the sign of the count: a negative one decodes that many words.
    textbook::btea(v, -n, key);
}

// A straightforward decryptor around it: words from the bytes, decode, length test, copy out.
unsigned char* textbookDecrypt(const unsigned char* data, size_t length, const uint32_t key[4],
                               size_t* outLength) {
    // Bytes are rounded up to whole words, so 5 bytes take 2 words, and the unused tail of the
    // last word stays zero.
    size_t n = (length + 3) / 4;
    std::vector<uint32_t> words(n, 0);
    std::memcpy(words.data(), data, length);
    textbookDecode(words.data(), static_cast<int>(n), key);
    // The last decoded word is the plaintext's length, and it must fit the word count. With n = 3
    // the text has two words of room, so 5 to 8 pass: 4 + 7 is below 12, and 9 is above 8. A wrong
    // key nearly always fails here. The 64-bit type keeps plain + 7 from wrapping.
    uint64_t plain = words[n - 1];
    if (plain + 7 < 4 * uint64_t(n) || plain > 4 * uint64_t(n) - 4)
        return nullptr;
    // One byte more than the text is allocated for a closing zero, which outLength does not count.
    // The caller owns the buffer and gives it back with free.
    unsigned char* out = static_cast<unsigned char*>(std::malloc(plain + 1));
    std::memcpy(out, words.data(), plain);
    out[plain] = 0;
    *outLength = plain;
    return out;
}

// The key's length is passed as a literal 10 wherever it is used, so a key of another length means
// changing those calls too.
const char* kKey = "tavo738291";

// The result starts with the four-byte sign, followed by the encrypted payload; this is why the
// callers pass data() + 4 and size() - 4 to the decryptors.
std::vector<unsigned char> signedModule(size_t plainBytes) {
    // A valid module of exactly plainBytes bytes: table fields, then a comment as padding.
    std::string src = "local M = {}\n";
    // The fixed seed gives the same module on each run, so timings can be compared.
    std::mt19937 rng(3);
    // The loop stops 64 bytes short. A line with a five-digit index has at most 42 bytes and the
    // closing text 11, so the 53 together still fit, and the resize below only pads the open
    // comment and never cuts code.
    for (int i = 1; src.size() + 64 < plainBytes; ++i)
        src += "M[" + std::to_string(i) + "] = function(a) return a * " +
               std::to_string(rng() % 1000) + " end\n";
    src += "return M\n--";
    src.resize(plainBytes, 'x');
    std::vector<unsigned char> out;
    ccEncryptToSignedFile(reinterpret_cast<const unsigned char*>(src.data()), src.size(),
                          reinterpret_cast<const unsigned char*>(kKey), 10,
                          reinterpret_cast<const unsigned char*>("vrek"), 4, out);
    return out;
}

const size_t kMiB = 1 << 20;

void BM_DecryptModule_Ours(benchmark::State& state) {
    std::vector<unsigned char> file = signedModule(kMiB);
    for (auto _ : state) {
        size_t n = 0;
        // The decryptor returns a new buffer each time, so its allocation and the free are part of
        // the measured time, as they are in the textbook run.
        unsigned char* p = ccDecryptPayload(file.data() + 4, file.size() - 4,
                                            reinterpret_cast<const unsigned char*>(kKey), 10, &n);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size() - 4));
}
BENCHMARK(BM_DecryptModule_Ours)->Unit(benchmark::kMicrosecond);

void BM_DecryptModule_Textbook(benchmark::State& state) {
    std::vector<unsigned char> file = signedModule(kMiB);
    uint32_t key[4];
    // The key words are derived once, outside the timing, while ccDecryptPayload is handed the raw
    // key bytes on each call.
    xxteaMakeKey(reinterpret_cast<const unsigned char*>(kKey), 10, key);
    for (auto _ : state) {
        size_t n = 0;
        unsigned char* p = textbookDecrypt(file.data() + 4, file.size() - 4, key, &n);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size() - 4));
}
BENCHMARK(BM_DecryptModule_Textbook)->Unit(benchmark::kMicrosecond);

void BM_CipherInPlace_Ours(benchmark::State& state) {
    std::vector<unsigned char> buf(kMiB, 0x5a);
    uint32_t key[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        // Each pass decrypts what the last one left. The content means nothing, but the work
        // depends only on the size, given here in words: 1 MiB is 262144 of them.
        xxteaDecryptBytes(buf.data(), buf.size() / 4, key);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
}
BENCHMARK(BM_CipherInPlace_Ours)->Unit(benchmark::kMicrosecond);

void BM_CipherInPlace_Textbook(benchmark::State& state) {
    // The same bytes as in the other in-place run, filled as whole words.
    std::vector<uint32_t> words(kMiB / 4, 0x5a5a5a5a);
    uint32_t key[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        textbookDecode(words.data(), static_cast<int>(words.size()), key);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(words.size() * 4));
}
BENCHMARK(BM_CipherInPlace_Textbook)->Unit(benchmark::kMicrosecond);

// require of a 64 KiB module: searcher, CCFileUtils read, decryption, compile and run.
void requireBench(benchmark::State& state, bool encrypted) {
    // The library may call this function several times while it settles the iteration count, so
    // the setup has to bear repeating; the directory is removed at the end of each call.
    std::string dir = std::filesystem::temp_directory_path() / "bm-bench-require";
    std::filesystem::create_directories(dir);
    std::vector<unsigned char> file = signedModule(64 * 1024);
    {
        // The inner block closes the stream, so the whole file is on disk before the first require
        // reads it.
        std::ofstream out(dir + "/benchmod.lua", std::ios::binary);
        if (encrypted) {
            out.write(reinterpret_cast<const char*>(file.data()), file.size());
        } else {
            // The plain file is the decrypted form of the same signed module, so both runs compile
            // identical source and differ only in the decryption.
            size_t n = 0;
            unsigned char* p =
                ccDecryptPayload(file.data() + 4, file.size() - 4,
                                 reinterpret_cast<const unsigned char*>(kKey), 10, &n);
            out.write(reinterpret_cast<const char*>(p), n);
            std::free(p);
        }
    }
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    CCLuaStack* stack = engine->getLuaStack();
    stack->setCipherKeyAndSign(kKey, 10, "vrek", 4);
    CCFileUtils::sharedFileUtils()->setSearchPaths({dir});
    lua_State* L = stack->getLuaState();
    // With an empty package.path Lua's own file searcher finds no module, so the require has to go
    // through the engine's searcher.
    luaL_dostring(L, "package.path = ''");
    for (auto _ : state) {
        // Clearing package.loaded makes each pass load the file again; otherwise require would
        // return the cached module from the second pass on.
        if (luaL_dostring(L, "package.loaded.benchmod = nil; require 'benchmod'") != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    // The plaintext size is counted in both runs, so their bytes per second compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * 64 * 1024);
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    CCPoolManager::sharedPoolManager()->pop();
    std::filesystem::remove_all(dir);
}

void BM_RequireModule64KiB_Encrypted(benchmark::State& state) {
    requireBench(state, true);
}
BENCHMARK(BM_RequireModule64KiB_Encrypted)->Unit(benchmark::kMicrosecond);

void BM_RequireModule64KiB_Plain(benchmark::State& state) {
    requireBench(state, false);
}
BENCHMARK(BM_RequireModule64KiB_Plain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
