// Images of the bundle and of downloads may be stored as signed files (the image key of the
// build settings). Whatever a file holds, reading it through the resource decryptor must decode
// an image or fail cleanly; and decryption must be invisible: an image sealed with the key reads
// exactly as its plain bytes do.
//
// Input: byte 0 even — the rest is a plain image file, sealed here with the image key and
// signature; odd — the rest is the file as stored (damaged ciphertext, an unsigned file, a
// signature alone, ...).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BrightmoorConfig.h"
#include "CCCipher.h"
#include "CCImage.h"
#include "FuzzSupport.h"
#include "ResourceDecryptor.h"

USING_NS_CC;

namespace {

const unsigned char* bytesOf(const char* s) {
    return reinterpret_cast<const unsigned char*>(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    static const std::string* file = [] {
        ResourceDecryptor::sharedDecryptor()->setCipherKeyAndSign(
            BM_IMAGE_KEY, static_cast<int>(strlen(BM_IMAGE_KEY)), BM_IMAGE_SIGN,
            static_cast<int>(strlen(BM_IMAGE_SIGN)));
        return new std::string(bmfuzz::scratchDir() + "/image.png");
    }();
    bool sealed = (data[0] & 1) == 0;
    const uint8_t* body = data + 1;
    size_t length = size - 1;

    std::vector<unsigned char> stored;
    if (sealed) {
        if (!ccEncryptToSignedFile(body, length, bytesOf(BM_IMAGE_KEY), strlen(BM_IMAGE_KEY),
                                   bytesOf(BM_IMAGE_SIGN), strlen(BM_IMAGE_SIGN), stored))
            return 0;  // an empty plaintext cannot be sealed
    } else {
        stored.assign(body, body + length);
    }
    if (!bmfuzz::writeFile(*file, stored.data(), stored.size()))
        abort();

    CCImage* image = new CCImage();
    bool ok = image->initWithEncryptedImageFile(file->c_str());
    if (ok) {
        if (!image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0)
            abort();
        volatile unsigned char last = image->getData()[image->getDataLen() - 1];
        (void)last;
    }
    if (sealed) {
        std::vector<unsigned char> plain(body, body + length);
        CCImage* direct = new CCImage();
        bool directOk = direct->initWithImageData(plain.data(), static_cast<int>(plain.size()));
        if (directOk != ok)
            abort();
        if (ok &&
            (direct->getWidth() != image->getWidth() || direct->getHeight() != image->getHeight() ||
             direct->hasAlpha() != image->hasAlpha() ||
             std::memcmp(direct->getData(), image->getData(), image->getDataLen()) != 0))
            abort();
        direct->release();
    }
    image->release();
    return 0;
}
