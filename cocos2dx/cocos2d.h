// The engine's umbrella header: every engine header, one flat list. Add new headers here.
#ifndef __COCOS2D_H__
#define __COCOS2D_H__

#include "CCPlatformMacros.h"
#include "CCCommon.h"
#include "CCClock.h"

#include "CCObject.h"
#include "CCAutoreleasePool.h"
#include "CCZone.h"
#include "CCGeometry.h"
#include "CCPointExtension.h"
#include "CCAffineTransform.h"
#include "CCNS.h"
#include "ccTypes.h"
#include "CCProtocols.h"
#include "CCArray.h"
#include "CCDictionary.h"
#include "CCSet.h"
#include "CCString.h"
#include "CCBool.h"
#include "CCDouble.h"
#include "CCFloat.h"
#include "CCInteger.h"
#include "CCPointArray.h"

#include "kazmath.h"
#include "GL/matrix.h"
#include "TransformUtils.h"

#include "CCNode.h"
#include "CCScene.h"

#include "CCScheduler.h"

#include "CCAction.h"
#include "CCActionManager.h"
#include "CCActionInterval.h"
#include "CCActionInstant.h"
#include "CCActionEase.h"

#include "CCDirector.h"

#include "CCApplicationProtocol.h"
#include "CCApplication.h"
#include "CCEGLViewProtocol.h"
#include "CCEGLView.h"
#include "CCFileUtils.h"
#include "CCUserDefault.h"
#include "CCNotificationCenter.h"
#include "CCPlistParser.h"

#include "CCScriptSupport.h"

#include "CCTouch.h"
#include "CCTouchDispatcher.h"

#endif
