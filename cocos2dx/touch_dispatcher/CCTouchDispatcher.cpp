/*
 * Delivers each touch event first to the targeted delegates, one touch at a time, and then hands
 * the touches nobody swallowed to the standard delegates as a set. Handlers sit in two lists
 * ordered by priority, lowest value first, and each list holds a reference to its handlers. While
 * a delivery runs, m_nDispatchDepth is above zero and additions, removals and reordering are only
 * recorded; applyPendingChanges carries them out when the outermost delivery ends. The four phase
 * methods all go through touches, which tells them apart by index.
 */
#include "CCTouchDispatcher.h"

#include <algorithm>

#include "CCSet.h"
#include "CCTouch.h"
#include "CCTouchHandler.h"

NS_CC_BEGIN

namespace {
// A function-local static: the director may install the blocker before this file's statics
// would be initialised.
std::function<bool()>& touchBlocker() {
    static std::function<bool()> blocker;
    return blocker;
}

// The cast is unchecked, so it may be used only on handlers from m_targetedHandlers.
CCTargetedTouchHandler* asTargeted(CCTouchHandler* handler) {
    return static_cast<CCTargetedTouchHandler*>(handler);
}
}  // namespace

// An empty function lifts the block, as touches tests for one before calling it.
void CCTouchDispatcher::setTouchBlocker(std::function<bool()> blocker) {
    touchBlocker() = std::move(blocker);
}

CCTouchDispatcher::CCTouchDispatcher() {}

CCTouchDispatcher::~CCTouchDispatcher() {
    forceRemoveAllDelegates();
    // Handlers still waiting to be added carry a reference taken in addHandler, which
    // forceRemoveAllDelegates does not cover.
    for (CCTouchHandler* handler : m_handlersToAdd) {
        handler->release();
    }
}

bool CCTouchDispatcher::init() {
    m_bDispatchEvents = true;
    return true;
}

// Looks through both lists, so a delegate registered as targeted is also found when it is added as
// standard.
CCTouchHandler* CCTouchDispatcher::findHandler(CCTouchDelegate* pDelegate) {
    for (HandlerList* list : {&m_targetedHandlers, &m_standardHandlers}) {
        for (CCTouchHandler* handler : *list) {
            if (handler->getDelegate() == pDelegate) {
                return handler;
            }
        }
    }
    return nullptr;
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* pDelegate, int nPriority) {
    addHandler(CCStandardTouchHandler::handlerWithDelegate(pDelegate, nPriority), false);
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* pDelegate, int nPriority,
                                            bool bSwallowsTouches) {
    addHandler(CCTargetedTouchHandler::handlerWithDelegate(pDelegate, nPriority, bSwallowsTouches),
               true);
}

void CCTouchDispatcher::addHandler(CCTouchHandler* pHandler, bool bTargeted) {
    if (!pHandler) {
        return;
    }
    if (m_nDispatchDepth == 0) {
        forceAddHandler(pHandler, bTargeted ? m_targetedHandlers : m_standardHandlers);
        return;
    }
    // Re-adding a delegate whose removal is pending: the delegate stays as it was registered.
    auto pending =
        std::find(m_handlersToRemove.begin(), m_handlersToRemove.end(), pHandler->getDelegate());
    if (pending != m_handlersToRemove.end()) {
        m_handlersToRemove.erase(pending);
        return;
    }
    // Keeps the handler alive until applyPendingChanges, which releases it again.
    pHandler->retain();
    m_handlersToAdd.push_back(pHandler);
    // Runs parallel to m_handlersToAdd: the same position describes the same handler, so both must
    // grow and shrink together.
    m_addTargeted.push_back(bTargeted);
}

// Inserted after every handler of lower priority and before those of equal or higher priority,
// so that among equal priorities the latest registration is asked first.
void CCTouchDispatcher::forceAddHandler(CCTouchHandler* pHandler, HandlerList& list) {
    if (findHandler(pHandler->getDelegate())) {
        return;  // a delegate is registered once; the first registration stands
    }
    // In a sorted list the number of lower priorities is the insert position. Adding 0 to -5, 0,
    // 10 counts one, so the new handler lands at index 1, ahead of the old 0.
    size_t index = 0;
    for (CCTouchHandler* handler : list) {
        if (handler->getPriority() < pHandler->getPriority()) {
            ++index;
        }
    }
    pHandler->retain();
    list.insert(list.begin() + static_cast<long>(index), pHandler);
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* pDelegate) {
    if (!pDelegate) {
        return;
    }
    if (m_nDispatchDepth == 0) {
        forceRemoveDelegate(pDelegate);
        return;
    }
    // A delegate added during this same delivery is not in the lists yet, so dropping its waiting
    // entry is enough.
    for (size_t i = 0; i < m_handlersToAdd.size(); ++i) {
        if (m_handlersToAdd[i]->getDelegate() == pDelegate) {
            m_handlersToAdd[i]->release();
            m_handlersToAdd.erase(m_handlersToAdd.begin() + static_cast<long>(i));
            m_addTargeted.erase(m_addTargeted.begin() + static_cast<long>(i));
            return;
        }
    }
    if (!isPendingRemoval(pDelegate)) {
        m_handlersToRemove.push_back(pDelegate);
    }
}

