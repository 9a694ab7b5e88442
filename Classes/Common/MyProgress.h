// Busy overlays: a faint grey veil, a looping spinner ("loading_0001.png" … "loading_0012.png"
// of "res/effect/progress.plist", 0.07 s a frame) in the middle and a line of text 60 points
// under it, placed on their parent under tag and z-order 9999. They register ahead of every
// other touch handler (priority INT_MIN) and swallow:
// - MyProgress covers the window and blocks every touch. A class-wide flag says whether an
//   overlay is open; while it is set, further openProgress calls do nothing.
// - MyPartProgress covers one node and blocks touches only inside an area starting at the
//   node's position.
#ifndef __MY_PROGRESS_H__
#define __MY_PROGRESS_H__

#include <string>

#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCScene.h"

class MyProgress : public cocos2d::CCLayer {
public:
    // A complete overlay of the window size, not attached to any parent.
    MyProgress();

    static void openProgress(cocos2d::CCScene* scene = nullptr);
    static void closeProgress(cocos2d::CCScene* scene = nullptr);
    static MyProgress* getProgress(cocos2d::CCScene* scene = nullptr);

    void setText(const char* text);
    void setText(const char* first, const char* second);

    virtual void onEnter();
    virtual void onExit();
    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();

    static bool isOpen;

    cocos2d::CCLabelTTF* getLabel() const { return label; }

protected:
    cocos2d::CCLabelTTF* label;
};

class MyPartProgress : public cocos2d::CCLayer {
public:
    // A complete overlay of the node's content size, not attached to it.
    explicit MyPartProgress(cocos2d::CCNode* node);

    static void openProgress(cocos2d::CCNode* node, const cocos2d::CCSize& size);
    static void closeProgress(cocos2d::CCNode* node);
    static MyPartProgress* getProgress(cocos2d::CCNode* node);

    void setText(const char* text);
    void setText(const char* first, const char* second);

    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();

    void setTouchSize(const cocos2d::CCSize& size) { touchSize = size; }
    const cocos2d::CCSize& getTouchSize() const { return touchSize; }
    cocos2d::CCLabelTTF* getLabel() const { return label; }

protected:
    cocos2d::CCLabelTTF* label;
    cocos2d::CCNode* coveredNode;  // not retained: normally this overlay's parent
    cocos2d::CCSize touchSize;
};

// The overlays' shared constants and construction.
namespace Quill {
extern const int kProgressTag;
extern const char* const kProgressSheet;
// Builds the veil, the spinner and the label of an overlay of the given size on layer, and
// enables its touches. Returns the label (a child of layer).
cocos2d::CCLabelTTF* buildProgressOverlay(cocos2d::CCLayer* layer, const cocos2d::CCSize& size);
// first + " " + second, either may be null (read as empty).
std::string joinProgressText(const char* first, const char* second);
}  // namespace Quill

#endif
