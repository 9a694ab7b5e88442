// A reference-counted string, as the engine's containers and scripts pass text.
#ifndef __CC_STRING_H__
#define __CC_STRING_H__

#include <cstdarg>
#include <string>

#include "CCObject.h"

NS_CC_BEGIN

class CCString : public CCObject {
public:
    CCString();
    // Not explicit, so a C string converts to a temporary CCString where one is expected; null
    // becomes the empty string.
    CCString(const char* str);
    CCString(const std::string& str);
    CCString(const CCString& str);
    virtual ~CCString();

    CCString& operator=(const CCString& other);

    // The implicit this counts as argument 1, so the format is argument 2 and the values start at
    // 3. The static createWithFormat has no this and uses 1 and 2.
    bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // "true"/"yes"/non-zero numbers are true; "", "0", "false", "no" are false.
    bool boolValue() const;
    // Points into m_sString: it becomes invalid when the text changes or the object is freed.
    const char* getCString() const;
    unsigned int length() const;
    int compare(const char*) const;

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual bool isEqual(const CCObject* pObject);

    static CCString* create(const std::string& str);
    static CCString* createWithFormat(const char* format, ...)
        __attribute__((format(printf, 1, 2)));
    static CCString* createWithData(const unsigned char* pData, unsigned long nLen);
    static CCString* createWithContentsOfFile(const char* pszFileName);

    std::string m_sString;

private:
    // Uses up ap, so a caller must not read from the list again before va_end.
    bool initWithFormatAndValist(const char* format, va_list ap);
};

// The result is autoreleased, so code that keeps it past the current pool must retain it.
#define CCStringMake(str) cocos2d::CCString::create(str)
// Defined without parameters, so the word ccs is replaced wherever it stands as an identifier
// after this header is included.
#define ccs CCStringMake

NS_CC_END

#endif
