/*
 * Steps the actions of many targets, with one heap element per target holding its action list,
 * pause state and loop position. Lookups go through m_targets and the frame walk through
 * m_elements, so the two must change together. addAction creates an element and retains the
 * target; once the last action leaves, deleteElement frees the element and releases the target. A
 * removal can come from inside a step, so the element and action being stepped are only marked as
 * salvaged, and update finishes the removal after the step returns.
 */
#include "CCActionManager.h"
#include "CCCheck.h"

#include <algorithm>

#include "CCNode.h"
#include "CCSet.h"

NS_CC_BEGIN

CCActionManager::CCActionManager(void)
    : m_nHoles(0), m_pCurrentTarget(nullptr), m_bCurrentTargetSalvaged(false), m_bUpdating(false) {}

CCActionManager::~CCActionManager(void) {
    removeAllActions();
}

// The element update is standing on must not be passed here before its inner loop ends, since the
// loop still reads it; the removal methods compare with m_pCurrentTarget first and leave that one
// to update.
void CCActionManager::deleteElement(Element* pElement) {
    m_targets.erase(pElement->target);
    // The slot is nulled rather than erased, so the indexes stored in the other elements stay
    // right and a running walk does not shift.
    if (pElement->slot < m_elements.size() && m_elements[pElement->slot] == pElement) {
        m_elements[pElement->slot] = nullptr;
        ++m_nHoles;
    }
    // The actions are let go after the element is gone: their destructors may reach this
    // manager again.
    std::vector<CCObject*> actions;
    actions.swap(pElement->actions.data);
    CCObject* target = pElement->target;
    delete pElement;
    for (CCObject* action : actions)
        action->release();
    // This gives back the reference addAction took. It comes last because it may destroy the
    // target, whose pointer was the map key.
    target->release();
    // Closing holes costs a pass over the whole list, so it waits until they number over 16 and
    // exceed a quarter of the slots: 17 holes in 67 slots are compacted, 17 in 68 are not yet.
    if (!m_bUpdating && m_nHoles > 16 && m_nHoles * 4 > m_elements.size())
        compact();
}

void CCActionManager::compact() {
    if (m_nHoles == 0 || m_bUpdating)
        return;
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), nullptr), m_elements.end());
    // Elements have moved down, so their stored slots must be renumbered, or deleteElement would
    // no longer find its own entry to null.
    for (size_t i = 0; i < m_elements.size(); ++i)
        m_elements[i]->slot = i;
    m_nHoles = 0;
}

// Does nothing for a target without an element, so a pause made before the first action is not
// remembered; the paused argument of addAction decides then.
void CCActionManager::pauseTarget(CCObject* pTarget) {
    auto it = m_targets.find(pTarget);
    if (it != m_targets.end())
        it->second->paused = true;
}

void CCActionManager::resumeTarget(CCObject* pTarget) {
    auto it = m_targets.find(pTarget);
    if (it != m_targets.end())
        it->second->paused = false;
}

// Returns just the targets this call paused. Those already paused are left out, so handing the set
// to resumeTargets does not wake them. The set is autoreleased; a caller keeping it for later must
// retain it.
CCSet* CCActionManager::pauseAllRunningActions() {
    CCSet* idsWithActions = new CCSet();
    idsWithActions->autorelease();
    for (Element* e : m_elements) {
        if (e && !e->paused) {
            e->paused = true;
            idsWithActions->addObject(e->target);
        }
    }
    return idsWithActions;
}

void CCActionManager::resumeTargets(CCSet* targetsToResume) {
    if (!targetsToResume)
        return;
    for (CCSetIterator it = targetsToResume->begin(); it != targetsToResume->end(); ++it)
        resumeTarget(*it);
}

