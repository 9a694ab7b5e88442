// A script engine that records what the engine delivers to scripts.
#ifndef TESTS_COCOS2DX_FAKE_SCRIPT_ENGINE_H
#define TESTS_COCOS2DX_FAKE_SCRIPT_ENGINE_H

#include <string>
#include <vector>

#include "cocos2d.h"

// Records node events, call-function actions and scheduled calls as short strings, in the order
// they arrive, so that a test can compare the whole sequence. The other execute callbacks accept
// their call, log nothing and return 0.
struct FakeScriptEngine : public cocos2d::CCScriptEngineProtocol {
    // Borrowed from the test: the vector must outlive the engine.
    std::vector<std::string>* log;
    explicit FakeScriptEngine(std::vector<std::string>* l) : log(l) {}

    cocos2d::ccScriptType getScriptType() override { return cocos2d::kScriptTypeLua; }
    void removeScriptObjectByCCObject(cocos2d::CCObject*) override {}
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int executeNodeEvent(cocos2d::CCNode* node, int action) override {
        // Indexed directly by action, so the order must match the engine's event numbers and
        // action must be 0 to 4. A node with tag 7 and action 1 logs "7:exit".
        static const char* names[] = {"enter", "exit", "enterDone", "exitStart", "cleanup"};
        log->push_back(std::to_string(node->getTag()) + ":" + names[action]);
        return 0;
    }
    int executeMenuItemEvent(cocos2d::CCMenuItem*) override { return 0; }
    int executeCallFuncActionEvent(cocos2d::CCCallFunc* action, cocos2d::CCObject*) override {
        log->push_back("callfunc:" + std::to_string(action->getScriptHandler()));
        return 0;
    }
    int executeSchedule(int handler, float, cocos2d::CCNode*) override {
        // The elapsed time is left out, so entries do not depend on the frame length.
        log->push_back("schedule:" + std::to_string(handler));
        return 0;
    }
    int executeLayerTouchesEvent(cocos2d::CCNode*, int, cocos2d::CCSet*) override { return 0; }
    int executeLayerTouchEvent(cocos2d::CCNode*, int, cocos2d::CCTouch*) override { return 0; }
    int executeEvent(int, const char*, cocos2d::CCObject*, const char*) override { return 0; }
    bool handleAssert(const char*) override { return false; }
};

#endif
