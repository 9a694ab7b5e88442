// Runs the actions of every target, once per frame (scheduled with the system priority).
// Actions may be added or removed from inside an action's step, for any target.
#ifndef __CC_ACTION_MANAGER_H__
#define __CC_ACTION_MANAGER_H__

#include <unordered_map>
#include <vector>

#include "CCAction.h"
#include "CCArray.h"

NS_CC_BEGIN

class CCSet;

class CCActionManager : public CCObject {
public:
    CCActionManager(void);
    ~CCActionManager(void);

    // The target is retained while it has actions here.
    void addAction(CCAction* pAction, CCNode* pTarget, bool paused);
    void removeAllActions(void);
    void removeAllActionsFromTarget(CCObject* pTarget);
    void removeAction(CCAction* pAction);
    void removeActionByTag(unsigned int tag, CCObject* pTarget);
    CCAction* getActionByTag(unsigned int tag, CCObject* pTarget);
    unsigned int numberOfRunningActionsInTarget(CCObject* pTarget);

    void pauseTarget(CCObject* pTarget);
    void resumeTarget(CCObject* pTarget);
    CCSet* pauseAllRunningActions();
    void resumeTargets(CCSet* targetsToResume);

    virtual void update(float dt);

    // One target's actions, kept in the element itself (one allocation, read every frame).
    struct Element {
        CCObject* target;
        CCArray actions;
        unsigned int actionIndex;
        CCAction* currentAction;
        bool currentActionSalvaged;
        bool paused;
        size_t slot;  // index in m_elements
    };

protected:
    void removeActionAtIndex(unsigned int uIndex, Element* pElement);
    void deleteElement(Element* pElement);
    void compact();
    void prefetchAhead(size_t i) const;

    // Elements in order of arrival; removed slots are null until compacted.
    std::vector<Element*> m_elements;
    std::unordered_map<const CCObject*, Element*> m_targets;
    size_t m_nHoles;
    Element* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
    // True while update() walks m_elements: slots are not compacted then.
    bool m_bUpdating;
};

NS_CC_END

#endif
