// The node tree: children and z-order, transforms, lifecycle events, removal while visiting.
#include <gtest/gtest.h>

#include "FakeScriptEngine.h"
#include "cocos2d.h"

USING_NS_CC;

namespace {

void drain() {
    CCPoolManager::sharedPoolManager()->pop();
}

std::vector<int> tagsOf(CCNode* parent) {
    parent->sortAllChildren();
    std::vector<int> tags;
    CCObject* o = nullptr;
    CCARRAY_FOREACH(parent->getChildren(), o) {
        tags.push_back(static_cast<CCNode*>(o)->getTag());
    }
    return tags;
}

// Records the order in which nodes are visited (draw calls).
class DrawProbe : public CCNode {
public:
    static DrawProbe* create(std::vector<int>* order, int tag) {
        DrawProbe* p = new DrawProbe();
        p->m_order = order;
        p->setTag(tag);
        p->autorelease();
        return p;
    }
    void draw() override { m_order->push_back(getTag()); }
    std::vector<int>* m_order = nullptr;
};

// Removes a sibling (or itself) when drawn.
class Remover : public CCNode {
public:
    CCNode* victim = nullptr;
    void draw() override {
        if (victim)
            victim->removeFromParentAndCleanup(true);
        victim = nullptr;
    }
};

}  // namespace

TEST(NodeTree, ZOrderSortsAndEqualZKeepsOrderOfArrival) {
    CCNode* parent = CCNode::create();
    parent->addChild(CCNode::create(), 0, 1);
    parent->addChild(CCNode::create(), -1, 2);
    parent->addChild(CCNode::create(), 0, 3);
    parent->addChild(CCNode::create(), 5, 4);
    parent->addChild(CCNode::create(), 0, 5);
    EXPECT_EQ((std::vector<int>{2, 1, 3, 5, 4}), tagsOf(parent));
    parent->reorderChild(parent->getChildByTag(1), 0);  // re-arrives after 3 and 5
    EXPECT_EQ((std::vector<int>{2, 3, 5, 1, 4}), tagsOf(parent));
    parent->getChildByTag(4)->setZOrder(-5);
    EXPECT_EQ((std::vector<int>{4, 2, 3, 5, 1}), tagsOf(parent));

    parent->removeChildByTag(3);
    EXPECT_EQ(nullptr, parent->getChildByTag(3));
    EXPECT_EQ(4u, parent->getChildrenCount());
    CCNode* c = parent->getChildByTag(5);
    c->removeFromParent();
    EXPECT_EQ(nullptr, c->getParent());
    parent->removeAllChildren();
    EXPECT_EQ(0u, parent->getChildrenCount());
    drain();
}

TEST(NodeTree, VisitDrawsNegativeZBeforeParentAndSkipsInvisible) {
    std::vector<int> order;
    DrawProbe* root = DrawProbe::create(&order, 0);
    root->addChild(DrawProbe::create(&order, 1), 1);
    root->addChild(DrawProbe::create(&order, -1), -1);
    DrawProbe* hidden = DrawProbe::create(&order, 9);
    hidden->addChild(DrawProbe::create(&order, 10));
    hidden->setVisible(false);
    root->addChild(hidden, 2);
    unsigned int depth = kmGLStackDepth(KM_GL_MODELVIEW);
    root->visit();
    EXPECT_EQ((std::vector<int>{-1, 0, 1}), order);
    EXPECT_EQ(depth, kmGLStackDepth(KM_GL_MODELVIEW));
    drain();
}

TEST(NodeTree, RemovingSiblingsWhileVisitingIsSafe) {
    CCNode* root = CCNode::create();
    Remover* remover = new Remover();
    remover->autorelease();
    root->addChild(remover, 0);
    CCNode* next = CCNode::create();
    root->addChild(next, 1);
    remover->victim = next;
    root->visit();
    EXPECT_EQ(1u, root->getChildrenCount());
    remover->victim = remover;  // removes itself while drawn
    root->visit();
    EXPECT_EQ(0u, root->getChildrenCount());
    drain();
}

