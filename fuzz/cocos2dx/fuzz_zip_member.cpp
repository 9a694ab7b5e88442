// Archives arrive with updates and downloads; getFileDataFromZip must read a member of any
// bytes as an archive or fail with null, never read or write outside its buffers. Input: the
// member name (up to the first line feed), then the archive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CCFileUtils.h"
#include "FuzzSupport.h"

USING_NS_CC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    static const std::string* archive = new std::string(bmfuzz::scratchDir() + "/input.zip");
    bmfuzz::Input in(data, size);
    std::string member = in.until('\n');
    if (!bmfuzz::writeFile(*archive, in.restData(), in.left()))
        abort();
    unsigned long length = 12345;
    unsigned char* bytes = CCFileUtils::sharedFileUtils()->getFileDataFromZip(
        archive->c_str(), member.c_str(), &length);
    if (!bytes) {
        if (length != 0)
            abort();  // a failure must report no data
        return 0;
    }
    // The documented shape: the member's bytes and one NUL after them.
    if (bytes[length] != 0)
        abort();
    free(bytes);
    return 0;
}
