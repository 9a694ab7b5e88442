/*
 * Wraps a std::string in a reference-counted object. The static creators return autoreleased
 * strings, while copyWithZone hands the caller an owned one. Formatted text goes through
 * initWithFormatAndValist, and file contents pass from the file utilities through createWithData
 * to create. The numeric getters parse the text again at each call, so nothing has to be kept in
 * step when m_sString is changed directly.
 */
#include "CCString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "CCFileUtils.h"
#include "CCZone.h"

NS_CC_BEGIN

CCString::CCString() {}
CCString::CCString(const char* str) : m_sString(str ? str : "") {}
CCString::CCString(const std::string& str) : m_sString(str) {}
// The base is built afresh, so the copy starts with its own id and a reference count of 1.
CCString::CCString(const CCString& str) : CCObject(), m_sString(str.m_sString) {}
CCString::~CCString() {}

CCString& CCString::operator=(const CCString& other) {
    // Assignment copies the text alone; the object's id and reference count stay its own.
    m_sString = other.m_sString;
    return *this;
}

bool CCString::initWithFormatAndValist(const char* format, va_list ap) {
    va_list copy;
    // Measuring uses up an argument list, so the first pass runs on a copy and ap stays fresh for
    // the second.
    va_copy(copy, ap);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return false;
    // One extra byte takes the terminator vsnprintf writes: "abc" gives n = 3 and a buffer of 4,
    // cut back to 3 below.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&out[0], out.size(), format, ap);
    out.resize(static_cast<size_t>(n));
    // Stored after formatting is done, so an argument may point into this string's own old text.
    m_sString = out;
    return true;
}

bool CCString::initWithFormat(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    bool ok = initWithFormatAndValist(format, ap);
    va_end(ap);
    return ok;
}

int CCString::intValue() const {
    // Parsing stops at the first character that doesn't fit: "12abc" gives 12 and "abc" gives 0.
    return m_sString.empty() ? 0 : atoi(m_sString.c_str());
}
unsigned int CCString::uintValue() const {
    // strtoul accepts a minus sign and wraps, so "-1" becomes 4294967295 with a 32-bit unsigned
    // int.
    return m_sString.empty() ? 0 : (unsigned int)strtoul(m_sString.c_str(), nullptr, 10);
}
float CCString::floatValue() const {
    return m_sString.empty() ? 0.f : (float)atof(m_sString.c_str());
}
double CCString::doubleValue() const {
    return m_sString.empty() ? 0.0 : atof(m_sString.c_str());
}

bool CCString::boolValue() const {
    if (m_sString.empty())
        return false;
    const char* s = m_sString.c_str();
    // The test compares text without regard to case, so "No" and "FALSE" are false as well.
    if (strcasecmp(s, "0") == 0 || strcasecmp(s, "false") == 0 || strcasecmp(s, "no") == 0)
        return false;
    return true;
}

const char* CCString::getCString() const {
    return m_sString.c_str();
}
unsigned int CCString::length() const {
    // Counts bytes, so a UTF-8 letter outside ASCII counts as more than one.
    return (unsigned int)m_sString.length();
}
int CCString::compare(const char* pStr) const {
    return strcmp(getCString(), pStr ? pStr : "");
}

CCObject* CCString::copyWithZone(CCZone*) {
    return new CCString(m_sString);
}

bool CCString::isEqual(const CCObject* pObject) {
    const CCString* other = dynamic_cast<const CCString*>(pObject);
    // A null argument or an object of another class fails the cast and compares unequal.
    return other && m_sString == other->m_sString;
}

CCString* CCString::create(const std::string& str) {
    CCString* ret = new CCString(str);
    ret->autorelease();
    return ret;
}

CCString* CCString::createWithData(const unsigned char* pData, unsigned long nLen) {
    if (!pData)
        return nullptr;
    // The length decides where the text ends, so zero bytes inside the data are kept; readers of
    // getCString stop at the first of them.
    return create(std::string(reinterpret_cast<const char*>(pData), nLen));
}

CCString* CCString::createWithFormat(const char* format, ...) {
    CCString* ret = CCString::create("");
    va_list ap;
    va_start(ap, format);
    // If formatting fails, the string stays empty and is returned all the same, so the result is
    // not null.
    ret->initWithFormatAndValist(format, ap);
    va_end(ap);
    return ret;
}

CCString* CCString::createWithContentsOfFile(const char* pszFileName) {
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(pszFileName, "rb", &size);
    if (!data)
        return nullptr;
    CCString* ret = createWithData(data, size);
    // createWithData has copied the bytes, so the file buffer is released here, with free rather
    // than delete.
    free(data);
    return ret;
}

NS_CC_END
