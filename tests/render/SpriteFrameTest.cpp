// Sprite sheets (property-list formats 0 to 3, rotated and trimmed frames), the frame cache,
// frame display on sprites and animations built from sheets.
#include <cstdio>
#include <fstream>
#include <string>

#include "CCAnimate.h"
#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCImage.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "RenderFixture.h"

using namespace cocos2d;
using bmtest::near;
using bmtest::Pixel;

namespace {

// These are compared with alpha included. Black is what the frame shows where no sprite covers it.
const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};
const Pixel kBlack{0, 0, 0, 255};

// The sheet: frame "a" at (0,0) 20 x 10, left half red, right half blue; frame "r" is the same
// picture stored rotated 90 degrees clockwise at (0,20), 10 wide and 20 tall (red on top).
bool writeSheetPng(const std::string& path) {
    const int w = 64, h = 64;
    // Pixels outside the two pictures stay fully transparent, so a frame cut too large shows the
    // background there and not a colour.
    std::vector<unsigned char> raw(w * h * 4, 0);
    // Rows are stored top first, 4 bytes a pixel: (10, 0) starts at byte 40 and (0, 20) at (20 *
    // 64 + 0) * 4 = 5120.
    auto set = [&](int x, int y, Pixel p) {
        for (int k = 0; k < 4; ++k)
            raw[(y * w + x) * 4 + k] = (unsigned char)p[k];
    };
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            set(x, y, x < 10 ? kRed : kBlue);
    // A clockwise turn moves picture pixel (x, y) to (9 - y, 20 + x) in the sheet: the blue corner
    // (19, 0) lands at (9, 39).
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 10; ++x)
            set(x, y, y < 30 ? kRed : kBlue);
    CCImage image;
    // A failed decode skips the save, so true means that both steps worked. The false argument
    // keeps the alpha channel in the file.
    return image.initWithImageData(raw.data(), (int)raw.size(), CCImage::kFmtRawData, w, h, 8) &&
           image.saveToFile(path.c_str(), false);
}

// Wraps the frame entries in a complete property list. The strings go in unescaped, so they must
// already be valid XML. An empty texture leaves the textureFileName key out, and the cache then
// takes the texture name from the list's own path.
std::string plist(const std::string& frames, int format, const std::string& texture) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict><key>frames</key><dict>" +
        frames + "</dict><key>metadata</key><dict><key>format</key><integer>" +
        std::to_string(format) + "</integer>";
    if (!texture.empty())
        s += "<key>textureFileName</key><string>" + texture + "</string>";
    return s + "</dict></dict></plist>\n";
}

// Describes the same 20 x 10 picture "a.png" in the keys of the given format. "r.png" appears from
// format 2 on, because formats 0 and 1 have no key for rotation.
std::string framesFor(int format) {
    switch (format) {
        case 0:
            return "<key>a.png</key><dict><key>x</key><real>0</real><key>y</key><real>0</real>"
                   "<key>width</key><real>20</real><key>height</key><real>10</real>"
                   "<key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>"
                   "<key>originalWidth</key><integer>20</integer><key>originalHeight</"
                   "key><integer>10</integer></dict>";
        case 1:
            // "t.png" uses the same sheet pixels as "a.png" but claims a source 40 wide and an
            // offset of 5, which makes it a trimmed frame.
            return "<key>a.png</key><dict><key>frame</key><string>{{0,0},{20,10}}</string>"
                   "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{20,10}</"
                   "string></dict>"
                   "<key>t.png</key><dict><key>frame</key><string>{{0,0},{20,10}}</string>"
                   "<key>offset</key><string>{5,0}</string><key>sourceSize</key><string>{40,10}</"
                   "string></dict>";
        case 2:
            // The rotated frame gives its size as the upright picture has it, {20,10}, although it
            // fills 10 x 20 pixels of the sheet. Format 3 below does the same.
            return "<key>a.png</key><dict><key>frame</key><string>{{0,0},{20,10}}</string>"
                   "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                   "<key>sourceSize</key><string>{20,10}</string></dict>"
                   "<key>r.png</key><dict><key>frame</key><string>{{0,20},{20,10}}</string>"
                   "<key>offset</key><string>{0,0}</string><key>rotated</key><true/>"
                   "<key>sourceSize</key><string>{20,10}</string></dict>";
        // Format 3, and any other number. "alias.png" is a second name for "r.png", not a frame
        // with its own rectangle.
        default:
            return "<key>a.png</key><dict><key>spriteSize</key><string>{20,10}</string>"
                   "<key>spriteOffset</key><string>{0,0}</string><key>spriteSourceSize</"
                   "key><string>{20,10}</string>"
                   "<key>textureRect</key><string>{{0,0},{20,10}}</string><key>textureRotated</"
                   "key><false/>"
                   "<key>aliases</key><array/></dict>"
                   "<key>r.png</key><dict><key>spriteSize</key><string>{20,10}</string>"
                   "<key>spriteOffset</key><string>{0,0}</string><key>spriteSourceSize</"
                   "key><string>{20,10}</string>"
                   "<key>textureRect</key><string>{{0,20},{20,10}}</string><key>textureRotated</"
                   "key><true/>"
                   "<key>aliases</key><array><string>alias.png</string></array></dict>";
    }
}

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before a caller loads the file.
    std::ofstream(path) << text;
}