void CCTouchDispatcher::forceRemoveDelegate(CCTouchDelegate* pDelegate) {
    for (HandlerList* list : {&m_targetedHandlers, &m_standardHandlers}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if ((*it)->getDelegate() == pDelegate) {
                CCTouchHandler* handler = *it;
                // The handler leaves the list before its release, so any code run by that release
                // sees a consistent list. The erase invalidates the iterator, hence the return
                // straight after.
                list->erase(it);
                handler->release();
                return;
            }
        }
    }
}

void CCTouchDispatcher::removeAllDelegates() {
    if (m_nDispatchDepth == 0) {
        forceRemoveAllDelegates();
    } else {
        // Handlers waiting to be added go too, because the flag is acted on after they have joined
        // the lists.
        m_bToQuit = true;
    }
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    for (HandlerList* list : {&m_targetedHandlers, &m_standardHandlers}) {
        HandlerList handlers;
        // Swapping first empties the list, so a release that leads back into the dispatcher cannot
        // disturb this loop.
        handlers.swap(*list);
        for (CCTouchHandler* handler : handlers) {
            handler->release();
        }
    }
}

bool CCTouchDispatcher::isPendingRemoval(CCTouchDelegate* pDelegate) const {
    // With everything about to be removed, each delegate counts as pending and needs no entry of
    // its own.
    if (m_bToQuit) {
        return true;
    }
    return std::find(m_handlersToRemove.begin(), m_handlersToRemove.end(), pDelegate) !=
           m_handlersToRemove.end();
}

void CCTouchDispatcher::rearrangeHandlers(HandlerList& list) {
    // A stable sort keeps handlers of equal priority in their present order.
    std::stable_sort(list.begin(), list.end(), [](CCTouchHandler* a, CCTouchHandler* b) {
        return a->getPriority() < b->getPriority();
    });
}

void CCTouchDispatcher::setPriority(int nPriority, CCTouchDelegate* pDelegate) {
    CCTouchHandler* handler = findHandler(pDelegate);
    if (!handler || handler->getPriority() == nPriority) {
        return;
    }
    // The new value is stored at once, but during a delivery the handler keeps its place in the
    // list until the end.
    handler->setPriority(nPriority);
    if (m_nDispatchDepth > 0) {
        m_bToRearrange = true;
        return;
    }
    rearrangeHandlers(m_targetedHandlers);
    rearrangeHandlers(m_standardHandlers);
}

