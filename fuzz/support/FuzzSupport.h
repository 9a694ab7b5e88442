// What every fuzz target shares: the engine log is silenced before the first input (linking
// this support is enough), and a private scratch folder for targets that must put their input
// into files.
#ifndef __BRIGHTMOOR_FUZZ_SUPPORT_H__
#define __BRIGHTMOOR_FUZZ_SUPPORT_H__

#include <cstddef>
#include <cstdint>
#include <string>

namespace bmfuzz {

// A folder of this process alone under $TMPDIR (else /tmp), created on first use and removed
// with everything in it when the process exits normally. No trailing "/".
const std::string& scratchDir();

// Makes `path` a file holding exactly these bytes; false when it cannot be written.
bool writeFile(const std::string& path, const uint8_t* data, size_t size);

// Removes everything inside `dir` but the folder itself.
void emptyDir(const std::string& dir);

// Cuts fuzz input into fields: bytes, little numbers and strings up to a separator.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    size_t left() const { return m_size - m_at; }
    // The next byte, 0 when the input is used up.
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // The bytes up to (not including) the next `separator`, which is skipped; the rest of the
    // input when there is none.
    std::string until(char separator);
    // Everything not read yet.
    std::string rest();
    const uint8_t* restData() const { return m_data + m_at; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace bmfuzz

#endif
