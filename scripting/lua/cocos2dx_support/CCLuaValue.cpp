/*
 * Builds and copies the tagged values that native code passes to scripts. The static makers start
 * from a default value, then set the type and the one field that goes with it. Text and containers
 * are copied by value, while an engine object is shared by reference count: each value that holds
 * it owns one reference.
 */
#include "CCLuaValue.h"

NS_CC_BEGIN

const CCLuaValue CCLuaValue::intValue(const int intValue) {
    CCLuaValue v;
    v.m_type = CCLuaValueTypeInt;
    v.m_int = intValue;
    return v;
}

const CCLuaValue CCLuaValue::floatValue(const float floatValue) {
    CCLuaValue v;
    v.m_type = CCLuaValueTypeFloat;
    v.m_float = floatValue;
    return v;
}

const CCLuaValue CCLuaValue::booleanValue(const bool booleanValue) {
    CCLuaValue v;
    v.m_type = CCLuaValueTypeBoolean;
    v.m_bool = booleanValue;
    return v;
}

// Null becomes an empty string, since a std::string must not be built from a null pointer.
const CCLuaValue CCLuaValue::stringValue(const char* stringValue) {
    return CCLuaValue::stringValue(std::string(stringValue ? stringValue : ""));
}

const CCLuaValue CCLuaValue::stringValue(const std::string& stringValue) {
    CCLuaValue v;
    v.m_type = CCLuaValueTypeString;
    v.m_string = stringValue;
    return v;
}

const CCLuaValue CCLuaValue::dictValue(const CCLuaValueDict& dictValue) {
    CCLuaValue v;
    v.m_type = CCLuaValueTypeDict;
    v.m_dict = dictValue;
    return v;
}

const CCLuaValue CCLuaValue::arrayValue(const CCLuaValueArray& arrayValue) {
    CCLuaValue v;
    v.m_type = CCLuaValueTypeArray;
    v.m_array = arrayValue;
    return v;
}

const CCLuaValue CCLuaValue::ccobjectValue(CCObject* ccobjectValue, const char* objectTypename) {
    return CCLuaValue::ccobjectValue(ccobjectValue,
                                     std::string(objectTypename ? objectTypename : ""));
}

const CCLuaValue CCLuaValue::ccobjectValue(CCObject* ccobjectValue,
                                           const std::string& objectTypename) {
    CCLuaValue v;
    v.m_type = CCLuaValueTypeCCObject;
    v.m_object = ccobjectValue;
    CC_SAFE_RETAIN(ccobjectValue);
    // An empty type name falls back to the base class, so the object is still pushed under a named
    // type.
    v.m_objectTypename = objectTypename.empty() ? "CCObject" : objectTypename;
    return v;
}

CCLuaValue::CCLuaValue()
    : m_type(CCLuaValueTypeInt), m_int(0), m_float(0), m_bool(false), m_object(nullptr) {}

// The delegated constructor sets the fields first, so copy starts with no object held.
CCLuaValue::CCLuaValue(const CCLuaValue& rhs) : CCLuaValue() {
    copy(rhs);
}

CCLuaValue& CCLuaValue::operator=(const CCLuaValue& rhs) {
    if (this != &rhs) {
        CCObject* old = m_object;
        m_object = nullptr;
        copy(rhs);
        CC_SAFE_RELEASE(old);  // after the copy: rhs may live inside what old holds
    }
    return *this;
}

CCLuaValue::~CCLuaValue() {
    reset();
}

void CCLuaValue::reset() {
    CC_SAFE_RELEASE_NULL(m_object);
}

// Overwrites m_object without releasing it, so the caller must have cleared or saved the old
// pointer, as operator= does.
void CCLuaValue::copy(const CCLuaValue& rhs) {
    m_type = rhs.m_type;
    m_int = rhs.m_int;
    m_float = rhs.m_float;
    m_bool = rhs.m_bool;
    m_string = rhs.m_string;
    // Nested values are copied through the copy constructor or assignment, so objects inside them
    // gain a reference too.
    m_dict = rhs.m_dict;
    m_array = rhs.m_array;
    m_object = rhs.m_object;
    CC_SAFE_RETAIN(m_object);
    m_objectTypename = rhs.m_objectTypename;
}

NS_CC_END
