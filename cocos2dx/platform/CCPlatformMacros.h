// Macros the engine's code is written with: namespaces, safe retain/release, property synthesis.
#ifndef __CC_PLATFORM_MACROS_H__
#define __CC_PLATFORM_MACROS_H__

#include <cassert>

#define NS_CC_BEGIN namespace cocos2d {
#define NS_CC_END }
#define USING_NS_CC using namespace cocos2d

// Opens two namespaces, so it must be paired with NS_CC_EXT_END, which closes two braces;
// NS_CC_END would leave one open.
#define NS_CC_EXT_BEGIN \
    namespace cocos2d { \
    namespace extension {
#define NS_CC_EXT_END \
    }                 \
    }
#define USING_NS_CC_EXT using namespace cocos2d::extension

#define CC_DLL

// A failed assertion while a script runs is raised as a script error by the script engine,
// which installs the handler (script_support/CCScriptSupport.cpp); otherwise, or when the
// handler declines, it stops the program as assert does.
namespace cocos2d {
// Returns true when it has dealt with the failure, which skips the assert, and false to decline.
typedef bool (*CCAssertScriptHandler)(const char* msg);
// Hands out a reference to the one static slot, so the handler is installed by assigning to the
// call's result. Being an inline function, it shares that slot among all the sources that include
// this header.
inline CCAssertScriptHandler& ccAssertScriptHandler() {
    static CCAssertScriptHandler handler = nullptr;
    return handler;
}
}  // namespace cocos2d
// When the handler returns true, control goes on after the macro with `cond` still false. `cond`
// is evaluated again inside the assert, so it must have no side effects. With NDEBUG defined the
// assert vanishes, but `cond` is still tested and the handler still called.
#define CCAssert(cond, msg)                                                                \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            cocos2d::CCAssertScriptHandler bm_handler_ = cocos2d::ccAssertScriptHandler(); \
            if (!bm_handler_ || !bm_handler_(msg))                                         \
                assert((cond) && (msg));                                                   \
        }                                                                                  \
    } while (0)
// Never asks the script handler, and with NDEBUG `cond` is not evaluated at all.
#define CC_ASSERT(cond) assert(cond)
#define CC_UNUSED_PARAM(unusedparam) (void)(unusedparam)

// Needs no null test, since deleting null does nothing. `p` must be an assignable variable,
// because it is set to null afterwards.
#define CC_SAFE_DELETE(p) \
    do {                  \
        delete (p);       \
        (p) = nullptr;    \
    } while (0)
// Only for memory from `new[]`; CC_SAFE_DELETE on an array is undefined behaviour.
#define CC_SAFE_DELETE_ARRAY(p) \
    do {                        \
        delete[](p);            \
        (p) = nullptr;          \
    } while (0)
// For memory from malloc and its kin; no destructor runs.
#define CC_SAFE_FREE(p)    \
    do {                   \
        if (p) {           \
            free(p);       \
            (p) = nullptr; \
        }                  \
    } while (0)
// Leaves `p` as it was, so it may dangle if this was the last reference. Use CC_SAFE_RELEASE_NULL
// when the pointer can be read again.
#define CC_SAFE_RELEASE(p)  \
    do {                    \
        if (p) {            \
            (p)->release(); \
        }                   \
    } while (0)
// `p` is cleared only after release() returns, so code run by that call still sees the old
// pointer.
#define CC_SAFE_RELEASE_NULL(p) \
    do {                        \
        if (p) {                \
            (p)->release();     \
            (p) = nullptr;      \
        }                       \
    } while (0)
#define CC_SAFE_RETAIN(p)  \
    do {                   \
        if (p) {           \
            (p)->retain(); \
        }                  \
    } while (0)
// Not wrapped in do/while(0) like the others: the `break` would then leave only the wrapper
// instead of the caller's loop.
#define CC_BREAK_IF(cond) \
    if (cond)             \
    break

// Only declares the getter; the class has to define it. Like the property macros below, it leaves
// the access at public for whatever follows it.
#define CC_PROPERTY_READONLY(varType, varName, funName) \
protected:                                              \
    varType varName;                                    \
                                                        \
public:                                                 \
    virtual varType get##funName(void);

// CC_PROPERTY(int, m_n, Count) declares the field m_n with getCount() and setCount(int), both to
// be defined by the class.
#define CC_PROPERTY(varType, varName, funName) \
protected:                                     \
    varType varName;                           \
                                               \
public:                                        \
    virtual varType get##funName(void);        \
                                               \
public:                                        \
    virtual void set##funName(varType var);

// The getter is const here, unlike in CC_PROPERTY_READONLY, so an override must be const too. The
// field is not initialised by the macro.
#define CC_SYNTHESIZE_READONLY(varType, varName, funName) \
protected:                                                \
    varType varName;                                      \
                                                          \
public:                                                   \
    virtual varType get##funName(void) const {            \
        return varName;                                   \
    }

// The setter is a plain assignment: an object pointer stored this way is not retained.
#define CC_SYNTHESIZE(varType, varName, funName) \
protected:                                       \
    varType varName;                             \
                                                 \
public:                                          \
    virtual varType get##funName(void) const {   \
        return varName;                          \
    }                                            \
                                                 \
public:                                          \
    virtual void set##funName(varType var) {     \
        varName = var;                           \
    }

// The getter returns a reference to the field itself, so it shows later changes and must not
// outlive the object.
#define CC_SYNTHESIZE_PASS_BY_REF(varType, varName, funName) \
protected:                                                   \
    varType varName;                                         \
                                                             \
public:                                                      \
    virtual const varType& get##funName(void) const {        \
        return varName;                                      \
    }                                                        \
                                                             \
public:                                                      \
    virtual void set##funName(const varType& var) {          \
        varName = var;                                       \
    }

// The new object is retained before the old one is released, in case the old one holds the last
// reference to it. The field must be null before the first set, since the setter releases whatever
// it finds there, and the class's destructor has to release the final value. The field is private,
// so subclasses cannot bypass this counting.
#define CC_SYNTHESIZE_RETAIN(varType, varName, funName) \
private:                                                \
    varType varName;                                    \
                                                        \
public:                                                 \
    virtual varType get##funName(void) const {          \
        return varName;                                 \
    }                                                   \
                                                        \
public:                                                 \
    virtual void set##funName(varType var) {            \
        if (varName != var) {                           \
            CC_SAFE_RETAIN(var);                        \
            CC_SAFE_RELEASE(varName);                   \
            varName = var;                              \
        }                                               \
    }

// A failed init() deletes the object and yields null, so callers must check the result. On success
// the object is autoreleased: a caller that wants to keep it must retain it.
#define CREATE_FUNC(__TYPE__)            \
    static __TYPE__* create() {          \
        __TYPE__* pRet = new __TYPE__(); \
        if (pRet && pRet->init()) {      \
            pRet->autorelease();         \
            return pRet;                 \
        }                                \
        delete pRet;                     \
        return nullptr;                  \
    }

// Pixels per point (CCScreenMetrics.h).
#define CC_CONTENT_SCALE_FACTOR() cocos2d::CCScreenMetrics::contentScaleFactor()

#endif
