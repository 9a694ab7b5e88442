// A retaining set of engine objects (the touch sets of touch dispatch use it).
#ifndef __CC_SET_H__
#define __CC_SET_H__

#include <set>

#include "CCObject.h"

NS_CC_BEGIN

typedef std::set<CCObject*>::iterator CCSetIterator;

class CCSet : public CCObject {
public:
    CCSet();
    CCSet(const CCSet& rSetObject);
    virtual ~CCSet();

    static CCSet* create();

    CCSet* copy();
    CCSet* mutableCopy();
    int count();
    void addObject(CCObject* pObject);
    void removeObject(CCObject* pObject);
    void removeAllObjects();
    bool containsObject(CCObject* pObject);
    CCSetIterator begin();
    CCSetIterator end();
    CCObject* anyObject();

private:
    std::set<CCObject*>* m_pSet;
};

NS_CC_END

#endif
