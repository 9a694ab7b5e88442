// Response bytes from a server: the first byte chooses gzip inflation into the capped area
// (never more than 51,200 bytes, never past the input) or the header lookup.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HttpClient.h"
#include "HttpResponse.h"

using namespace cocos2d::extension;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20))
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t n = size - 1;
    if (data[0] & 1) {
        std::vector<char> area;
        int produced = CCHttpClient::inflateGzip(bytes, n, &area);
        if (produced < 0 || produced > CCHttpClient::kInflateAreaSize ||
            area.size() != static_cast<size_t>(CCHttpClient::kInflateAreaSize))
            abort();
    } else {
        CCHttpResponse response(nullptr);
        std::vector<char> header(bytes, bytes + n);
        response.setResponseHeader(&header);
        std::string name(bytes, n < 16 ? n : 16);
        std::string value = response.getHeader(name.c_str());
        for (char c : value) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                abort();  // white space never survives the lookup
        }
        response.setResponseData(&header);
        response.useBodyAsData();
        response.setResponseDataSize(static_cast<int>(data[0]) * 4096);
        if (response.getResponseString().size() > n)
            abort();
    }
    return 0;
}
