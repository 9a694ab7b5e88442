/*
 * Connects a window-sized node to the touch dispatcher and, in a second class, gives it colour and
 * opacity that pass down to its children. With touch enabled, the layer is registered on entering
 * the stage and removed on leaving it. Touches come back through the ccTouch… callbacks, which
 * hand them to the script engine while a script handler entry is held. Colour and opacity are kept
 * twice, as asked for and as shown; the shown value includes the parent's, and changes travel down
 * the tree through the updateDisplayed… methods.
 */
#include "CCLayer.h"

#include "CCArray.h"
#include "CCDirector.h"
#include "CCScriptSupport.h"
#include "CCTouchDispatcher.h"

NS_CC_BEGIN

namespace {
CCScriptEngineProtocol* scriptEngine() {
    return CCScriptEngineManager::sharedManager()->getScriptEngine();
}
}  // namespace

CCLayer::CCLayer()
    : m_bTouchEnabled(false),
      m_bAccelerometerEnabled(false),
      m_bKeypadEnabled(false),
      m_pScriptTouchHandlerEntry(nullptr),
      m_nScriptKeypadHandler(0),
      m_nTouchPriority(0),
      m_eTouchMode(kCCTouchesAllAtOnce) {
    // The position then places the layer's bottom left corner, while the central anchor point
    // still serves as the centre for scaling and rotation.
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(ccp(0.5f, 0.5f));
}

CCLayer::~CCLayer() {
    unregisterScriptTouchHandler();
}

bool CCLayer::init() {
    CCDirector* director = CCDirector::sharedDirector();
    if (!director) {
        return false;
    }
    // setContentSize is virtual: for a CCLayerColor this call lands in its override and sizes the
    // rectangle too.
    setContentSize(director->getWinSize());
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    return true;
}

CCLayer* CCLayer::create() {
    CCLayer* layer = new CCLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Neither the enabled flag nor an existing registration is checked here; onEnter and
// setTouchEnabled see to that and pair the call with removeDelegate. While a script handler entry
// is held, the layer's own mode and priority are not consulted.
void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    if (!dispatcher) {
        return;
    }
    if (m_pScriptTouchHandlerEntry) {
        if (m_pScriptTouchHandlerEntry->isMultiTouches()) {
            dispatcher->addStandardDelegate(this, 0);
        } else {
            dispatcher->addTargetedDelegate(this, m_pScriptTouchHandlerEntry->getPriority(),
                                            m_pScriptTouchHandlerEntry->getSwallowsTouches());
        }
        return;
    }
    if (m_eTouchMode == kCCTouchesAllAtOnce) {
        dispatcher->addStandardDelegate(this, 0);
    } else {
        dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
    }
}

// Replaces the entry without telling the dispatcher. A layer already registered keeps the kind and
// priority it was registered with until registerWithTouchDispatcher runs again, for instance when
// touch is switched off and on.
void CCLayer::registerScriptTouchHandler(int nHandler, bool bIsMultiTouches, int nPriority,
                                         bool bSwallowsTouches) {
    unregisterScriptTouchHandler();
    m_pScriptTouchHandlerEntry =
        CCTouchScriptHandlerEntry::create(nHandler, bIsMultiTouches, nPriority, bSwallowsTouches);
    m_pScriptTouchHandlerEntry->retain();
}

// The macro also nulls the pointer, so a second call does nothing and the touch callbacks stop
// reaching the script.
void CCLayer::unregisterScriptTouchHandler() {
    CC_SAFE_RELEASE_NULL(m_pScriptTouchHandlerEntry);
}

int CCLayer::executeScriptTouchHandler(int nEventType, CCTouch* pTouch) {
    CCScriptEngineProtocol* engine = scriptEngine();
    return engine ? engine->executeLayerTouchEvent(this, nEventType, pTouch) : 0;
}

int CCLayer::executeScriptTouchHandler(int nEventType, CCSet* pTouches) {
    CCScriptEngineProtocol* engine = scriptEngine();
    return engine ? engine->executeLayerTouchesEvent(this, nEventType, pTouches) : 0;
}

