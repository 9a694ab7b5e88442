/*
 * Runs timed callbacks once per frame from CCScheduler::update(). A target has at most one update
 * entry and one timer element, found through two hash maps and walked through vectors that keep
 * the order; both hold a reference on the target. Callbacks may schedule and unschedule, so while
 * update() runs the changes that would disturb a walk are deferred: entries are marked or queued,
 * vacated slots become null, and a removed running timer is kept alive by an extra reference. The
 * end of update() settles this. CCTimer only counts time and fires; script entries wrap a CCTimer
 * and are walked last.
 */
#include "CCScheduler.h"
#include "CCCheck.h"

#include <algorithm>

#include "CCScriptSupport.h"
#include "CCSet.h"

NS_CC_BEGIN

// Float frame times summed over many frames fall a hair short of a round interval; a timer
// fires when it is within this margin of its interval.
static const double kTimerEpsilon = 1e-6;

// The scheduler whose update is running now: a timer that has run its repeats unschedules
// itself there.
static CCScheduler* s_pUpdatingScheduler = nullptr;

// Script function entries

CCSchedulerScriptHandlerEntry* CCSchedulerScriptHandlerEntry::create(int nHandler, float fInterval,
                                                                     bool bPaused) {
    CCSchedulerScriptHandlerEntry* entry = new CCSchedulerScriptHandlerEntry(nHandler);
    entry->init(fInterval, bPaused);
    entry->autorelease();
    return entry;
}

CCSchedulerScriptHandlerEntry::CCSchedulerScriptHandlerEntry(int nHandler)
    : m_nHandler(nHandler), m_pTimer(nullptr), m_bPaused(false), m_bMarkedForDeletion(false) {
    static int s_nextEntryId = 0;
    m_nEntryId = ++s_nextEntryId;
}

bool CCSchedulerScriptHandlerEntry::init(float fInterval, bool bPaused) {
    m_pTimer = new CCTimer();
    m_pTimer->initWithScriptHandler(m_nHandler, fInterval);
    // new gives one reference, which the autorelease pool drops later; the retain() is the one the
    // entry owns and its destructor gives back.
    m_pTimer->autorelease();
    m_pTimer->retain();
    m_bPaused = bPaused;
    return true;
}

CCSchedulerScriptHandlerEntry::~CCSchedulerScriptHandlerEntry() {
    CC_SAFE_RELEASE(m_pTimer);
}

// CCTimer

CCTimer::CCTimer()
    : m_pTarget(nullptr),
      m_fElapsed(-1),
      m_bRunForever(false),
      m_bUseDelay(false),
      m_uTimesExecuted(0),
      m_uRepeat(0),
      m_fDelay(0.0f),
      m_fInterval(0.0f),
      m_pfnSelector(nullptr),
      m_nScriptHandler(0) {}

CCTimer* CCTimer::timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector) {
    CCTimer* pTimer = new CCTimer();
    pTimer->initWithTarget(pTarget, pfnSelector, 0.0f, kCCRepeatForever, 0.0f);
    pTimer->autorelease();
    return pTimer;
}

CCTimer* CCTimer::timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds) {
    CCTimer* pTimer = new CCTimer();
    pTimer->initWithTarget(pTarget, pfnSelector, fSeconds, kCCRepeatForever, 0.0f);
    pTimer->autorelease();
    return pTimer;
}

CCTimer* CCTimer::timerWithScriptHandler(int nHandler, float fSeconds) {
    CCTimer* pTimer = new CCTimer();
    pTimer->initWithScriptHandler(nHandler, fSeconds);
    pTimer->autorelease();
    return pTimer;
}

bool CCTimer::initWithScriptHandler(int nHandler, float fSeconds) {
    m_nScriptHandler = nHandler;
    // -1 means not started; update() turns it into 0 on its first call. A script timer runs
    // forever, so no repeat count ends it.
    m_fElapsed = -1;
    m_fInterval = fSeconds;
    m_bRunForever = true;
    m_uRepeat = kCCRepeatForever;
    return true;
}

bool CCTimer::initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector) {
    return initWithTarget(pTarget, pfnSelector, 0, kCCRepeatForever, 0.0f);
}