void CCActionManager::addAction(CCAction* pAction, CCNode* pTarget, bool paused) {
    (void)CCCheckArg(pAction != nullptr, "");
    (void)CCCheckArg(pTarget != nullptr, "");
    if (!pAction || !pTarget)
        return;

    // An action has one target. Run again on another node (a script reusing an action object),
    // it leaves the node it ran on first; otherwise both would step it and the first one's list
    // would never let go of it.
    CCObject* previous = pAction->getOriginalTarget();
    if (previous && previous != pTarget) {
        auto held = m_targets.find(previous);
        if (held != m_targets.end()) {
            unsigned int index = held->second->actions.indexOfObject(pAction);
            if (index != CC_INVALID_INDEX) {
                CCLog("runAction: the action leaves the node it was running on");
                // Removal drops the list's reference, which may be the last one, so the action is
                // held across the move and the extra reference is given up later by autorelease.
                pAction->retain();
                removeActionAtIndex(index, held->second);
                pAction->autorelease();
            }
        }
    }

    Element* pElement = nullptr;
    // Looked up only after the move above, which may have erased an entry from m_targets.
    auto it = m_targets.find(pTarget);
    if (it == m_targets.end()) {
        pElement = new Element();
        pElement->target = pTarget;
        pElement->actionIndex = 0;
        pElement->currentAction = nullptr;
        pElement->currentActionSalvaged = false;
        // The paused argument counts only for a new element. A target that already has actions
        // keeps its present state.
        pElement->paused = paused;
        // Taken before the push_back below, so it is the index the element is about to get.
        pElement->slot = m_elements.size();
        pTarget->retain();
        m_targets.emplace(pTarget, pElement);
        m_elements.push_back(pElement);
    } else {
        pElement = it->second;
    }

    (void)CCCheckArg(!pElement->actions.containsObject(pAction),
                     "runAction: the action is already running");
    // A second add of a running action leaves it as it is: it is neither listed twice nor
    // restarted.
    if (pElement->actions.containsObject(pAction))
        return;
    pElement->actions.addObject(pAction);
    pAction->startWithTarget(pTarget);
}

void CCActionManager::removeAllActions(void) {
    // A copy is walked because deleteElement may null slots of m_elements or compact it along the
    // way.
    std::vector<Element*> elements = m_elements;
    for (Element* e : elements) {
        if (e && m_targets.count(e->target))
            removeAllActionsFromTarget(e->target);
    }
}

void CCActionManager::removeAllActionsFromTarget(CCObject* pTarget) {
    if (pTarget == nullptr)
        return;
    auto it = m_targets.find(pTarget);
    if (it == m_targets.end())
        return;
    Element* pElement = it->second;
    if (pElement->currentAction && pElement->actions.containsObject(pElement->currentAction) &&
        !pElement->currentActionSalvaged) {
        // Emptying the list may drop the last reference to the action whose step is still on the
        // stack. This one keeps it alive, and update releases it after the step; the flag stops a
        // second removal from retaining it again.
        pElement->currentAction->retain();
        pElement->currentActionSalvaged = true;
    }
    pElement->actions.removeAllObjects();
    if (m_pCurrentTarget == pElement) {
        m_bCurrentTargetSalvaged = true;
    } else {
        deleteElement(pElement);
    }
}

// The element is found through the action's own original target, so an action whose target has no
// element here is ignored.
void CCActionManager::removeAction(CCAction* pAction) {
    if (pAction == nullptr)
        return;
    CCObject* pTarget = pAction->getOriginalTarget();
    auto it = m_targets.find(pTarget);
    if (it == m_targets.end())
        return;
    unsigned int i = it->second->actions.indexOfObject(pAction);
    if (i != CC_INVALID_INDEX)
        removeActionAtIndex(i, it->second);
}

void CCActionManager::removeActionAtIndex(unsigned int uIndex, Element* pElement) {
    CCAction* pAction = static_cast<CCAction*>(pElement->actions.objectAtIndex(uIndex));
    if (pAction == pElement->currentAction && !pElement->currentActionSalvaged) {
        pElement->currentAction->retain();
        pElement->currentActionSalvaged = true;
    }
    pElement->actions.removeObjectAtIndex(uIndex, true);
    // Keep a running loop on the action that moved into the removed slot (may wrap; the
    // loop's increment brings it back).
    if (pElement->actionIndex >= uIndex)
        pElement->actionIndex--;
    if (pElement->actions.count() == 0) {
        if (m_pCurrentTarget == pElement) {
            m_bCurrentTargetSalvaged = true;
        } else {
            deleteElement(pElement);
        }
    }
}