// Starts each test with empty frame and animation caches and a new sheet.png in the test's own
// directory. The caches are shared by the process and the tests reuse names such as "a.png", so a
// frame left by one test could be found by the next.
class SpriteFrameTest : public bmtest::RenderTest {
protected:
    void SetUp() override {
        bmtest::RenderTest::SetUp();
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        CCAnimationCache::purgeSharedAnimationCache();
        ASSERT_TRUE(writeSheetPng(tempDir() + "/sheet.png"));
    }
    void TearDown() override {
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        bmtest::RenderTest::TearDown();
    }

    // Draws the frame at (100, 100), anchor bottom left, and checks left red, right blue.
    void expectRedThenBlue(const char* frameName) {
        // Needs the frame in the cache already. For a rotated frame the checks are the same as for
        // an upright one, since the sprite has to turn it back.
        CCSprite* s = CCSprite::createWithSpriteFrameName(frameName);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(s, nullptr) << frameName;
        EXPECT_EQ(s->getContentSize().width, 20) << frameName;
        EXPECT_EQ(s->getContentSize().height, 10) << frameName;
        s->setAnchorPoint(CCPointZero);
        s->setPosition(CCPoint(100, 100));
        drawFrame(s);
        // The sprite covers x 100 to 120 and y 100 to 110, with the colour change at x 110. The
        // points keep 2 or 3 away from the side edges and well away from the middle, so blending
        // at a border does not reach them. Two heights per colour catch a picture that is drawn
        // turned, with red above blue.
        EXPECT_TRUE(near(pixel(102, 102), kRed)) << frameName;
        EXPECT_TRUE(near(pixel(102, 108), kRed)) << frameName;
        EXPECT_TRUE(near(pixel(117, 102), kBlue)) << frameName;
        EXPECT_TRUE(near(pixel(117, 108), kBlue)) << frameName;
        // One point beyond the right edge and one beyond the top: a sprite drawn 10 x 20 or
        // stretched would colour one of them.
        EXPECT_TRUE(near(pixel(121, 105), kBlack)) << frameName;
        EXPECT_TRUE(near(pixel(105, 111), kBlack)) << frameName;
    }
};

TEST_F(SpriteFrameTest, SheetsOfEveryFormatPlaceTheirFrames) {
    // Format 3 has to come last, because the alias check after the loop reads the frames that the
    // last pass leaves in the cache.
    for (int format = 0; format <= 3; ++format) {
        CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
        // The formats share frame names, so without this the lookup could return the frame of the
        // format before.
        cache->removeSpriteFrames();
        std::string path = tempDir() + "/sheet" + std::to_string(format) + ".plist";
        writeText(path, plist(framesFor(format), format, "sheet.png"));
        cache->addSpriteFramesWithFile(path.c_str());
        CCSpriteFrame* a = cache->spriteFrameByName("a.png");
        ASSERT_NE(a, nullptr) << "format " << format;
        EXPECT_FALSE(a->isRotated());
        EXPECT_TRUE(a->getRect().equals(CCRectMake(0, 0, 20, 10))) << "format " << format;
        expectRedThenBlue("a.png");
        if (format >= 2) {
            CCSpriteFrame* r = cache->spriteFrameByName("r.png");
            ASSERT_NE(r, nullptr);
            // The flag alone would not show that the drawing is right, so the pixels are checked
            // as well.
            EXPECT_TRUE(r->isRotated());
            expectRedThenBlue("r.png");
        }
    }
    // Format 3 aliases name the same frame.
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("alias.png"),
              CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("r.png"));
}