bool CCTimer::initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds,
                             unsigned int nRepeat, float fDelay) {
    // The target is stored as a plain pointer, not retained here: the scheduler's timer element
    // holds the reference that keeps it valid.
    m_pTarget = pTarget;
    m_pfnSelector = pfnSelector;
    m_fElapsed = -1;
    m_fInterval = fSeconds;
    m_fDelay = fDelay;
    m_bUseDelay = (fDelay > 0.0f);
    m_uRepeat = nRepeat;
    m_bRunForever = (nRepeat == kCCRepeatForever);
    return true;
}

void CCTimer::fire() {
    // The callback gets the time really elapsed, not the nominal interval: with interval 1.0 and
    // steps of 0.3 it fires at the fourth counted step with 1.2.
    if (m_pTarget && m_pfnSelector)
        (m_pTarget->*m_pfnSelector)((float)m_fElapsed);
    if (m_nScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine)
            engine->executeSchedule(m_nScriptHandler, (float)m_fElapsed);
    }
}

void CCTimer::update(float dt) {
    // The time of this first step is dropped, so a timer scheduled in mid-frame does not count
    // time from before it existed.
    if (m_fElapsed == -1) {
        m_fElapsed = 0;
        m_uTimesExecuted = 0;
        return;
    }
    m_fElapsed += dt;
    // The usual case takes no reference of its own. It writes m_fElapsed after fire(), so the
    // caller must keep the timer alive, as CCScheduler::update() does. The overshoot is dropped,
    // and a step longer than several intervals still gives one call.
    if (m_bRunForever && !m_bUseDelay) {
        if (m_fElapsed + kTimerEpsilon >= m_fInterval) {
            fire();
            m_fElapsed = 0;
        }
        return;
    }
    // The callee may unschedule this timer (releasing it); keep it alive until we are done.
    retain();
    if (m_bUseDelay) {
        if (m_fElapsed + kTimerEpsilon >= m_fDelay) {
            fire();
            // The overshoot counts towards the interval: delay 0.5 with steps of 0.3 fires at 0.6
            // and carries 0.1 over. Clearing m_bUseDelay sends later steps to the interval branch,
            // or to the short path above when the timer runs forever.
            m_fElapsed = m_fElapsed - m_fDelay;
            m_uTimesExecuted += 1;
            m_bUseDelay = false;
        }
    } else if (m_fElapsed + kTimerEpsilon >= m_fInterval) {
        fire();
        m_fElapsed = 0;
        m_uTimesExecuted += 1;
    }
    // The delayed call counts as the first one, so repeat 2 ends after three calls, when 3 > 2.
    // Unscheduling drops the array's reference; the retain() above keeps this object valid up to
    // release().
    if (!m_bRunForever && m_uTimesExecuted > m_uRepeat && m_pTarget && m_pfnSelector) {
        if (s_pUpdatingScheduler)
            s_pUpdatingScheduler->unscheduleSelector(m_pfnSelector, m_pTarget);
    }
    release();
}

float CCTimer::getInterval() const {
    return m_fInterval;
}
// The elapsed time stays: with 0.8 counted, a change from 1.0 to 0.5 fires at the next update.
void CCTimer::setInterval(float fInterval) {
    m_fInterval = fInterval;
}
SEL_SCHEDULE CCTimer::getSelector() const {
    return m_pfnSelector;
}

// CCScheduler

CCScheduler::CCScheduler(void)
    : m_fTimeScale(1.0f),
      m_pCurrentTarget(nullptr),
      m_bCurrentTargetSalvaged(false),
      m_bUpdateHashLocked(false),
      m_pScriptHandlerEntries(nullptr) {}

