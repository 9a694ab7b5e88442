#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "CCCommon.h"

namespace fs = std::filesystem;

namespace {

// Logging costs most of the time of a run and filled hundreds of megabytes a minute; no target
// looks at it. Runs before main, so before libFuzzer's first input.
const bool g_quiet = [] {
    cocos2d::CCLogSetQuiet(true);
    return true;
}();

// Heap-held and never destroyed: the exit handler that removes the folder runs after the
// static destructors of this file, so it must not read a static std::string.
const std::string* g_scratch = nullptr;

void removeScratch() {
    if (g_scratch) {
        std::error_code ec;
        fs::remove_all(*g_scratch, ec);
    }
}

}  // namespace

namespace bmfuzz {

const std::string& scratchDir() {
    if (!g_scratch) {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/bm_fuzz_XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            perror("fuzz support: cannot create a scratch folder");
            abort();
        }
        g_scratch = new std::string(pattern);
        atexit(removeScratch);
    }
    return *g_scratch;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

void emptyDir(const std::string& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

std::string Input::until(char separator) {
    size_t start = m_at;
    while (m_at < m_size && m_data[m_at] != static_cast<uint8_t>(separator))
        ++m_at;
    std::string out(reinterpret_cast<const char*>(m_data + start), m_at - start);
    if (m_at < m_size)
        ++m_at;
    return out;
}

std::string Input::rest() {
    std::string out(reinterpret_cast<const char*>(m_data + m_at), m_size - m_at);
    m_at = m_size;
    return out;
}

}  // namespace bmfuzz