// Removes the first match only. Stopping there also matters because removing the last action may
// have deleted pElement.
void CCActionManager::removeActionByTag(unsigned int tag, CCObject* pTarget) {
    auto it = m_targets.find(pTarget);
    if (it == m_targets.end())
        return;
    Element* pElement = it->second;
    unsigned int limit = pElement->actions.count();
    for (unsigned int i = 0; i < limit; ++i) {
        CCAction* pAction = static_cast<CCAction*>(pElement->actions.objectAtIndex(i));
        // Tags are compared as signed ints, so 0xffffffff passed in matches an action tagged -1.
        if (pAction->getTag() == (int)tag && pAction->getOriginalTarget() == pTarget) {
            removeActionAtIndex(i, pElement);
            break;
        }
    }
}

CCAction* CCActionManager::getActionByTag(unsigned int tag, CCObject* pTarget) {
    auto it = m_targets.find(pTarget);
    if (it == m_targets.end())
        return nullptr;
    CCObject* obj;
    CCARRAY_FOREACH(&it->second->actions, obj) {
        CCAction* pAction = static_cast<CCAction*>(obj);
        if (pAction->getTag() == (int)tag)
            return pAction;
    }
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* pTarget) {
    auto it = m_targets.find(pTarget);
    return it == m_targets.end() ? 0 : it->second->actions.count();
}

// The elements, their actions and targets are spread over the heap: the next ones are asked
// for while this one runs (the element two ahead, what the next one points to), which hides
// most of the wait for memory in a frame of thousands of targets.
void CCActionManager::prefetchAhead(size_t i) const {
    if (i + 2 < m_elements.size() && m_elements[i + 2])
        __builtin_prefetch(m_elements[i + 2]);
    if (i + 1 < m_elements.size() && m_elements[i + 1]) {
        const Element* next = m_elements[i + 1];
        __builtin_prefetch(next->target);
        if (!next->actions.data.empty())
            __builtin_prefetch(next->actions.data[0]);
    }
}

void CCActionManager::update(float dt) {
    // Walked by index: targets added during the loop are appended and run this frame, removed
    // ones leave a null slot.
    bool wasUpdating = m_bUpdating;
    // The former value is restored at the end, so an update called from within another one does
    // not compact the list the outer loop is indexing.
    m_bUpdating = true;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        Element* elt = m_elements[i];
        prefetchAhead(i);
        if (!elt)
            continue;
        m_pCurrentTarget = elt;
        m_bCurrentTargetSalvaged = false;

        // Read once per target: a target paused by one of its own actions still has its remaining
        // actions stepped this frame.
        if (!elt->paused) {
            // The count is read again on each pass, since a step may add actions to this list or
            // remove them.
            for (elt->actionIndex = 0; elt->actionIndex < elt->actions.count();
                 elt->actionIndex++) {
                elt->currentAction =
                    static_cast<CCAction*>(elt->actions.objectAtIndex(elt->actionIndex));
                if (elt->currentAction == nullptr)
                    continue;
                elt->currentActionSalvaged = false;
                elt->currentAction->step(dt);

                if (elt->currentActionSalvaged) {
                    // Removed during its own step; retained until the step was over.
                    elt->currentAction->release();
                } else if (elt->currentAction->isDone()) {
                    elt->currentAction->stop();
                    CCAction* pAction = elt->currentAction;
                    // Cleared before the removal, so that removeActionAtIndex does not see a
                    // running action and take a reference meant for the salvage case.
                    elt->currentAction = nullptr;
                    // From this target's list (the action's own target may have changed).
                    unsigned int index = elt->actions.indexOfObject(pAction);
                    if (index != CC_INVALID_INDEX)
                        removeActionAtIndex(index, elt);
                }
                elt->currentAction = nullptr;
            }
        }

        // Cleared before deletion, so calls made while the target and its actions are released no
        // longer take this element for the current one.
        m_pCurrentTarget = nullptr;
        // The count is checked as well as the flag: a step may empty the list and then add a new
        // action, and the element must then stay.
        if (m_bCurrentTargetSalvaged && elt->actions.count() == 0)
            deleteElement(elt);
    }
    m_pCurrentTarget = nullptr;
    m_bUpdating = wasUpdating;
    compact();
}

NS_CC_END
