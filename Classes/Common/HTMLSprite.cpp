/*
 * Passes a label's text and touch callbacks on to Lua functions known by integer handlers. Each
 * relay needs its handler to be set (0 means none) and a Lua engine to be installed, and otherwise
 * returns without a call. It clears the shared stack, pushes the arguments in the order the
 * function receives them and runs it with their exact count. setColor works on the child nodes
 * without Lua.
 */
#include "HTMLSprite.h"

#include "CCLuaEngine.h"
#include "CCScriptSupport.h"

using namespace cocos2d;

namespace {

// The stack of the installed Lua engine, or null: a label never starts an engine itself.
CCLuaStack* installedStack() {
    CCScriptEngineProtocol* installed = CCScriptEngineManager::sharedManager()->getScriptEngine();
    CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(installed);
    return engine ? engine->getLuaStack() : nullptr;
}

}  // namespace

HTMLSprite::HTMLSprite()
    : m_setStringHandler(0),
      m_registerHandler(0),
      m_unregisterHandler(0),
      m_size(0, 0),
      m_textAlignment(0),
      m_callback(0) {}

HTMLSprite* HTMLSprite::create() {
    HTMLSprite* sprite = new HTMLSprite();
    if (sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool HTMLSprite::init() {
    return CCSprite::init();
}

void HTMLSprite::setString(const char* text) {
    CCLuaStack* stack = installedStack();
    if (m_setStringHandler == 0 || !stack) {
        return;
    }
    stack->clean();
    stack->pushCCObject(this, "HTMLSprite");
    stack->pushString(text ? text : "");
    stack->pushString(m_fontName.c_str(), static_cast<int>(m_fontName.size()));
    stack->pushString(m_fontSize.c_str(), static_cast<int>(m_fontSize.size()));
    // The width as an integer, clamped so a script's absurd size cannot overflow the cast.
    float width = m_size.width;
    // The negated test sends NaN to 0, along with widths at or below the int range. 2147483647.0f
    // rounds to 2^31, so whatever reaches the cast fits; 120.7 becomes 120.
    int widthPoints = !(width > -2147483648.0f) ? 0
                      : width >= 2147483647.0f  ? 2147483647
                                                : static_cast<int>(width);
    stack->pushInt(widthPoints);
    stack->pushInt(m_textAlignment);
    stack->pushInt(m_callback);
    stack->executeFunctionByHandler(m_setStringHandler, 7);
    stack->clean();
}

void HTMLSprite::registerScriptEventHandler(int handler, int) {
    // Stored before the checks, so a later setString passes the callback on even when no register
    // handler is set.
    m_callback = handler;
    CCLuaStack* stack = installedStack();
    if (m_registerHandler == 0 || !stack) {
        return;
    }
    stack->clean();
    // A failed push leaves nothing on the stack; nil then keeps the label in second place.
    if (!stack->pushFunctionByHandler(m_callback)) {
        stack->pushNil();
    }
    stack->pushCCObject(this, "HTMLSprite");
    stack->executeFunctionByHandler(m_registerHandler, 2);
    stack->clean();
}

void HTMLSprite::unregisterScriptEventHandler() {
    CCLuaStack* stack = installedStack();
    if (m_unregisterHandler == 0 || !stack) {
        return;
    }
    stack->clean();
    stack->pushCCObject(this, "HTMLSprite");
    stack->executeFunctionByHandler(m_unregisterHandler, 1);
    stack->clean();
}

void HTMLSprite::setColor(const ccColor3B& color) {
    CCArray* children = getChildren();
    if (!children) {
        return;
    }
    const ccColor3B white = {255, 255, 255};
    for (unsigned int i = 0; i < children->count(); ++i) {
        CCNode* child = dynamic_cast<CCNode*>(children->objectAtIndex(i));
        if (!child || child->getTag() != kColouredChildTag) {
            continue;
        }
        CCRGBAProtocol* coloured = dynamic_cast<CCRGBAProtocol*>(child);
        if (!coloured) {
            continue;
        }
        const ccColor3B& now = coloured->getColor();
        // Only pure white is replaced, so a piece with a colour of its own keeps it. Once a call
        // has turned pieces red, a second call leaves them alone.
        if (now.r == white.r && now.g == white.g && now.b == white.b) {
            coloured->setColor(color);
        }
    }
}

CCSize HTMLSprite::getContentSizeWithMargin() const {
    const CCSize& size = getContentSize();
    return CCSize(size.width + 10, size.height + 14);
}
