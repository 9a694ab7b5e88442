// Preconditions that scripts can break (a wrong index, a missing argument, a child added
// twice): the engine logs them and the caller takes its safe path, so a script mistake never
// stops the process. Internal invariants keep using CCAssert.
#ifndef __CC_CHECK_H__
#define __CC_CHECK_H__

#include "CCCommon.h"

#define CCCheckArg(cond, msg) ((cond) ? true : (cocos2d::CCLog("Assert failed: %s", msg), false))

#endif
