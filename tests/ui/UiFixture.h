// A director with the plain (no-GL) view at the launch configuration (960 × 640, show all),
// the recording audio backend (menus play their click sounds there, as the game installs it)
// and helpers to send touches through the view in world points.
#ifndef TESTS_UI_FIXTURE_H
#define TESTS_UI_FIXTURE_H

#include <gtest/gtest.h>

#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCMenu.h"
#include "CCScene.h"
#include "CCTouchInjector.h"
#include "NullAudioBackend.h"
#include "SimpleAudioEngine.h"

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace cocos2d;
        CocosDenshion::SimpleAudioEngine::selectBackend(CocosDenshion::AudioBackendKind::Null);
        CocosDenshion::SimpleAudioEngine::end();
        CCMenu::setEffectPlayer(&UiFixture::playThroughAudio);
        director = CCDirector::sharedDirector();
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(960, 640, kResolutionShowAll);
        director->setFixedDeltaTime(1.0f / 60);
        scene = CCScene::create();
        scene->retain();
        director->runWithScene(scene);
        step(1);
    }

    void TearDown() override {
        scene->release();
        cocos2d::CCDirector::sharedDirector()->end();
        step(1);  // the purge happens at the next pass
        cocos2d::CCEGLView::purgeSharedOpenGLView();
        cocos2d::CCMenu::setEffectPlayer(nullptr);
        CocosDenshion::SimpleAudioEngine::end();
    }

    static void playThroughAudio(const char* path) {
        CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect(path, false);
    }

    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            cocos2d::CCDirector::sharedDirector()->mainLoop();
        }
    }

    // A touch at a world point, through the view as the desktop delivers it.
    void touch(const char* phase, int id, float x, float y) {
        static const char* const kPhases[] = {"began", "moved", "ended", "cancelled"};
        for (int i = 0; i < 4; ++i) {
            if (std::string(phase) == kPhases[i]) {
                std::string error;
                ASSERT_TRUE(cocos2d::ccInjectTouch(i, id, x, y, error)) << error;
            }
        }
    }

    void tap(float x, float y) {
        touch("began", 1, x, y);
        touch("ended", 1, x, y);
    }

    std::vector<std::string> sounds() {
        CocosDenshion::NullAudioBackend* recorder =
            CocosDenshion::SimpleAudioEngine::sharedEngine()->getNullBackend();
        return recorder ? recorder->playedEffects() : std::vector<std::string>();
    }

    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
};

#endif
