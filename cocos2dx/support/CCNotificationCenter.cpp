/*
 * Keeps a flat list of observers and, on a post, walks it and calls those whose name matches,
 * through a member function pointer or through the script engine. Name and target together
 * identify an observer, so registering the same pair again is ignored, whether it comes from
 * native code or script. The list retains the observers, but an observer holds plain pointers to
 * its target and object, so a target has to be removed before it is destroyed.
 */
#include "CCNotificationCenter.h"

#include <cstring>

#include "CCScriptSupport.h"

NS_CC_BEGIN

static CCNotificationCenter* s_sharedNotifCenter = nullptr;

CCNotificationCenter::CCNotificationCenter() : m_scriptHandler(0) {
    m_observers = new CCArray(3);
}

CCNotificationCenter::~CCNotificationCenter() {
    m_observers->release();
}

CCNotificationCenter* CCNotificationCenter::sharedNotificationCenter(void) {
    if (!s_sharedNotifCenter)
        s_sharedNotifCenter = new CCNotificationCenter();
    return s_sharedNotifCenter;
}

// Drops the shared reference and clears the pointer, so the next sharedNotificationCenter call
// builds a new center with no observers.
void CCNotificationCenter::purgeNotificationCenter(void) {
    CC_SAFE_RELEASE_NULL(s_sharedNotifCenter);
}

bool CCNotificationCenter::observerExisted(CCObject* target, const char* name) {
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (strcmp(observer->getName(), name) == 0 && observer->getTarget() == target)
            return true;
    }
    return false;
}

void CCNotificationCenter::addObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                                       CCObject* obj) {
    if (!name || observerExisted(target, name))
        return;
    CCNotificationObserver* observer = new CCNotificationObserver(target, selector, name, obj);
    m_observers->addObject(observer);
    // Gives up the reference from new, which leaves the list as owner; taking the observer out of
    // the list then destroys it.
    observer->release();
}

void CCNotificationCenter::removeObserver(CCObject* target, const char* name) {
    if (!name)
        return;
    for (unsigned int i = 0; i < m_observers->count(); ++i) {
        CCNotificationObserver* observer =
            static_cast<CCNotificationObserver*>(m_observers->objectAtIndex(i));
        if (strcmp(observer->getName(), name) == 0 && observer->getTarget() == target) {
            m_observers->removeObjectAtIndex(i);
            // Stopping here is enough because the add methods keep each name and target pair
            // unique.
            return;
        }
    }
}

int CCNotificationCenter::removeAllObservers(CCObject* target) {
    int removed = 0;
    // Runs backwards because a removal shifts later entries down: going forwards with matches at 1
    // and 2, removing 1 would move the second match to 1 while i went on to 2.
    for (int i = (int)m_observers->count() - 1; i >= 0; --i) {
        CCNotificationObserver* observer =
            static_cast<CCNotificationObserver*>(m_observers->objectAtIndex(i));
        if (observer->getTarget() == target) {
            m_observers->removeObjectAtIndex(i);
            ++removed;
        }
    }
    return removed;
}

void CCNotificationCenter::registerScriptObserver(CCObject* target, int handler, const char* name) {
    if (!name || observerExisted(target, name))
        return;
    // The selector stays null and the nonzero handler is what makes postNotification choose the
    // script engine.
    CCNotificationObserver* observer = new CCNotificationObserver(target, nullptr, name, nullptr);
    observer->setHandler(handler);
    m_observers->addObject(observer);
    observer->release();
}

void CCNotificationCenter::unregisterScriptObserver(CCObject* target, const char* name) {
    removeObserver(target, name);
}

void CCNotificationCenter::postNotification(const char* name, CCObject* object) {
    if (!name)
        return;
    // Observers may add or remove observers while being called: walk a copy.
    CCArray* observers = CCArray::createWithArray(m_observers);
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (strcmp(name, observer->getName()) != 0)
            continue;
        // An observer registered for object A hears posts of A and posts without an object, but
        // not posts of B; one registered without an object hears them all.
        if (observer->getObject() != object && observer->getObject() != nullptr &&
            object != nullptr)
            continue;
        if (observer->getHandler() != 0) {
            CCScriptEngineProtocol* engine =
                CCScriptEngineManager::sharedManager()->getScriptEngine();
            // A script handler may post again, so the outer value is saved: if handler 7 triggers
            // handler 9, getScriptHandler gives 7 again once the inner post returns.
            int previous = m_scriptHandler;
            m_scriptHandler = observer->getHandler();
            if (engine)
                engine->executeNotificationEvent(this, name);
            m_scriptHandler = previous;
        } else {
            observer->performSelector(object);
        }
    }
}

void CCNotificationCenter::postNotification(const char* name) {
    postNotification(name, nullptr);
}

int CCNotificationCenter::getObserverHandlerByName(const char* name) {
    if (!name)
        return 0;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (strcmp(observer->getName(), name) == 0 && observer->getHandler() != 0)
            return observer->getHandler();
    }
    return 0;
}

// A null name becomes an empty string, since std::string cannot be built from null.
CCNotificationObserver::CCNotificationObserver(CCObject* target, SEL_CallFuncO selector,
                                               const char* name, CCObject* obj)
    : m_target(target),
      m_selector(selector),
      m_name(name ? name : ""),
      m_object(obj),
      m_nHandler(0) {}

CCNotificationObserver::~CCNotificationObserver() {}

void CCNotificationObserver::performSelector(CCObject* obj) {
    if (m_target && m_selector)
        (m_target->*m_selector)(obj ? obj : m_object);
}

NS_CC_END