TEST_F(SpriteFrameTest, TrimmedFrameIsOffsetInsideItsSourceSize) {
    std::string path = tempDir() + "/trim.plist";
    writeText(path, plist(framesFor(1), 1, ""));  // texture: trim.png
    // The list names no texture, so this file must exist beside it under the list's base name
    // before the list is loaded.
    ASSERT_TRUE(writeSheetPng(tempDir() + "/trim.png"));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(path.c_str());
    CCSprite* s = CCSprite::createWithSpriteFrameName("t.png");
    ASSERT_NE(s, nullptr);
    // The size is that of the untrimmed source, 40, not the 20 pixels that are stored.
    EXPECT_EQ(s->getContentSize().width, 40);
    s->setAnchorPoint(CCPointZero);
    s->setPosition(CCPoint(100, 100));
    drawFrame(s);
    // Visible part at 5 + (40 - 20) / 2 = 15 points in.
    EXPECT_TRUE(near(pixel(113, 105), kBlack));
    // The picture covers x 115 to 135 with the colour change at 125. 117 and 133 lie two points
    // inside its ends, while 113 and 136 lie outside it but still within the sprite's 40 points.
    EXPECT_TRUE(near(pixel(117, 105), kRed));
    EXPECT_TRUE(near(pixel(133, 105), kBlue));
    EXPECT_TRUE(near(pixel(136, 105), kBlack));
}

TEST_F(SpriteFrameTest, ExplicitTextureRemovalAndUnknownNames) {
    std::string path = tempDir() + "/s2.plist";
    writeText(path, plist(framesFor(2), 2, ""));
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // The list has no texture key and there is no s2.png, so the frames depend on the texture path
    // given here.
    cache->addSpriteFramesWithFile(path.c_str(), (tempDir() + "/sheet.png").c_str());
    ASSERT_NE(cache->spriteFrameByName("r.png"), nullptr);
    // An unknown name gives null from the cache and from the sprite factory alike, not an empty
    // frame or sprite.
    EXPECT_EQ(cache->spriteFrameByName("missing.png"), nullptr);
    EXPECT_EQ(CCSprite::createWithSpriteFrameName("missing.png"), nullptr);
    // Removal goes by the names listed in the file, so the file must still be there. Both of its
    // frames have to go.
    cache->removeSpriteFramesFromFile(path.c_str());
    EXPECT_EQ(cache->spriteFrameByName("r.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("a.png"), nullptr);
    // A sheet that is not a property list adds nothing.
    writeText(tempDir() + "/junk.plist", "not a plist");
    // "a.png" was removed above, so finding it again would mean that the junk file had added
    // something.
    cache->addSpriteFramesWithFile((tempDir() + "/junk.plist").c_str());
    EXPECT_EQ(cache->spriteFrameByName("a.png"), nullptr);
}

TEST_F(SpriteFrameTest, DisplayFrameSwitchesAndReportsTheFrame) {
    std::string path = tempDir() + "/s3.plist";
    writeText(path, plist(framesFor(3), 3, "sheet.png"));
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile(path.c_str());
    CCSprite* s = CCSprite::createWithSpriteFrameName("a.png");
    ASSERT_NE(s, nullptr);
    // Both frames come from one texture; their rectangles tell them apart, at (0,0) and at (0,20).
    EXPECT_TRUE(s->isFrameDisplayed(cache->spriteFrameByName("a.png")));
    EXPECT_FALSE(s->isFrameDisplayed(cache->spriteFrameByName("r.png")));
    s->setDisplayFrame(cache->spriteFrameByName("r.png"));
    EXPECT_TRUE(s->isFrameDisplayed(cache->spriteFrameByName("r.png")));
    EXPECT_TRUE(s->isTextureRectRotated());
    // The sprite builds this frame from its present state, so it is compared by content and not by
    // pointer with the cached one.
    CCSpriteFrame* shown = s->displayFrame();
    ASSERT_NE(shown, nullptr);
    // The size stays 20 x 10 for the rotated frame, as the sheet lists it.
    EXPECT_TRUE(shown->getRect().equals(CCRectMake(0, 20, 20, 10)));
    EXPECT_TRUE(shown->isRotated());
}

TEST_F(SpriteFrameTest, AnimateFromPlistSortsNamesAndCachesTheAnimation) {
    std::string frames;
    // The names are out of order on purpose: an animation that kept the file's order would start
    // with "b.png".
    for (const char* n : {"b.png", "a.png", "c.png"})
        frames += std::string("<key>") + n +
                  "</key><dict><key>frame</key><string>{{0,0},{20,10}}</string><key>offset</key>"
                  "<string>{0,0}</string><key>sourceSize</key><string>{20,10}</string></dict>";
    std::string path = tempDir() + "/walk.plist";
    writeText(path, plist(frames, 1, "sheet.png"));

    // Frames not cached yet: an animation without frames.
    std::string other = tempDir() + "/other.plist";
    writeText(other, plist(frames, 1, "sheet.png"));
    // The call looks the listed names up in the frame cache and does not load them. A separate
    // file is used so that an empty animation kept under its path cannot be returned for
    // walk.plist below.
    CCAnimate* empty = CCAnimate::createWithPlistFileName(other.c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getAnimation()->getFrames()->count(), 0u);

    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile(path.c_str());
    CCAnimate* animate = CCAnimate::createWithPlistFileName(path.c_str());
    ASSERT_NE(animate, nullptr);
    CCAnimation* animation = animate->getAnimation();
    ASSERT_EQ(animation->getFrames()->count(), 3u);
    // The frames are compared by pointer with the cached ones, which shows both the order and that
    // no copies were made.
    const char* order[] = {"a.png", "b.png", "c.png"};
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<CCAnimationFrame*>(animation->getFrames()->objectAtIndex(i))
                      ->getSpriteFrame(),
                  cache->spriteFrameByName(order[i]));
    // Without a delay argument the frames share one second: 3 frames of 1/3 s each.
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 1.0f / 3);
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.0f);
    // The key is the path as it was passed in, and the cache holds the same animation object that
    // the action uses.
    EXPECT_EQ(CCAnimationCache::sharedAnimationCache()->animationByName(path.c_str()), animation);

    // The second call, with a delay, gets the cached animation as it is.
    CCAnimate* again = CCAnimate::createWithPlistFileName(path.c_str(), 0.1f);
    EXPECT_EQ(again->getAnimation(), animation);
    // A delay of 0.1 that took effect would give 0.3 here.
    EXPECT_FLOAT_EQ(again->getDuration(), 1.0f);

    // A fresh name with a delay uses it.
    std::string third = tempDir() + "/walk3.plist";
    writeText(third, plist(frames, 1, "sheet.png"));
    // walk3.plist is not loaded into the frame cache; its names are found because walk.plist has
    // added the same ones. 3 frames of 0.1 s make 0.3 s.
    EXPECT_FLOAT_EQ(CCAnimate::createWithPlistFileName(third.c_str(), 0.1f)->getDuration(), 0.3f);

    // Running it shows a, then b after a third of a second.
    CCSprite* s = CCSprite::createWithSpriteFrameName("c.png");
    s->runAction(animate);
    drawFrame(s);  // the scene starts running: the action's first step comes with the next frame
    CCDirector::sharedDirector()->drawScene();
    EXPECT_TRUE(s->isFrameDisplayed(cache->spriteFrameByName("a.png")));
    // At 1/60 s a step, 21 steps after the first come to 0.35 s, just past the first change at 1/3
    // s.
    for (int i = 0; i < 21; ++i)
        CCDirector::sharedDirector()->drawScene();
    EXPECT_TRUE(s->isFrameDisplayed(cache->spriteFrameByName("b.png")));
}

}  // namespace

