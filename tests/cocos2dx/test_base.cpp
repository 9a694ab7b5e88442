// Object lifetime, containers and geometry.
#include <gtest/gtest.h>

#include "cocos2d.h"

// Exercises reference counting and the autorelease pool, the containers, the geometry helpers, the
// matrix stack and the logger. Much of this is process-wide state shared between tests: container
// tests end by draining the pool, pushed matrices are popped again and the log sink is removed
// after use. Lifetime is observed through a probe object whose destructor bumps a counter owned by
// the test.
USING_NS_CC;

namespace {

// Makes destruction visible: the counter rises by one per destroyed probe and must outlive it.
class Probe : public CCObject {
public:
    explicit Probe(int* deaths) : m_deaths(deaths) {}
    ~Probe() { ++*m_deaths; }
    int* m_deaths;
};

// Popping the pool gives each listed object the release that its autorelease() postponed.
void drain() {
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace

TEST(ObjectLifetime, AutoreleasedObjectDiesWhenThePoolDrainsUnlessRetained) {
    int deaths = 0;
    Probe* kept = new Probe(&deaths);
    // autorelease() leaves the count at 1 and only schedules a release; the retain() below makes
    // it 2. The drain then takes kept to 1 and dropped from 1 to 0, which is the single death
    // expected.
    kept->autorelease();
    kept->retain();
    Probe* dropped = new Probe(&deaths);
    dropped->autorelease();
    EXPECT_EQ(2u, kept->retainCount());
    drain();
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(1u, kept->retainCount());
    kept->release();
    EXPECT_EQ(2, deaths);
}

TEST(ObjectLifetime, ObjectDestroyedBeforeTheDrainLeavesThePool) {
    int deaths = 0;
    Probe* p = new Probe(&deaths);
    p->retain();
    p->autorelease();
    p->release();
    // Measured rather than assumed, because the pool may already list other objects.
    unsigned int before = CCPoolManager::sharedPoolManager()->getCurReleasePool()->count();
    // Still listed; destroying it with delete must take it out, or the drain would touch it.
    delete p;
    EXPECT_EQ(before - 1, CCPoolManager::sharedPoolManager()->getCurReleasePool()->count());
    drain();
    EXPECT_EQ(1, deaths);
}

TEST(Containers, ArrayRetainsAndReleases) {
    int deaths = 0;
    CCArray* a = CCArray::create();
    Probe* p = new Probe(&deaths);
    a->addObject(p);
    a->insertObject(p, 0);
    // One reference from new and one for each entry: the array retains the same object twice when
    // it is listed twice.
    EXPECT_EQ(3u, p->retainCount());
    a->removeObjectAtIndex(0);
    a->removeObject(p);
    EXPECT_EQ(0u, a->count());
    EXPECT_EQ(1u, p->retainCount());
    p->release();
    EXPECT_EQ(1, deaths);
    // The argument list has no count, so NULL has to end it.
    CCArray* b = CCArray::create(CCString::create("x"), CCString::create("y"), NULL);
    EXPECT_EQ(2u, b->count());
    EXPECT_EQ(CC_INVALID_INDEX, b->indexOfObject(a));
    drain();
}

TEST(Containers, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    CCDictionary* d = CCDictionary::create();
    const char* keys[] = {"zeta", "alpha", "mid", "beta"};
    for (const char* k : keys)
        d->setObject(CCString::create(k), k);
    d->setObject(CCString::create("again"), "alpha");  // replacement keeps its place
    d->removeObjectForKey("mid");
    std::vector<std::string> order;
    CCDictElement* el = nullptr;
    CCDICT_FOREACH(d, el) {
        order.push_back(el->getStrKey());
    }
    EXPECT_EQ((std::vector<std::string>{"zeta", "alpha", "beta"}), order);
    EXPECT_STREQ("again", d->valueForKey("alpha")->getCString());
    EXPECT_STREQ("", d->valueForKey("missing")->getCString());

    // Removing the current element while iterating is safe.
    CCDICT_FOREACH(d, el) {
        d->removeObjectForElememt(el);
    }
    EXPECT_EQ(0u, d->count());

    CCDictionary* ints = CCDictionary::create();
    // The casts select the overloads with integer keys instead of string keys; -1 is an ordinary
    // key here.
    ints->setObject(CCInteger::create(7), (intptr_t)42);
    ints->setObject(CCInteger::create(8), (intptr_t)-1);
    EXPECT_EQ(7, static_cast<CCInteger*>(ints->objectForKey((intptr_t)42))->getValue());
    EXPECT_STREQ("8", ints->valueForKey((intptr_t)-1)->getCString());
    CCArray* k = ints->allKeys();
    ASSERT_EQ(2u, k->count());
    EXPECT_EQ(42, static_cast<CCInteger*>(k->objectAtIndex(0))->getValue());

    CCDictionary* copy = CCDictionary::createWithDictionary(ints);
    EXPECT_EQ(2u, copy->count());
    // Copying a dictionary copies its values too: the same key leads to a different object.
    EXPECT_NE(ints->objectForKey((intptr_t)42), copy->objectForKey((intptr_t)42));
    drain();
}

TEST(Containers, StringValuesAndSet) {
    // The boolean is not derived from the number: "true" has the int value 0 and is still true.
    struct {
        const char* text;
        int i;
        bool b;
    } cases[] = {
        {"12", 12, true}, {"0", 0, false}, {"false", 0, false}, {"true", 0, true}, {"", 0, false}};
    for (auto& c : cases) {
        CCString* s = CCString::create(c.text);
        EXPECT_EQ(c.i, s->intValue()) << c.text;
        EXPECT_EQ(c.b, s->boolValue()) << c.text;
    }
    EXPECT_STREQ("a-3", CCString::createWithFormat("%s-%d", "a", 3)->getCString());

    CCSet* set = CCSet::create();
    CCString* s = CCString::create("x");
    set->addObject(s);
    set->addObject(s);
    // Adding the same object twice keeps one entry, so a single removal empties the set.
    EXPECT_EQ(1, set->count());
    EXPECT_TRUE(set->containsObject(s));
    set->removeObject(s);
    EXPECT_EQ(nullptr, set->anyObject());

    CCPointArray* pa = CCPointArray::create(2);
    pa->addControlPoint(ccp(1, 2));
    pa->addControlPoint(ccp(3, 4));
    pa->removeControlPointAtIndex(0);
    EXPECT_EQ(1u, pa->count());
    // An index past the end gives an existing point instead of reading outside the array; only (3,
    // 4) is left here.
    EXPECT_FLOAT_EQ(3, pa->getControlPointAtIndex(5).x);
    drain();
}

TEST(Geometry, RectEdgesCountAsInside) {
    // Covers x from 10 to 40 and y from 20 to 60, both ends included.
    CCRect r = CCRectMake(10, 20, 30, 40);
    struct {
        float x, y;
        bool inside;
    } cases[] = {{10, 20, true},     {40, 60, true},      {25, 40, true},
                 {9.99f, 30, false}, {40.01f, 30, false}, {20, 60.01f, false}};
    for (auto& c : cases)
        EXPECT_EQ(c.inside, r.containsPoint(ccp(c.x, c.y))) << c.x << "," << c.y;
    EXPECT_TRUE(r.intersectsRect(CCRectMake(40, 60, 5, 5)));  // touching corners
    // The y ranges overlap, so only the gap between x 40 and x 41 keeps the two apart.
    EXPECT_FALSE(r.intersectsRect(CCRectMake(41, 0, 5, 100)));
    EXPECT_FLOAT_EQ(40, r.getMaxX());
    EXPECT_FLOAT_EQ(40, r.getMidY());
}

TEST(Geometry, PointHelpers) {
    EXPECT_FLOAT_EQ(5, ccpLength(ccp(3, 4)));
    EXPECT_FLOAT_EQ(5, ccpDistance(ccp(1, 1), ccp(4, 5)));
    CCPoint n = ccpNormalize(ccp(0, 0));
    EXPECT_FLOAT_EQ(1, n.x);  // the engine's choice for a zero vector
    EXPECT_FLOAT_EQ(0, n.y);
    EXPECT_FLOAT_EQ(11, ccpDot(ccp(1, 2), ccp(3, 4)));
    EXPECT_NEAR(M_PI / 2, ccpToAngle(ccp(0, 2)), 1e-6);
    CCPoint f = ccpForAngle((float)M_PI);
    EXPECT_NEAR(-1, f.x, 1e-6);
    // (4, 6) minus twice (-1, -1) gives (6, 8).
    CCPoint s = ccpSub(ccpAdd(ccp(1, 2), ccp(3, 4)), ccpMult(ccpNeg(ccp(1, 1)), 2));
    EXPECT_FLOAT_EQ(6, s.x);
    EXPECT_FLOAT_EQ(8, s.y);

    CCAffineTransform t = CCAffineTransformTranslate(CCAffineTransformMakeIdentity(), 10, 0);
    // The scale is applied to a point before the translation set earlier, so x becomes 2x + 10.
    // The unit square therefore starts at 10 and is 2 wide; the opposite order would start it at
    // 20.
    t = CCAffineTransformScale(t, 2, 2);
    CCRect box = CCRectApplyAffineTransform(CCRectMake(0, 0, 1, 1), t);
    EXPECT_FLOAT_EQ(10, box.origin.x);
    EXPECT_FLOAT_EQ(2, box.size.width);
    // (3, 4) goes to (16, 8) and the inverse brings it back; the tolerance allows for float
    // rounding.
    CCPoint back = CCPointApplyAffineTransform(CCPointApplyAffineTransform(ccp(3, 4), t),
                                               CCAffineTransformInvert(t));
    EXPECT_NEAR(3, back.x, 1e-5);
    EXPECT_NEAR(4, back.y, 1e-5);
}

TEST(MatrixStack, PushPopAndTransforms) {
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    unsigned int depth = kmGLStackDepth(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLTranslatef(5, 6, 0);
    kmGLScalef(2, 2, 1);
    kmMat4 m;
    kmGLGetMatrix(KM_GL_MODELVIEW, &m);
    // The transform issued last acts first: 1 is scaled to 2, then moved by 5 and 6 to give 7 and
    // 8.
    kmVec3 v = {1, 1, 0};
    kmVec3Transform(&v, &v, &m);
    EXPECT_FLOAT_EQ(7, v.x);
    EXPECT_FLOAT_EQ(8, v.y);
    kmGLPopMatrix();
    EXPECT_EQ(depth, kmGLStackDepth(KM_GL_MODELVIEW));
    kmGLGetMatrix(KM_GL_MODELVIEW, &m);
    EXPECT_TRUE(kmMat4IsIdentity(&m));
    kmGLPopMatrix();  // popping the bottom matrix is refused
    EXPECT_EQ(depth, kmGLStackDepth(KM_GL_MODELVIEW));

    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, 960, 0, 640, -1024, 1024);
    // The top right corner of a 960 x 640 view must land on 1, 1, the edge of normalized device
    // coordinates.
    kmVec3 corner = {960, 640, 0};
    kmVec3TransformCoord(&corner, &corner, &ortho);
    EXPECT_NEAR(1, corner.x, 1e-6);
    EXPECT_NEAR(1, corner.y, 1e-6);
}

TEST(MatrixStack, AffineMultiplyMatchesTheFullMatrix) {
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    // A start matrix that is not the identity makes the multiplication order matter: the affine
    // part has to be applied on the right of start.
    kmGLRotatef(30, 0, 0, 1);
    kmGLTranslatef(3, -2, 1);
    kmMat4 start;
    kmGLGetMatrix(KM_GL_MODELVIEW, &start);

    CCAffineTransform t = CCAffineTransformMake(0.8f, 0.3f, -0.4f, 1.2f, 17, -5);
    kmMat4 full;
    CGAffineToGL(&t, full.mat);
    // Element 14 is the z translation of a column-major matrix. The 2D transform has no z, so it
    // is set by hand to match the last argument of kmGLMultAffine.
    full.mat[14] = 2.5f;
    kmMat4 expected;
    kmMat4Multiply(&expected, &start, &full);

    kmGLMultAffine(t.a, t.b, t.c, t.d, t.tx, t.ty, 2.5f);
    kmMat4 got;
    kmGLGetMatrix(KM_GL_MODELVIEW, &got);
    EXPECT_TRUE(kmMat4AreEqual(&expected, &got));
    kmGLPopMatrix();
}

// A log line goes to standard output as "Cocos2d: ", at most 16,383 bytes of text and a line
// feed; longer texts are cut, never overrun.
TEST(Log, LongTextIsCutAtTheCap) {
    std::vector<std::string> lines;
    // The sink receives the text without prefix or line feed. It refers to the local vector, so it
    // must be removed before the test returns.
    CCLogSetSink([&](const std::string& line) { lines.push_back(line); });
    std::string big(20000, 'x');
    testing::internal::CaptureStdout();
    CCLog("%s", big.c_str());
    CCLog("short %d", 7);
    std::string out = testing::internal::GetCapturedStdout();
    CCLogSetSink(nullptr);
    // The cap counts only the text: the prefix and the line feed are still written around the
    // 16,383 bytes, and the next message starts on its own line.
    EXPECT_EQ("Cocos2d: " + std::string(16383, 'x') + "\nCocos2d: short 7\n", out);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(std::string(16383, 'x'), lines[0]);
    EXPECT_EQ("short 7", lines[1]);
}

// Capacities come from the scripts (a negative number arrives as a huge unsigned one): they are
// hints, never a reason to ask for gigabytes.
TEST(Containers, HugeCapacitiesAreOnlyHints) {
    // 0xFFFFFFFF is what -1 becomes as a 32-bit unsigned number.
    CCArray* a = CCArray::createWithCapacity(0xFFFFFFFFu);
    ASSERT_NE(nullptr, a);
    a->addObject(CCString::create("x"));
    EXPECT_EQ(1u, a->count());
    // Initializing again empties the array, so the element added above is gone.
    EXPECT_TRUE(a->initWithCapacity(0xFFFFFFFFu));
    EXPECT_EQ(0u, a->count());
    CCPointArray* p = CCPointArray::create(0xFFFFFFFFu);
    ASSERT_NE(nullptr, p);
    p->addControlPoint(ccp(1, 2));
    EXPECT_EQ(1u, p->count());
    drain();
}
