// Named notifications: observers (a selector of a target, or a script handler) registered
// under a name are called when that name is posted.
#ifndef __CC_NOTIFICATION_CENTER_H__
#define __CC_NOTIFICATION_CENTER_H__

#include "CCArray.h"
#include "CCObject.h"

#include <string>

NS_CC_BEGIN

class CCNotificationObserver : public CCObject {
public:
    CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                           CCObject* obj);
    ~CCNotificationObserver();

    void performSelector(CCObject* obj);

    CCObject* getTarget() const { return m_target; }
    SEL_CallFuncO getSelector() const { return m_selector; }
    const char* getName() const { return m_name.c_str(); }
    CCObject* getObject() const { return m_object; }
    int getHandler() const { return m_nHandler; }
    void setHandler(int var) { m_nHandler = var; }

private:
    CCObject* m_target;
    SEL_CallFuncO m_selector;
    std::string m_name;
    CCObject* m_object;
    int m_nHandler;
};

class CCNotificationCenter : public CCObject {
public:
    CCNotificationCenter();
    ~CCNotificationCenter();

    static CCNotificationCenter* sharedNotificationCenter(void);
    static void purgeNotificationCenter(void);

    // An observer with an object only hears posts of that object (or posts with none).
    void addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* obj);
    void removeObserver(CCObject* target, const char* name);
    int removeAllObservers(CCObject* target);

    // The script engine's executeNotificationEvent(this, name) is called for it.
    void registerScriptObserver(CCObject* target, int handler, const char* name);
    void unregisterScriptObserver(CCObject* target, const char* name);

    void postNotification(const char* name);
    void postNotification(const char* name, CCObject* object);

    inline int getScriptHandler() { return m_scriptHandler; }
    // The handler of the script observer now being called for `name`, or 0.
    int getObserverHandlerByName(const char* name);

private:
    bool observerExisted(CCObject* target, const char* name);
    CCArray* m_observers;
    int m_scriptHandler;
};

NS_CC_END

#endif