TEST(NodeTransform, AnchorScaleRotationAndRoundTrip) {
    CCNode* parent = CCNode::create();
    parent->setPosition(ccp(100, 50));
    parent->setScale(2);
    CCNode* child = CCNode::create();
    child->setContentSize(CCSizeMake(40, 20));
    child->setAnchorPoint(ccp(0.5f, 0.5f));
    child->setPosition(ccp(10, 10));
    parent->addChild(child);

    // The anchor (centre) sits at the position: the bottom-left corner is half a size away.
    CCPoint corner = child->convertToWorldSpace(ccp(0, 0));
    EXPECT_FLOAT_EQ(100 + 2 * (10 - 20), corner.x);
    EXPECT_FLOAT_EQ(50 + 2 * (10 - 10), corner.y);
    CCRect box = child->boundingBox();
    EXPECT_FLOAT_EQ(-10, box.origin.x);
    EXPECT_FLOAT_EQ(40, box.size.width);

    child->setRotation(90);  // clockwise
    CCPoint right = child->convertToWorldSpaceAR(ccp(10, 0));
    EXPECT_NEAR(120, right.x, 1e-3);
    EXPECT_NEAR(70 - 20, right.y, 1e-3);

    child->setScaleX(3);
    child->setSkewX(10);
    for (CCPoint p : {ccp(0, 0), ccp(13, -7), ccp(400, 250)}) {
        CCPoint back = child->convertToNodeSpace(child->convertToWorldSpace(p));
        EXPECT_NEAR(p.x, back.x, 1e-3);
        EXPECT_NEAR(p.y, back.y, 1e-3);
    }
    CCPoint ar = child->convertToNodeSpaceAR(child->convertToWorldSpaceAR(ccp(3, 4)));
    EXPECT_NEAR(3, ar.x, 1e-3);

    // Layers ignore the anchor for position: their origin is at the position.
    CCNode* layer = CCNode::create();
    layer->setContentSize(CCSizeMake(100, 100));
    layer->setAnchorPoint(ccp(0.5f, 0.5f));
    layer->ignoreAnchorPointForPosition(true);
    layer->setPosition(ccp(5, 5));
    EXPECT_FLOAT_EQ(5, layer->convertToWorldSpace(ccp(0, 0)).x);
    drain();
}

TEST(NodeTransform, RgbaCascades) {
    CCNodeRGBA* parent = CCNodeRGBA::create();
    CCNodeRGBA* child = CCNodeRGBA::create();
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    child->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(128, child->getOpacity());
    EXPECT_EQ(64, child->getDisplayedOpacity());
    parent->setColor(ccc3(255, 0, 128));
    EXPECT_EQ(0, child->getDisplayedColor().g);
    EXPECT_EQ(128, child->getDisplayedColor().b);
    EXPECT_EQ(255, child->getColor().g);
    drain();
}

TEST(NodeLifecycle, EnterExitOrderReachesScriptHandlers) {
    std::vector<std::string> log;
    CCScriptEngineManager::sharedManager()->setScriptEngine(new FakeScriptEngine(&log));
    CCNode* root = CCNode::create();
    root->setTag(1);
    root->registerScriptHandler(11);
    CCNode* child = CCNode::create();
    child->setTag(2);
    child->registerScriptHandler(12);
    root->addChild(child);
    root->onEnter();
    root->onEnterTransitionDidFinish();
    EXPECT_TRUE(child->isRunning());
    CCNode* late = CCNode::create();
    late->setTag(3);
    late->registerScriptHandler(13);
    root->addChild(late);  // added to a running parent: enters at once
    root->onExitTransitionDidStart();
    root->onExit();
    root->cleanup();
    EXPECT_EQ((std::vector<std::string>{"2:enter", "1:enter", "2:enterDone", "1:enterDone",
                                        "3:enter", "3:enterDone", "2:exitStart", "3:exitStart",
                                        "1:exitStart", "1:exit", "2:exit", "3:exit", "1:cleanup",
                                        "2:cleanup", "3:cleanup"}),
              log);
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    drain();
}

