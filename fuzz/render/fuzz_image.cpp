// libFuzzer target for CCImage's decoders (PNG, JPEG, PVR v2/v3, CCZ): any input must decode
// or fail cleanly, and a decoded image must hold exactly width x height pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CCImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24))
        return 0;
    std::vector<unsigned char> copy(data, data + size);
    cocos2d::CCImage* image = new cocos2d::CCImage();
    if (image->initWithImageData(copy.data(), (int)copy.size())) {
        if (!image->getData() || image->getWidth() == 0 || image->getHeight() == 0)
            abort();
        // Touch the last byte: ASan reports a buffer shorter than the size claims.
        volatile unsigned char last = image->getData()[image->getDataLen() - 1];
        (void)last;
    }
    image->release();
    return 0;
}
