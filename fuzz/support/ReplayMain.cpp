// The fuzz targets without libFuzzer: every file named on the command line (folders are walked,
// files in name order) is fed once to LLVMFuzzerTestOneInput. The ctest build runs each
// target's seed corpus this way, so an input that crashes a parser fails the test run even where
// libFuzzer (clang) is not used. A folder without inputs is an error: every target has seeds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            std::vector<std::string> found;
            for (fs::recursive_directory_iterator it(argv[i], ec), end; !ec && it != end;
                 it.increment(ec)) {
                if (it->is_regular_file(ec))
                    found.push_back(it->path().string());
            }
            if (found.empty()) {
                fprintf(stderr, "replay: no inputs in %s\n", argv[i]);
                return 1;
            }
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(argv[i], ec)) {
            inputs.push_back(argv[i]);
        } else {
            fprintf(stderr, "replay: no file or folder %s\n", argv[i]);
            return 1;
        }
    }
    if (inputs.empty()) {
        fprintf(stderr, "usage: %s CORPUS_DIR_OR_FILE...\n", argv[0]);
        return 1;
    }
    for (const std::string& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) {
            fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
        // Named before it runs, so a crash report says which seed did it.
        fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        // A copy of exactly the input's size: a read one byte past the end is caught.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        uint8_t none = 0;
        LLVMFuzzerTestOneInput(exact.empty() ? &none : exact.data(), exact.size());
    }
    printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
