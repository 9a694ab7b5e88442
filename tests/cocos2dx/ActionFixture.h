// A node on the stage and the director's action manager, stepped frame by frame (1/60 s).
#ifndef BM_TESTS_COCOS2DX_ACTION_FIXTURE_H
#define BM_TESTS_COCOS2DX_ACTION_FIXTURE_H

#include <gtest/gtest.h>

#include "cocos2d.h"

namespace bmtest {

class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        manager = cocos2d::CCDirector::sharedDirector()->getActionManager();
        node = cocos2d::CCNode::create();
        node->retain();
        node->onEnter();
    }
    void TearDown() override {
        node->onExit();
        node->cleanup();
        node->release();
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            manager->update(1.0f / 60.0f);
    }
    cocos2d::CCActionManager* manager = nullptr;
    cocos2d::CCNode* node = nullptr;
};

}  // namespace bmtest

#endif