// Runs with the depth back at zero. The pending lists are swapped into locals first, so changes
// that arrive while these are applied do not alter the loops.
void CCTouchDispatcher::applyPendingChanges() {
    std::vector<CCTouchDelegate*> toRemove;
    toRemove.swap(m_handlersToRemove);
    for (CCTouchDelegate* delegate : toRemove) {
        forceRemoveDelegate(delegate);
    }
    HandlerList toAdd;
    toAdd.swap(m_handlersToAdd);
    std::vector<bool> targeted;
    targeted.swap(m_addTargeted);
    for (size_t i = 0; i < toAdd.size(); ++i) {
        forceAddHandler(toAdd[i], targeted[i] ? m_targetedHandlers : m_standardHandlers);
        // Balances the retain in addHandler; the list has taken its own reference if the handler
        // was accepted.
        toAdd[i]->release();
    }
    if (m_bToQuit) {
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
    // Sorting comes last so that it also places the handlers just added.
    if (m_bToRearrange) {
        m_bToRearrange = false;
        rearrangeHandlers(m_targetedHandlers);
        rearrangeHandlers(m_standardHandlers);
    }
}

// Claimers of a touch whose end was dropped would otherwise hold it for ever.
void CCTouchDispatcher::forgetTouches(CCSet* pTouches) {
    for (CCTouchHandler* handler : m_targetedHandlers) {
        for (CCSetIterator it = pTouches->begin(); it != pTouches->end(); ++it) {
            asTargeted(handler)->unclaim(static_cast<CCTouch*>(*it));
        }
    }
}

// Deliveries can nest when a delegate causes another one, which is why a depth is counted instead
// of setting a flag.
void CCTouchDispatcher::touches(CCSet* pTouches, CCEvent* pEvent, unsigned int uIndex) {
    if (!pTouches || uIndex > CCTOUCHCANCELLED_INDEX) {
        return;
    }
    // The blocker is asked afresh for every event. A blocked end or cancel still clears the
    // claims, but the claiming delegates are not told.
    if (!m_bDispatchEvents || (touchBlocker() && touchBlocker()())) {
        if (uIndex >= CCTOUCHENDED_INDEX && m_nDispatchDepth == 0) {
            forgetTouches(pTouches);
        }
        return;
    }
    // Registration changes made by the delegates wait until the delivery is over: every
    // delegate registered when it began gets it (the handlers keep their delegates alive).
    ++m_nDispatchDepth;
    retain();  // a delegate may drop the last reference to the dispatcher

    // Touches swallowed by a targeted delegate are taken out of what standard delegates see.
    CCSet* remaining = new CCSet();
    for (CCSetIterator it = pTouches->begin(); it != pTouches->end(); ++it) {
        remaining->addObject(*it);
    }

    if (!m_targetedHandlers.empty()) {
        for (CCSetIterator it = pTouches->begin(); it != pTouches->end(); ++it) {
            CCTouch* touch = static_cast<CCTouch*>(*it);
            // Handlers are asked in priority order, and the list keeps its size and order because
            // changes are deferred.
            for (size_t i = 0; i < m_targetedHandlers.size(); ++i) {
                CCTargetedTouchHandler* handler = asTargeted(m_targetedHandlers[i]);
                CCTouchDelegate* delegate = handler->getDelegate();
                bool claimed = false;
                if (uIndex == CCTOUCHBEGAN_INDEX) {
                    // Only this phase asks for a claim. A delegate that returns false here gets
                    // none of the later phases of the touch.
                    claimed = delegate->ccTouchBegan(touch, pEvent);
                    if (claimed) {
                        handler->claim(touch);
                    }
                } else if (handler->hasClaimed(touch)) {
                    claimed = true;
                    switch (uIndex) {
                        case CCTOUCHMOVED_INDEX:
                            delegate->ccTouchMoved(touch, pEvent);
                            break;
                        case CCTOUCHENDED_INDEX:
                            delegate->ccTouchEnded(touch, pEvent);
                            // The claim ends after the delegate has been told, so the touch still
                            // counts as claimed during the call.
                            handler->unclaim(touch);
                            break;
                        case CCTOUCHCANCELLED_INDEX:
                            delegate->ccTouchCancelled(touch, pEvent);
                            handler->unclaim(touch);
                            break;
                    }
                }
                // A claim without swallowing lets handlers further down claim the touch as well.
                // With touches A and B, a swallowing claim on A leaves only B for the standard
                // delegates, and the same happens in every later phase of A.
                if (claimed && handler->isSwallowsTouches()) {
                    remaining->removeObject(touch);
                    break;
                }
            }
        }
    }

    // Standard delegates are not called with an empty set. They all receive the same set object,
    // so a change made by one is seen by the next.
    if (!m_standardHandlers.empty() && remaining->count() > 0) {
        for (size_t i = 0; i < m_standardHandlers.size(); ++i) {
            CCTouchDelegate* delegate = m_standardHandlers[i]->getDelegate();
            switch (uIndex) {
                case CCTOUCHBEGAN_INDEX:
                    delegate->ccTouchesBegan(remaining, pEvent);
                    break;
                case CCTOUCHMOVED_INDEX:
                    delegate->ccTouchesMoved(remaining, pEvent);
                    break;
                case CCTOUCHENDED_INDEX:
                    delegate->ccTouchesEnded(remaining, pEvent);
                    break;
                case CCTOUCHCANCELLED_INDEX:
                    delegate->ccTouchesCancelled(remaining, pEvent);
                    break;
            }
        }
    }
    remaining->release();

    // Only the outermost delivery applies the changes; an outer one would still be walking the
    // lists.
    if (--m_nDispatchDepth == 0) {
        applyPendingChanges();
    }
    // Must stay last, because it may destroy the dispatcher.
    release();
}

void CCTouchDispatcher::touchesBegan(CCSet* touches, CCEvent* pEvent) {
    this->touches(touches, pEvent, CCTOUCHBEGAN_INDEX);
}

void CCTouchDispatcher::touchesMoved(CCSet* touches, CCEvent* pEvent) {
    this->touches(touches, pEvent, CCTOUCHMOVED_INDEX);
}

void CCTouchDispatcher::touchesEnded(CCSet* touches, CCEvent* pEvent) {
    this->touches(touches, pEvent, CCTOUCHENDED_INDEX);
}

void CCTouchDispatcher::touchesCancelled(CCSet* touches, CCEvent* pEvent) {
    this->touches(touches, pEvent, CCTOUCHCANCELLED_INDEX);
}

NS_CC_END
