// Images stored with the image cipher: the bytes come through the resource decryptor, which
// deciphers a file that carries the image signature and passes others through.
#include <cstdlib>

#include "CCFileUtils.h"
#include "CCImageCodecs.h"
#include "ResourceDecryptor.h"

NS_CC_BEGIN

using namespace image_codecs;

bool CCImage::initWithEncryptedImageFile(const char* strPath, EImageFormat imageType) {
    if (!strPath)
        return false;
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(strPath);
    unsigned long size = 0;
    unsigned char* bytes =
        ResourceDecryptor::sharedDecryptor()->getFileData(fullPath.c_str(), "rb", &size);
    if (!bytes)
        return false;
    bool ok = size > 0 && size <= kMaxImageBytes && initWithImageData(bytes, (int)size, imageType);
    free(bytes);  // ResourceDecryptor's buffers are malloc'ed, like CCFileUtils::getFileData's
    return ok;
}

NS_CC_END