TEST(NodeLifecycle, UserObjectIsRetained) {
    CCNode* n = CCNode::create();
    CCString* s = CCString::create("user");
    n->setUserObject(s);
    EXPECT_EQ(2u, s->retainCount());
    n->setUserObject(nullptr);
    EXPECT_EQ(1u, s->retainCount());
    int data = 5;
    n->setUserData(&data);
    EXPECT_EQ(&data, n->getUserData());
    drain();
}

TEST(NodeTree, ScriptMistakesAreLoggedNotFatal) {
    std::vector<std::string> lines;
    CCLogSetSink([&lines](const std::string& l) { lines.push_back(l); });
    CCNode* parent = CCNode::create();
    CCNode* child = CCNode::create();
    parent->addChild(child);
    parent->addChild(child);  // already a child
    CCNode::create()->addChild(child);
    parent->addChild(nullptr);
    parent->addChild(nullptr, 1, 7);  // the scripts' three-argument form with nil
    // A node cannot become its own descendant (the tree would loop for ever when visited).
    CCNode* grandchild = CCNode::create();
    child->addChild(grandchild);
    grandchild->addChild(parent);
    child->addChild(parent, 0, 9);
    EXPECT_EQ(nullptr, parent->getParent());
    EXPECT_EQ(0u, grandchild->getChildrenCount());
    EXPECT_EQ(1u, child->getChildrenCount());
    parent->visit();
    EXPECT_EQ(1u, parent->getChildrenCount());
    // The scripts reach the child list itself: an object that is no node is passed over.
    CCNode* holder = CCNode::create();
    holder->addChild(CCNode::create(), 2);
    holder->getChildren()->addObject(CCString::create("not a node"));
    holder->addChild(CCNode::create(), -1);
    holder->onEnter();
    holder->visit();
    EXPECT_EQ(nullptr, holder->getChildByTag(5));
    holder->onExit();
    holder->cleanup();
    holder->retain();
    holder->removeAllChildren();
    holder->getChildren()->addObject(CCString::create("again"));
    holder->release();
    // setParent alone does not make a child: the link would outlive the named parent.
    CCNode* orphan = CCNode::create();
    orphan->retain();
    {
        CCNode* stranger = new CCNode();
        orphan->setParent(stranger);
        stranger->release();
    }
    EXPECT_EQ(nullptr, orphan->getParent());
    orphan->removeFromParent();
    orphan->release();
    EXPECT_TRUE(parent->convertTouchToNodeSpace(nullptr).equals(CCPointZero));
    EXPECT_TRUE(parent->convertTouchToNodeSpaceAR(nullptr).equals(CCPointZero));
    EXPECT_EQ(parent, child->getParent());
    EXPECT_EQ(nullptr, parent->getChildren()->objectAtIndex(5));
    CCDictionary* d = CCDictionary::create();
    d->setObject(CCString::create("v"), "k");
    EXPECT_EQ(nullptr, d->objectForKey((intptr_t)3));
    d->setObject(CCString::create("w"), (intptr_t)3);  // wrong key kind: refused
    EXPECT_EQ(1u, d->count());
    EXPECT_EQ(nullptr, CCSequence::createWithTwoActions(nullptr, CCDelayTime::create(1)));
    CCLogSetSink(nullptr);
    EXPECT_GE(lines.size(), 5u);
    CCPoolManager::sharedPoolManager()->pop();
}