CCScheduler::~CCScheduler(void) {
    unscheduleAll();
    // Outside update() the call above already frees the entries. The purges and the flush matter
    // when the update lock is set, as entries are then only marked and new ones sit in the pending
    // list.
    purgeDeletedUpdates();
    flushPendingUpdates();
    purgeDeletedUpdates();
    compactTimerElements();
    CC_SAFE_RELEASE(m_pScriptHandlerEntries);
    if (s_pUpdatingScheduler == this)
        s_pUpdatingScheduler = nullptr;
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval,
                                   bool bPaused) {
    scheduleSelector(pfnSelector, pTarget, fInterval, kCCRepeatForever, 0.0f, bPaused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval,
                                   unsigned int repeat, float delay, bool bPaused) {
    (void)CCCheckArg(pfnSelector, "Argument selector must be non-NULL");
    (void)CCCheckArg(pTarget, "Argument target must be non-NULL");
    if (!pfnSelector || !pTarget)
        return;

    TimerElement* pElement = nullptr;
    auto it = m_hashForTimers.find(pTarget);
    // The pause flag belongs to the target, so bPaused counts only when this creates the element;
    // a later timer follows the element's current state. An element emptied by its own callback is
    // still in the hash and gets reused.
    if (it == m_hashForTimers.end()) {
        pElement = new TimerElement();
        pElement->target = pTarget;
        pElement->timers = new CCArray(10);
        pElement->timerIndex = 0;
        pElement->currentTimer = nullptr;
        pElement->currentTimerSalvaged = false;
        pElement->paused = bPaused;
        pTarget->retain();
        m_hashForTimers.emplace(pTarget, pElement);
        m_timerElements.push_back(pElement);
    } else {
        pElement = it->second;
    }

    CCObject* obj;
    // A selector appears once per target, which lets unscheduleSelector() stop at the first match.
    // The running count, repeat and delay of an existing timer stay as they are.
    CCARRAY_FOREACH(pElement->timers, obj) {
        CCTimer* timer = static_cast<CCTimer*>(obj);
        if (pfnSelector == timer->getSelector()) {
            timer->setInterval(fInterval);
            return;
        }
    }

    CCTimer* pTimer = new CCTimer();
    pTimer->initWithTarget(pTarget, pfnSelector, fInterval, repeat, delay);
    pElement->timers->addObject(pTimer);
    pTimer->release();
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget) {
    if (pTarget == nullptr || pfnSelector == nullptr)
        return;
    auto it = m_hashForTimers.find(pTarget);
    if (it == m_hashForTimers.end())
        return;
    TimerElement* pElement = it->second;
    for (unsigned int i = 0; i < pElement->timers->count(); ++i) {
        CCTimer* pTimer = static_cast<CCTimer*>(pElement->timers->objectAtIndex(i));
        if (pfnSelector != pTimer->getSelector())
            continue;
        // Removing the running timer from the array could drop its last reference while update()
        // still uses it. The extra retain() is paid back there, and the flag prevents a second
        // one.
        if (pTimer == pElement->currentTimer && !pElement->currentTimerSalvaged) {
            pElement->currentTimer->retain();
            pElement->currentTimerSalvaged = true;
        }
        // With timers A, B, C and B running at index 1, removing B puts C in slot 1; the index
        // drops to 0 and the loop's increment returns it to 1.
        pElement->timers->removeObjectAtIndex(i, true);
        // Keep a running loop on the timer that moved into the removed slot (the index may wrap
        // below zero; the loop's increment brings it back).
        if (pElement->timerIndex >= i)
            pElement->timerIndex--;
        if (pElement->timers->count() == 0) {
            // update() still reads the element it is working on, so an empty one is only flagged
            // here and freed after that loop.
            if (m_pCurrentTarget == pElement) {
                m_bCurrentTargetSalvaged = true;
            } else {
                removeTimerElement(pElement);
            }
        }
        return;
    }
}

void CCScheduler::removeTimerElement(TimerElement* pElement) {
    // Unlinks the element before freeing it. The slot is nulled, not erased, since update() walks
    // the vector by index and erasing would shift a target past it. The timers go before the
    // target, as they hold a plain pointer to it.
    m_hashForTimers.erase(pElement->target);
    auto it = std::find(m_timerElements.begin(), m_timerElements.end(), pElement);
    if (it != m_timerElements.end())
        *it = nullptr;
    pElement->timers->release();
    pElement->target->release();
    delete pElement;
    if (!m_bUpdateHashLocked)
        compactTimerElements();
}

void CCScheduler::compactTimerElements() {
    m_timerElements.erase(std::remove(m_timerElements.begin(), m_timerElements.end(), nullptr),
                          m_timerElements.end());
}

std::vector<CCScheduler::UpdateEntry*>& CCScheduler::listForPriority(int priority) {
    if (priority == 0)
        return m_updates0List;
    return priority < 0 ? m_updatesNegList : m_updatesPosList;
}

void CCScheduler::scheduleUpdateForTarget(CCObject* pTarget, int nPriority, bool bPaused) {
    if (!pTarget)
        return;
    auto it = m_hashForUpdates.find(pTarget);
    if (it != m_hashForUpdates.end()) {
        // Already scheduled; if it was unscheduled this frame it simply stays (as the engine
        // does, the priority is not changed).
        UpdateEntry* entry = it->second;
        // Reviving the marked entry keeps its place in the list; the target is not retained again,
        // since the entry still holds its reference.
        if (entry->markedForDeletion) {
            entry->markedForDeletion = false;
            entry->paused = bPaused;
        }
        return;
    }

    UpdateEntry* entry = new UpdateEntry{pTarget, nPriority, bPaused, false};
    pTarget->retain();
    // The hash gets the entry even when its insertion waits, so a second call or an unschedule in
    // the same frame finds it.
    m_hashForUpdates.emplace(pTarget, entry);
    if (m_bUpdateHashLocked) {
        m_pendingUpdates.push_back(entry);
    } else {
        insertUpdateEntry(entry);
    }
}

void CCScheduler::insertUpdateEntry(UpdateEntry* entry) {
    std::vector<UpdateEntry*>& list = listForPriority(entry->priority);
    // Sorted by priority; among equals the later one goes last.
    auto pos = std::upper_bound(list.begin(), list.end(), entry->priority,
                                [](int p, const UpdateEntry* e) { return p < e->priority; });
    list.insert(pos, entry);
}

void CCScheduler::flushPendingUpdates() {
    std::vector<UpdateEntry*> pending;
    pending.swap(m_pendingUpdates);
    for (UpdateEntry* e : pending) {
        if (e->markedForDeletion) {
            m_hashForUpdates.erase(e->target);
            e->target->release();
            delete e;
        } else {
            insertUpdateEntry(e);
        }
    }
}

void CCScheduler::removeUpdateEntry(UpdateEntry* entry) {
    // The list is picked from the stored priority, so that must not change after insertion.
    std::vector<UpdateEntry*>& list = listForPriority(entry->priority);
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    m_hashForUpdates.erase(entry->target);
    entry->target->release();
    delete entry;
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* pTarget) {
    if (pTarget == nullptr)
        return;
    auto it = m_hashForUpdates.find(pTarget);
    if (it == m_hashForUpdates.end())
        return;
    UpdateEntry* entry = it->second;
    // update() may be walking the list, so the entry stays in place and is skipped until
    // purgeDeletedUpdates().
    if (m_bUpdateHashLocked) {
        entry->markedForDeletion = true;
    } else {
        removeUpdateEntry(entry);
    }
}

void CCScheduler::purgeDeletedUpdates() {
    for (auto* list : {&m_updatesNegList, &m_updates0List, &m_updatesPosList}) {
        // Collected first because removeUpdateEntry() erases from the list being walked.
        std::vector<UpdateEntry*> doomed;
        for (UpdateEntry* e : *list)
            if (e->markedForDeletion)
                doomed.push_back(e);
        for (UpdateEntry* e : doomed)
            removeUpdateEntry(e);
    }
}

void CCScheduler::unscheduleAll(void) {
    unscheduleAllWithMinPriority(kCCPrioritySystem);
}

void CCScheduler::unscheduleAllWithMinPriority(int nMinPriority) {
    // A copy, since removals null slots of m_timerElements and may compact it. Timers have no
    // priority: they go whatever nMinPriority is, together with the update of their target.
    std::vector<TimerElement*> elements = m_timerElements;
    for (TimerElement* e : elements) {
        if (e)
            unscheduleAllForTarget(e->target);
    }
    std::vector<CCObject*> targets;
    for (auto* list : {&m_updatesNegList, &m_updates0List, &m_updatesPosList, &m_pendingUpdates}) {
        for (UpdateEntry* e : *list)
            if (e->priority >= nMinPriority)
                targets.push_back(e->target);
    }
    for (CCObject* t : targets)
        unscheduleUpdateForTarget(t);
    if (m_pScriptHandlerEntries)
        m_pScriptHandlerEntries->removeAllObjects();
}

void CCScheduler::unscheduleAllForTarget(CCObject* pTarget) {
    if (pTarget == nullptr)
        return;
    auto it = m_hashForTimers.find(pTarget);
    if (it != m_hashForTimers.end()) {
        TimerElement* pElement = it->second;
        if (pElement->currentTimer && pElement->timers->containsObject(pElement->currentTimer) &&
            !pElement->currentTimerSalvaged) {
            pElement->currentTimer->retain();
            pElement->currentTimerSalvaged = true;
        }
        pElement->timers->removeAllObjects();
        // The loop's increment makes this 1, which ends the loop over the emptied array.
        pElement->timerIndex = 0;
        if (m_pCurrentTarget == pElement) {
            m_bCurrentTargetSalvaged = true;
        } else {
            removeTimerElement(pElement);
        }
    }
    unscheduleUpdateForTarget(pTarget);
}

unsigned int CCScheduler::scheduleScriptFunc(unsigned int nHandler, float fInterval, bool bPaused) {
    CCSchedulerScriptHandlerEntry* pEntry =
        CCSchedulerScriptHandlerEntry::create((int)nHandler, fInterval, bPaused);
    if (!m_pScriptHandlerEntries)
        m_pScriptHandlerEntries = new CCArray(20);
    m_pScriptHandlerEntries->addObject(pEntry);
    return (unsigned int)pEntry->getEntryId();
}

void CCScheduler::unscheduleScriptEntry(unsigned int uScheduleScriptEntryID) {
    if (!m_pScriptHandlerEntries)
        return;
    for (int i = (int)m_pScriptHandlerEntries->count() - 1; i >= 0; i--) {
        CCSchedulerScriptHandlerEntry* pEntry =
            static_cast<CCSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i));
        if ((unsigned int)pEntry->getEntryId() == uScheduleScriptEntryID) {
            // Removed at the next update: the entry may be the one running now.
            pEntry->markedForDeletion();
            break;
        }
    }
}

