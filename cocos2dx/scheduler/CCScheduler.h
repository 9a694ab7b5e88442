// The scheduler: per-frame updates ordered by priority, interval timers with repeat and delay,
// scheduled script functions, pausing by target, and a time scale.
#ifndef __CC_SCHEDULER_H__
#define __CC_SCHEDULER_H__

#include <climits>
#include <unordered_map>
#include <vector>

#include "CCArray.h"
#include "CCObject.h"

NS_CC_BEGIN

class CCSet;

// Priority of the engine's own updates (the action manager): before everything else.
enum {
    kCCPrioritySystem = INT_MIN,
    kCCPriorityNonSystemMin = kCCPrioritySystem + 1,
};

#define kCCRepeatForever (UINT_MAX - 1)

// Calls a selector of a target, or a script handler, every interval seconds. The first
// update after scheduling only starts the count; a call comes once an interval has elapsed.
class CCTimer : public CCObject {
public:
    CCTimer(void);

    float getInterval(void) const;
    void setInterval(float fInterval);
    SEL_SCHEDULE getSelector() const;

    bool initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector);
    // nRepeat: extra calls after the first (kCCRepeatForever for no end); fDelay before the
    // first call (the interval counts from then on).
    bool initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds,
                        unsigned int nRepeat, float fDelay);
    bool initWithScriptHandler(int nHandler, float fSeconds);

    void update(float dt);

    static CCTimer* timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector);
    static CCTimer* timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds);
    static CCTimer* timerWithScriptHandler(int nHandler, float fSeconds);

    inline int getScriptHandler() { return m_nScriptHandler; }
    CCObject* getTarget() const { return m_pTarget; }

private:
    void fire();

protected:
    CCObject* m_pTarget;
    double m_fElapsed;
    bool m_bRunForever;
    bool m_bUseDelay;
    unsigned int m_uTimesExecuted;
    unsigned int m_uRepeat;
    float m_fDelay;
    float m_fInterval;
    SEL_SCHEDULE m_pfnSelector;
    int m_nScriptHandler;
};

// A script function scheduled through the scheduler: handler id, interval, paused flag.
class CCSchedulerScriptHandlerEntry : public CCObject {
public:
    static CCSchedulerScriptHandlerEntry* create(int nHandler, float fInterval, bool bPaused);
    ~CCSchedulerScriptHandlerEntry();

    CCTimer* getTimer() { return m_pTimer; }
    bool isPaused() const { return m_bPaused; }
    void markedForDeletion() { m_bMarkedForDeletion = true; }
    bool isMarkedForDeletion() const { return m_bMarkedForDeletion; }
    int getHandler() const { return m_nHandler; }
    int getEntryId() const { return m_nEntryId; }

private:
    CCSchedulerScriptHandlerEntry(int nHandler);
    bool init(float fInterval, bool bPaused);

    int m_nHandler;
    int m_nEntryId;
    CCTimer* m_pTimer;
    bool m_bPaused;
    bool m_bMarkedForDeletion;
};

class CCScheduler : public CCObject {
public:
    CCScheduler();
    ~CCScheduler(void);

    inline float getTimeScale(void) { return m_fTimeScale; }
    // Multiplies every dt handed out (slow motion below 1, fast forward above).
    inline void setTimeScale(float fTimeScale) { m_fTimeScale = fTimeScale; }

    // One frame: updates with priority < 0, = 0, > 0 (each in priority order, ties in order of
    // scheduling), then timers target by target, then script functions.
    void update(float dt);

    // Scheduling an already scheduled selector only updates its interval.
    void scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval,
                          unsigned int repeat, float delay, bool bPaused);
    void scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval,
                          bool bPaused);
    // Calls pTarget->update(dt) every frame. Lower priorities go first.
    void scheduleUpdateForTarget(CCObject* pTarget, int nPriority, bool bPaused);

    void unscheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget);
    void unscheduleUpdateForTarget(const CCObject* pTarget);
    void unscheduleAllForTarget(CCObject* pTarget);
    void unscheduleAll(void);
    void unscheduleAllWithMinPriority(int nMinPriority);

    // A script function called every fInterval seconds (every frame for 0); returns its entry
    // id for unscheduleScriptEntry.
    unsigned int scheduleScriptFunc(unsigned int nHandler, float fInterval, bool bPaused);
    void unscheduleScriptEntry(unsigned int uScheduleScriptEntryID);

    void pauseTarget(CCObject* pTarget);
    void resumeTarget(CCObject* pTarget);
    bool isTargetPaused(CCObject* pTarget);
    bool isScheduledForTarget(SEL_SCHEDULE pfnSelector, CCObject* pTarget);

    // Pauses every target and returns the set of those paused now (to resume them later).
    CCSet* pauseAllTargets();
    CCSet* pauseAllTargetsWithMinPriority(int nMinPriority);
    void resumeTargets(CCSet* targetsToResume);

public:
    struct UpdateEntry {
        CCObject* target;
        int priority;
        bool paused;
        bool markedForDeletion;
    };
    struct TimerElement {
        CCObject* target;
        CCArray* timers;
        unsigned int timerIndex;
        CCTimer* currentTimer;
        bool currentTimerSalvaged;
        bool paused;
    };

private:
    void removeUpdateEntry(UpdateEntry* entry);
    void insertUpdateEntry(UpdateEntry* entry);
    void flushPendingUpdates();
    void removeTimerElement(TimerElement* element);
    void purgeDeletedUpdates();
    void compactTimerElements();
    std::vector<UpdateEntry*>& listForPriority(int priority);

protected:
    float m_fTimeScale;
    std::vector<UpdateEntry*> m_updatesNegList;
    std::vector<UpdateEntry*> m_updates0List;
    std::vector<UpdateEntry*> m_updatesPosList;
    std::unordered_map<const CCObject*, UpdateEntry*> m_hashForUpdates;
    // Updates scheduled while update() walks the lists; they join the lists after the frame.
    std::vector<UpdateEntry*> m_pendingUpdates;
    // Timer elements in order of scheduling; removed slots are null until compacted.
    std::vector<TimerElement*> m_timerElements;
    std::unordered_map<const CCObject*, TimerElement*> m_hashForTimers;
    TimerElement* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
    bool m_bUpdateHashLocked;
    CCArray* m_pScriptHandlerEntries;
};

NS_CC_END

#endif