bool CCLayer::isTouchEnabled() {
    return m_bTouchEnabled;
}

// Records the flag at once but talks to the dispatcher only on a running layer; otherwise onEnter
// registers later from the flag. Setting the value already held returns early, so a running layer
// is not added twice.
void CCLayer::setTouchEnabled(bool enabled) {
    if (m_bTouchEnabled == enabled) {
        return;
    }
    m_bTouchEnabled = enabled;
    if (!m_bRunning) {
        return;
    }
    if (enabled) {
        registerWithTouchDispatcher();
    } else if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->removeDelegate(this);
    }
}

void CCLayer::setTouchMode(ccTouchesMode mode) {
    if (mode != kCCTouchesAllAtOnce && mode != kCCTouchesOneByOne) {
        CCLog("CCLayer: unknown touch mode %d refused", static_cast<int>(mode));
        return;
    }
    if (m_eTouchMode == mode) {
        return;
    }
    m_eTouchMode = mode;
    if (m_bTouchEnabled) {
        // Both calls are needed: setTouchEnabled(true) alone would return early because the flag
        // is already true. Off stage the pair just leaves the flag as it was.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchMode() {
    return m_eTouchMode;
}

void CCLayer::setTouchPriority(int priority) {
    if (m_nTouchPriority == priority) {
        return;
    }
    // Stored before the new registration, which reads it. The number matters in one-by-one mode
    // without a script handler entry; the other cases pass 0 or the entry's priority.
    m_nTouchPriority = priority;
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchPriority() {
    return m_nTouchPriority;
}

void CCLayer::onEnter() {
    // Registered before the children enter, so that children registering at the same
    // priority are asked before their parent.
    if (m_bTouchEnabled) {
        // Called directly, since setTouchEnabled(true) would return early with the flag already
        // set.
        registerWithTouchDispatcher();
    }
    CCNode::onEnter();
}

// Removes the delegate but leaves m_bTouchEnabled alone, so a layer that enters the stage again
// registers itself once more.
void CCLayer::onExit() {
    if (m_bTouchEnabled) {
        if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
            dispatcher->removeDelegate(this);
        }
    }
    CCNode::onExit();
}

void CCLayer::onEnterTransitionDidFinish() {
    CCNode::onEnterTransitionDidFinish();
}

// The result tells the dispatcher whether this layer claims the touch and wants its later events;
// any non-zero answer from the script claims it.
bool CCLayer::ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (m_pScriptTouchHandlerEntry) {
        return executeScriptTouchHandler(CCTOUCHBEGAN, pTouch) != 0;
    }
    return false;
}

void CCLayer::ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (m_pScriptTouchHandlerEntry) {
        executeScriptTouchHandler(CCTOUCHMOVED, pTouch);
    }
}

void CCLayer::ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (m_pScriptTouchHandlerEntry) {
        executeScriptTouchHandler(CCTOUCHENDED, pTouch);
    }
}

void CCLayer::ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (m_pScriptTouchHandlerEntry) {
        executeScriptTouchHandler(CCTOUCHCANCELLED, pTouch);
    }
}

void CCLayer::ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (m_pScriptTouchHandlerEntry) {
        executeScriptTouchHandler(CCTOUCHBEGAN, pTouches);
    }
}

void CCLayer::ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (m_pScriptTouchHandlerEntry) {
        executeScriptTouchHandler(CCTOUCHMOVED, pTouches);
    }
}

void CCLayer::ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (m_pScriptTouchHandlerEntry) {
        executeScriptTouchHandler(CCTOUCHENDED, pTouches);
    }
}

void CCLayer::ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (m_pScriptTouchHandlerEntry) {
        executeScriptTouchHandler(CCTOUCHCANCELLED, pTouches);
    }
}

// CCLayerRGBA

CCLayerRGBA::CCLayerRGBA()
    : _displayedOpacity(255),
      _realOpacity(255),
      _displayedColor(ccWHITE),
      _realColor(ccWHITE),
      _cascadeOpacityEnabled(false),
      _cascadeColorEnabled(false) {}