void CCScheduler::resumeTarget(CCObject* pTarget) {
    if (!pTarget)
        return;
    auto it = m_hashForTimers.find(pTarget);
    if (it != m_hashForTimers.end())
        it->second->paused = false;
    auto uit = m_hashForUpdates.find(pTarget);
    if (uit != m_hashForUpdates.end())
        uit->second->paused = false;
}

void CCScheduler::pauseTarget(CCObject* pTarget) {
    if (!pTarget)
        return;
    auto it = m_hashForTimers.find(pTarget);
    if (it != m_hashForTimers.end())
        it->second->paused = true;
    auto uit = m_hashForUpdates.find(pTarget);
    if (uit != m_hashForUpdates.end())
        uit->second->paused = true;
}

bool CCScheduler::isTargetPaused(CCObject* pTarget) {
    if (!pTarget)
        return false;
    // The timer element answers first. The two flags can differ, for instance after
    // pauseAllTargetsWithMinPriority() paused the timers but left an update below the minimum
    // running.
    auto it = m_hashForTimers.find(pTarget);
    if (it != m_hashForTimers.end())
        return it->second->paused;
    auto uit = m_hashForUpdates.find(pTarget);
    if (uit != m_hashForUpdates.end())
        return uit->second->paused;
    return false;
}

