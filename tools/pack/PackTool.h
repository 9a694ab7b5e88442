// The packing tool's operations, apart from the command line so the tests can drive them.
#ifndef BRIGHTMOOR_PACK_TOOL_H
#define BRIGHTMOOR_PACK_TOOL_H

#include <string>
#include <vector>

namespace pack {

// Largest input the format can describe (the length word is 32 bits).
const unsigned long long kMaxInput = 0xFFFFFFF0ull;

bool readFile(const std::string& path, std::vector<unsigned char>& out, std::string& error);
// Writes through a temporary file beside the target, so a failed run leaves no half file.
bool writeFile(const std::string& path, const std::vector<unsigned char>& data, std::string& error);

// encrypt: a plaintext of at least one byte, not already signed -> signed file.
bool encrypt(const std::vector<unsigned char>& plain, const std::string& key,
             const std::string& sign, std::vector<unsigned char>& out, std::string& error);
// decrypt: a signed file -> its plaintext (fails on an unsigned file or a wrong key).
bool decrypt(const std::vector<unsigned char>& file, const std::string& key,
             const std::string& sign, std::vector<unsigned char>& out, std::string& error);

// Runs the command line; returns the exit status (0 done, 1 failed, 2 usage).
int run(int argc, const char* const* argv);

}  // namespace pack

#endif