CCLayerRGBA::~CCLayerRGBA() {}

bool CCLayerRGBA::init() {
    if (!CCLayer::init()) {
        return false;
    }
    _displayedOpacity = _realOpacity = 255;
    _displayedColor = _realColor = ccWHITE;
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

CCLayerRGBA* CCLayerRGBA::create() {
    CCLayerRGBA* layer = new CCLayerRGBA();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

GLubyte CCLayerRGBA::getOpacity() {
    return _realOpacity;
}
GLubyte CCLayerRGBA::getDisplayedOpacity() {
    return _displayedOpacity;
}

// With cascading off the shown opacity is simply the one set. With it on, the parent's shown
// opacity is fetched for the product; a missing parent, or one that does not cascade, counts as
// 255, which leaves the value unchanged.
void CCLayerRGBA::setOpacity(GLubyte opacity) {
    _displayedOpacity = _realOpacity = opacity;
    if (_cascadeOpacityEnabled) {
        GLubyte parentOpacity = 255;
        if (CCRGBAProtocol* parent = dynamic_cast<CCRGBAProtocol*>(m_pParent)) {
            if (parent->isCascadeOpacityEnabled()) {
                parentOpacity = parent->getDisplayedOpacity();
            }
        }
        updateDisplayedOpacity(parentOpacity);
    }
}

// Starts from _realOpacity and not from the last shown value, so repeated calls do not fade the
// layer step by step. For 200 under a parent at 128 the result is 200 * 128 / 255.0 = 100.39, cut
// to 100. The layer follows its parent even with its own cascading off; that flag governs the
// passing on to children.
void CCLayerRGBA::updateDisplayedOpacity(GLubyte parentOpacity) {
    _displayedOpacity = static_cast<GLubyte>(_realOpacity * parentOpacity / 255.0);
    if (_cascadeOpacityEnabled) {
        CCObject* child = nullptr;
        // The macro passes over a null or empty array. Children without colour and opacity are
        // skipped, and so is what lies below them.
        CCARRAY_FOREACH(m_pChildren, child) {
            if (CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(child)) {
                item->updateDisplayedOpacity(_displayedOpacity);
            }
        }
    }
}

bool CCLayerRGBA::isCascadeOpacityEnabled() {
    return _cascadeOpacityEnabled;
}
// Stores the flag alone; children are brought into line at the next setOpacity or
// updateDisplayedOpacity.
void CCLayerRGBA::setCascadeOpacityEnabled(bool enabled) {
    _cascadeOpacityEnabled = enabled;
}

const ccColor3B& CCLayerRGBA::getColor() {
    return _realColor;
}
const ccColor3B& CCLayerRGBA::getDisplayedColor() {
    return _displayedColor;
}

void CCLayerRGBA::setColor(const ccColor3B& color) {
    _displayedColor = _realColor = color;
    if (_cascadeColorEnabled) {
        ccColor3B parentColor = ccWHITE;
        if (CCRGBAProtocol* parent = dynamic_cast<CCRGBAProtocol*>(m_pParent)) {
            if (parent->isCascadeColorEnabled()) {
                parentColor = parent->getDisplayedColor();
            }
        }
        updateDisplayedColor(parentColor);
    }
}

// Multiplies channel by channel and cuts off the fraction: red 100 under a parent red of 51 shows
// as 100 * 51 / 255.0 = 20.
void CCLayerRGBA::updateDisplayedColor(const ccColor3B& parentColor) {
    _displayedColor.r = static_cast<GLubyte>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<GLubyte>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<GLubyte>(_realColor.b * parentColor.b / 255.0);
    if (_cascadeColorEnabled) {
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child) {
            if (CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(child)) {
                item->updateDisplayedColor(_displayedColor);
            }
        }
    }
}

bool CCLayerRGBA::isCascadeColorEnabled() {
    return _cascadeColorEnabled;
}
void CCLayerRGBA::setCascadeColorEnabled(bool enabled) {
    _cascadeColorEnabled = enabled;
}

NS_CC_END