// What the scripts can do to getChildren(): every removal through the list's own operations
// takes the child out of the tree, so no sequence leaves a link to a freed parent.
TEST(NodeTree, ChildrenTakenOutThroughTheListLeaveTheParent) {
    struct Case {
        const char* name;
        void (*takeOut)(CCArray* list, CCNode* child);
    } cases[] = {
        {"removeObject", [](CCArray* l, CCNode* c) { l->removeObject(c); }},
        {"removeAllObjects", [](CCArray* l, CCNode*) { l->removeAllObjects(); }},
        {"removeObjectAtIndex",
         [](CCArray* l, CCNode* c) { l->removeObjectAtIndex(l->indexOfObject(c)); }},
        {"removeLastObject", [](CCArray* l, CCNode*) { l->removeLastObject(); }},
        {"fastRemoveObject", [](CCArray* l, CCNode* c) { l->fastRemoveObject(c); }},
        {"removeObjectsInArray",
         [](CCArray* l, CCNode* c) { l->removeObjectsInArray(CCArray::createWithObject(c)); }},
        {"replaceObjectAtIndex",
         [](CCArray* l, CCNode* c) {
             l->replaceObjectAtIndex(l->indexOfObject(c), CCString::create("x"));
         }},
    };
    for (const Case& c : cases) {
        CCNode* child = CCNode::create();
        child->retain();
        {
            CCNode* parent = new CCNode();
            parent->addChild(child);
            parent->onEnter();
            ASSERT_TRUE(child->isRunning());
            c.takeOut(parent->getChildren(), child);
            EXPECT_EQ(nullptr, child->getParent()) << c.name;
            EXPECT_FALSE(child->isRunning()) << c.name;
            parent->onExit();
            parent->release();  // freed here
        }
        EXPECT_EQ(nullptr, child->getParent()) << c.name;
        child->removeFromParent();
        CCAffineTransform t = child->nodeToWorldTransform();
        EXPECT_EQ(1.0f, t.a) << c.name;
        // The child can join another parent.
        CCNode* other = CCNode::create();
        other->addChild(child);
        EXPECT_EQ(other, child->getParent()) << c.name;
        child->release();
        drain();
    }
}

// Objects a script adds to the list are no children: they are not drawn, entered, found by
// tag or freed through, and cannot make the tree a loop.
TEST(NodeTree, ObjectsAddedToTheListAreNoChildren) {
    std::vector<int> order;
    CCNode* root = DrawProbe::create(&order, 1);
    CCNode* child = DrawProbe::create(&order, 2);
    root->addChild(child);
    CCNode* stranger = DrawProbe::create(&order, 3);
    child->getChildren();  // none yet
    root->getChildren()->addObject(stranger);
    root->getChildren()->addObject(CCString::create("not a node"));
    CCNode* grandchild = DrawProbe::create(&order, 4);
    child->addChild(grandchild);
    child->getChildren()->addObject(root);  // would loop if drawn
    root->getChildren()->addObject(child);  // a second entry of a real child
    root->visit();
    EXPECT_EQ((std::vector<int>{1, 2, 4, 2, 4}), order);
    EXPECT_EQ(nullptr, root->getChildByTag(3));
    EXPECT_EQ(nullptr, stranger->getParent());
    // A node can't be made a child of one below it through setParent either.
    root->retain();
    root->getChildren()->removeObject(child);  // the first entry: still held by the second
    EXPECT_EQ(root, child->getParent());
    grandchild->getChildren();
    child->setParent(nullptr);  // still in the list: refused
    EXPECT_EQ(root, child->getParent());
    CCNode* loose = CCNode::create();
    grandchild->addChild(CCNode::create());
    grandchild->getChildren()->addObject(loose);
    loose->setParent(grandchild);  // the list holds it: it becomes a child
    EXPECT_EQ(grandchild, loose->getParent());
    CCNode* top = CCNode::create();
    loose->getChildren();
    top->addChild(CCNode::create());
    top->getChildren()->addObject(root);
    root->setParent(top);
    EXPECT_EQ(top, root->getParent());
    loose->addChild(CCNode::create());
    loose->getChildren()->addObject(top);
    top->setParent(loose);  // loose is below top: a loop, refused
    EXPECT_EQ(nullptr, top->getParent());
    // The lists holding an ancestor are reference loops: the test takes them apart.
    loose->getChildren()->removeObject(top);
    child->getChildren()->removeObject(root);
    root->release();
    drain();
}