bool CCScheduler::isScheduledForTarget(SEL_SCHEDULE pfnSelector, CCObject* pTarget) {
    auto it = m_hashForTimers.find(pTarget);
    if (it == m_hashForTimers.end())
        return false;
    CCObject* obj;
    CCARRAY_FOREACH(it->second->timers, obj) {
        if (static_cast<CCTimer*>(obj)->getSelector() == pfnSelector)
            return true;
    }
    return false;
}

CCSet* CCScheduler::pauseAllTargets() {
    return pauseAllTargetsWithMinPriority(kCCPrioritySystem);
}

CCSet* CCScheduler::pauseAllTargetsWithMinPriority(int nMinPriority) {
    CCSet* idsWithSelectors = new CCSet();
    idsWithSelectors->autorelease();
    for (TimerElement* e : m_timerElements) {
        if (!e)
            continue;
        // Timers carry no priority and are paused whatever nMinPriority is.
        e->paused = true;
        idsWithSelectors->addObject(e->target);
    }
    for (auto* list : {&m_updatesNegList, &m_updates0List, &m_updatesPosList, &m_pendingUpdates}) {
        for (UpdateEntry* entry : *list) {
            if (entry->priority >= nMinPriority) {
                entry->paused = true;
                idsWithSelectors->addObject(entry->target);
            }
        }
    }
    return idsWithSelectors;
}

