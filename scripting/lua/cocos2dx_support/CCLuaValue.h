// A value native code hands to a script: a number, a flag, a string, an engine object (with
// the script type it is pushed as), or a dictionary or array of such values (pushed as Lua
// tables). CCLuaStack::pushCCLuaValue and its dictionary and array forms push them.
#ifndef __CC_LUA_VALUE_H__
#define __CC_LUA_VALUE_H__

#include <list>
#include <map>
#include <string>

#include "CCObject.h"

NS_CC_BEGIN

class CCLuaValue;

typedef std::map<std::string, CCLuaValue> CCLuaValueDict;
typedef CCLuaValueDict::const_iterator CCLuaValueDictIterator;
typedef std::list<CCLuaValue> CCLuaValueArray;
typedef CCLuaValueArray::const_iterator CCLuaValueArrayIterator;

typedef enum {
    CCLuaValueTypeInt,
    CCLuaValueTypeFloat,
    CCLuaValueTypeBoolean,
    CCLuaValueTypeString,
    CCLuaValueTypeDict,
    CCLuaValueTypeArray,
    CCLuaValueTypeCCObject
} CCLuaValueType;

class CCLuaValue {
public:
    static const CCLuaValue intValue(const int intValue);
    static const CCLuaValue floatValue(const float floatValue);
    static const CCLuaValue booleanValue(const bool booleanValue);
    static const CCLuaValue stringValue(const char* stringValue);
    static const CCLuaValue stringValue(const std::string& stringValue);
    static const CCLuaValue dictValue(const CCLuaValueDict& dictValue);
    static const CCLuaValue arrayValue(const CCLuaValueArray& arrayValue);
    // The object is retained while the value holds it; a null object pushes nil.
    static const CCLuaValue ccobjectValue(CCObject* ccobjectValue, const char* objectTypename);
    static const CCLuaValue ccobjectValue(CCObject* ccobjectValue,
                                          const std::string& objectTypename);

    CCLuaValue();
    CCLuaValue(const CCLuaValue& rhs);
    CCLuaValue& operator=(const CCLuaValue& rhs);
    ~CCLuaValue();

    CCLuaValueType getType() const { return m_type; }
    const std::string& getCCObjectTypename() const { return m_objectTypename; }

    int intValue() const { return m_type == CCLuaValueTypeInt ? m_int : 0; }
    float floatValue() const { return m_type == CCLuaValueTypeFloat ? m_float : 0; }
    bool booleanValue() const { return m_type == CCLuaValueTypeBoolean && m_bool; }
    const std::string& stringValue() const { return m_string; }
    const CCLuaValueDict& dictValue() const { return m_dict; }
    const CCLuaValueArray& arrayValue() const { return m_array; }
    CCObject* ccobjectValue() const { return m_object; }

private:
    void copy(const CCLuaValue& rhs);
    void reset();

    CCLuaValueType m_type;
    int m_int;
    float m_float;
    bool m_bool;
    std::string m_string;
    CCLuaValueDict m_dict;
    CCLuaValueArray m_array;
    CCObject* m_object;
    std::string m_objectTypename;
};

NS_CC_END

#endif