// Deep trees: refused beyond the depth limit (building stays linear), and freeing any chain of
// objects holding objects takes bounded stack.
TEST(NodeTree, DepthIsBoundedAndLongChainsFreeWithoutRecursion) {
    std::vector<std::string> lines;
    CCLogSetSink([&lines](const std::string& l) { lines.push_back(l); });
    // Built top-down and bottom-up.
    CCNode* top = new CCNode();
    CCNode* leaf = top;
    int depth = 1;
    for (int i = 0; i < 5000; ++i) {
        CCNode* n = CCNode::create();
        leaf->addChild(n);
        if (n->getParent() != leaf)
            break;
        leaf = n;
        ++depth;
    }
    EXPECT_EQ(1000, depth);
    CCNode* bottom = new CCNode();
    int height = 1;
    for (int i = 0; i < 5000; ++i) {
        CCNode* n = new CCNode();
        n->addChild(bottom);
        bottom->release();
        bottom = n;
        if (bottom->getChildrenCount() == 0)
            break;
        ++height;
    }
    EXPECT_EQ(1000, height);
    // Two trees that fit alone but not joined: 600 levels below level 500.
    CCNode* half = CCNode::create();
    for (CCNode* n = half; n->getChildrenCount() == 0 && height-- > 401;) {
        n->addChild(CCNode::create());
        n = static_cast<CCNode*>(n->getChildren()->objectAtIndex(0));
    }
    CCNode* middle = leaf;
    for (int i = 0; i < 500; ++i)
        middle = middle->getParent();
    middle->addChild(half);
    EXPECT_EQ(nullptr, half->getParent());
    middle->getParent()->getParent()->addChild(CCNode::create());  // still fits
    EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                  return l.find("deeper than 1000 levels") != std::string::npos;
              }));
    top->visit();
    top->onEnter();
    top->onExit();
    top->release();
    bottom->release();

    // 200,000 arrays each holding the one before, and nodes each holding the next as user
    // object: a recursive free would overflow the stack.
    CCArray* outer = new CCArray();
    for (int i = 0; i < 200000; ++i) {
        CCArray* next = new CCArray();
        next->addObject(outer);
        outer->release();
        outer = next;
    }
    outer->release();
    CCNode* head = new CCNode();
    for (int i = 0; i < 200000; ++i) {
        CCNode* n = new CCNode();
        n->setUserObject(head);
        head->release();
        head = n;
    }
    head->release();
    CCLogSetSink(nullptr);
    drain();
}

// The rotation part of the transform, for equal and different x and y rotations: the same
// numbers as the sine and cosine of each angle taken one by one.
TEST(NodeTransform, RotationMatchesSineAndCosineOfEachAngle) {
    const float kToRadians = 0.01745329252f;
    struct Case {
        float rx, ry;
    } cases[] = {{30, 30}, {-45, -45}, {90, 90}, {30, 60}, {0, 45}, {725, -10}};
    for (const Case& c : cases) {
        CCNode* n = CCNode::create();
        n->setScaleX(2);
        n->setScaleY(3);
        n->setRotationX(c.rx);
        n->setRotationY(c.ry);
        CCAffineTransform t = n->nodeToParentTransform();
        float ax = -c.rx * kToRadians, ay = -c.ry * kToRadians;
        EXPECT_EQ(cosf(ay) * 2, t.a) << c.rx << " " << c.ry;
        EXPECT_EQ(sinf(ay) * 2, t.b) << c.rx << " " << c.ry;
        EXPECT_EQ(-sinf(ax) * 3, t.c) << c.rx << " " << c.ry;
        EXPECT_EQ(cosf(ax) * 3, t.d) << c.rx << " " << c.ry;
    }
    drain();
}

// The parent-to-node transform is the inverse of the node-to-parent one, also after only the
// additional transform changed.
TEST(NodeTransform, ParentToNodeFollowsTheAdditionalTransform) {
    CCNode* n = CCNode::create();
    n->setPosition(ccp(10, 20));
    CCAffineTransform before = n->parentToNodeTransform();
    EXPECT_FLOAT_EQ(-10, before.tx);
    n->setAdditionalTransform(CCAffineTransformMake(2, 0, 0, 2, 5, 0));
    CCAffineTransform forward = n->nodeToParentTransform();
    CCAffineTransform inverse = n->parentToNodeTransform();
    CCAffineTransform product = CCAffineTransformConcat(forward, inverse);
    EXPECT_NEAR(1, product.a, 1e-6);
    EXPECT_NEAR(0, product.tx, 1e-5);
    EXPECT_NEAR(0, product.ty, 1e-5);
    EXPECT_NEAR(0.5f, inverse.a, 1e-6);
    drain();
}