void CCScheduler::resumeTargets(CCSet* pTargetsToResume) {
    if (!pTargetsToResume)
        return;
    for (CCSetIterator it = pTargetsToResume->begin(); it != pTargetsToResume->end(); ++it)
        resumeTarget(*it);
}

void CCScheduler::update(float dt) {
    // Saved and put back at the end, so after a callback has updated another scheduler, finished
    // timers here still unschedule from this one.
    CCScheduler* previous = s_pUpdatingScheduler;
    s_pUpdatingScheduler = this;
    m_bUpdateHashLocked = true;
    if (m_fTimeScale != 1.0f)
        dt *= m_fTimeScale;

    // Per-frame updates. Entries added during the loop wait for the next frame; the lists are
    // walked by index because they may grow.
    for (auto* list : {&m_updatesNegList, &m_updates0List, &m_updatesPosList}) {
        size_t n = list->size();
        for (size_t i = 0; i < n && i < list->size(); ++i) {
            UpdateEntry* entry = (*list)[i];
            if (!entry->paused && !entry->markedForDeletion)
                entry->target->update(dt);
        }
    }

    // Interval timers, target by target in order of scheduling.
    for (size_t i = 0; i < m_timerElements.size(); ++i) {
        // The size is read on each pass, so a target scheduled by a callback joins this frame; its
        // first update only starts the count.
        TimerElement* elt = m_timerElements[i];
        if (!elt)
            continue;
        m_pCurrentTarget = elt;
        m_bCurrentTargetSalvaged = false;
        if (!elt->paused) {
            for (elt->timerIndex = 0; elt->timerIndex < elt->timers->count(); ++(elt->timerIndex)) {
                elt->currentTimer =
                    static_cast<CCTimer*>(elt->timers->objectAtIndex(elt->timerIndex));
                elt->currentTimerSalvaged = false;
                elt->currentTimer->update(dt);
                // The timer left the array during its own call; this gives back the reference
                // taken when it was removed.
                if (elt->currentTimerSalvaged)
                    elt->currentTimer->release();
                elt->currentTimer = nullptr;
            }
        }
        // The count is checked again because the callback may have scheduled a new timer after
        // removing the last one; then the element lives on.
        if (m_bCurrentTargetSalvaged && elt->timers->count() == 0) {
            m_pCurrentTarget = nullptr;
            removeTimerElement(elt);
        }
        m_pCurrentTarget = nullptr;
    }

    // Script functions, newest first, as the engine walks them.
    if (m_pScriptHandlerEntries) {
        // Going down, removal at i shifts only entries already visited, and functions added at the
        // end by a callback wait for the next frame.
        for (int i = (int)m_pScriptHandlerEntries->count() - 1; i >= 0; i--) {
            // A callback that empties the array, as unscheduleAll() does, leaves i past its end.
            if (i >= (int)m_pScriptHandlerEntries->count())
                continue;
            CCSchedulerScriptHandlerEntry* pEntry = static_cast<CCSchedulerScriptHandlerEntry*>(
                m_pScriptHandlerEntries->objectAtIndex(i));
            // Tested before the pause flag, so a paused entry is removed too. One marked during
            // its own call goes in the next update.
            if (pEntry->isMarkedForDeletion()) {
                m_pScriptHandlerEntries->removeObjectAtIndex(i);
            } else if (!pEntry->isPaused()) {
                pEntry->retain();
                pEntry->getTimer()->update(dt);
                pEntry->release();
            }
        }
    }

    // No list is being walked now, so the deferred changes are settled. The lock stays on
    // meanwhile: a target destroyed here may unschedule others, and those are only marked.
    purgeDeletedUpdates();
    flushPendingUpdates();
    compactTimerElements();
    m_bUpdateHashLocked = false;
    m_pCurrentTarget = nullptr;
    s_pUpdatingScheduler = previous;
}

NS_CC_END
