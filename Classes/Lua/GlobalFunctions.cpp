/*
 * Gives the scripts plain functions for time, layout, logging and the busy indicator. Progress
 * runs the other way: setProgressHandle puts a native callback and a script handler number into
 * the director, and the callback carries the sprite into Lua.
 */
#include "GlobalFunctions.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "CCClock.h"
#include "CCCommon.h"
#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "CCSprite.h"

USING_NS_CC;

namespace {
float s_windowWidth = 0;
float s_windowHeight = 0;
float s_windowScale = 0;

// Asked of the director on every call and not cached, so the anchors follow a later change of the
// visible area.
CCSize visibleSize() {
    return CCDirector::sharedDirector()->getVisibleSize();
}

// Calls the scripts' tick handler with the indicator sprite.
void deliverProgressTick(int handler, CCSprite* sprite) {
    // Zero or less means that no script function is set.
    if (handler <= 0) {
        return;
    }
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    if (!engine) {
        return;
    }
    CCLuaStack* stack = engine->getLuaStack();
    stack->pushCCObject(sprite, "CCSprite");
    // The 1 is the argument count and must match the single sprite pushed above.
    stack->executeFunctionByHandler(handler, 1);
}

// Wraps modulo 2^32, because casting an out-of-range double straight to an integer is undefined.
// For example, 4294967301 gives 5. Infinities give 0, as NaN does.
int32_t toInt32(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    double truncated = std::trunc(value);
    double wrapped = std::fmod(truncated, 4294967296.0);
    // fmod keeps the sign of its first argument: -1 stays -1 here, becomes 4294967295, and ends as
    // -1 again after the casts.
    if (wrapped < 0) {
        wrapped += 4294967296.0;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}
}  // namespace

double getTimestamp() {
    return static_cast<double>(CCClock::nowMilliseconds());
}

int get_platform_type() {
    return 1;
}

float getGameWindowWidth() {
    return s_windowWidth;
}
float getGameWindowHeight() {
    return s_windowHeight;
}
float getGameWindowScale() {
    return s_windowScale;
}

float ui_x_left() {
    return 0;
}
float ui_x_middle() {
    return visibleSize().width * 0.5f;
}
float ui_x_right() {
    return visibleSize().width;
}
float ui_y_top() {
    return visibleSize().height;
}
float ui_y_middle() {
    return visibleSize().height * 0.5f;
}
float ui_y_bottom() {
    return 0;
}

float ui_node_left(CCNode*) {
    return 0;
}
float ui_node_xmiddle(CCNode* node) {
    return node ? node->getContentSize().width * 0.5f : 0;
}
float ui_node_right(CCNode* node) {
    return node ? node->getContentSize().width : 0;
}
float ui_node_top(CCNode* node) {
    return node ? node->getContentSize().height : 0;
}
float ui_node_ymiddle(CCNode* node) {
    return node ? node->getContentSize().height * 0.5f : 0;
}
float ui_node_bottom(CCNode*) {
    return 0;
}

void game_log(const char* text) {
    // The text is passed as an argument, not as the format, so a percent sign in it prints as it
    // is.
    CCLog("%s", text ? text : "");
}

std::string getGMTTime(double seconds) {
    // The shift is added after the wrap, and gmtime_r then splits the sum without using the
    // device's own time zone. An input of 0 gives "1-1 9:0".
    time_t t = static_cast<time_t>(toInt32(seconds)) + 9 * 3600;
    struct tm fields;
    if (!gmtime_r(&t, &fields)) {
        return std::string();
    }
    char text[64];
    snprintf(text, sizeof text, "%d-%d %d:%d", fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
             fields.tm_min);
    return text;
}

void showProgress() {
    if (CCSprite* sprite = CCDirector::sharedDirector()->getProgressSprite()) {
        sprite->setVisible(true);
    }
}

void closeProgress() {
    if (CCSprite* sprite = CCDirector::sharedDirector()->getProgressSprite()) {
        sprite->setVisible(false);
    }
}

void setProgressHandle(int handler) {
    CCDirector::setProgressCallback(deliverProgressTick);
    CCDirector::sharedDirector()->setProgressHandler(handler);
}