// The frame list of an animation is open to the scripts (getFrames); something other than an
// animation frame put there is skipped by the animate action, its copy and its reverse.
TEST_F(SpriteFrameTest, AnimateSkipsForeignObjectsInTheFrameList) {
    CCTexture2D* tex = solidTexture(8, 8, Pixel{255, 0, 0, 255});
    CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(tex, CCRectMake(0, 0, 4, 4));
    CCAnimation* animation = CCAnimation::create();
    animation->addSpriteFrame(frame);
    // A node stands for the foreign object: it is a CCObject, so the array takes it, but it is not
    // a CCAnimationFrame.
    animation->getFrames()->addObject(CCNode::create());
    animation->setDelayPerUnit(0.05f);
    CCAnimate* animate = CCAnimate::create(animation);
    ASSERT_NE(animate, nullptr);
    // The sprite starts with another texture, so the frame is not displayed until an action sets
    // it.
    CCSprite* s = CCSprite::createWithTexture(solidTexture(8, 8, Pixel{0, 255, 0, 255}));
    s->runAction(animate);
    // An action object keeps the state of one run, so the copy and the reverse are objects of
    // their own. copy() returns a reference that the caller owns, hence the autorelease.
    s->runAction(static_cast<CCAction*>(animate->copy()->autorelease()));
    s->runAction(animate->reverse());
    drawFrame(s);
    // 10 steps are about 0.17 s. Even with the stranger counted as a second unit of 0.05 s the
    // actions would end after 0.1 s, so each one has walked the whole list.
    for (int i = 0; i < 10; ++i)
        CCDirector::sharedDirector()->drawScene();
    EXPECT_TRUE(s->isFrameDisplayed(frame));
    CCAnimationCache::sharedAnimationCache()->addAnimation(animation, "with-a-stranger");
    // Index 1 is the foreign object. The sprite has to keep the frame it shows.
    s->setDisplayFrameWithAnimationName("with-a-stranger", 1);
    EXPECT_TRUE(s->isFrameDisplayed(frame));
    // The animation cache outlives the test, so the entry is taken out again.
    CCAnimationCache::sharedAnimationCache()->removeAnimationByName("with-a-stranger");
}
