/*
 * Keeps the scene tree: a node retains its children, while the link to the parent is not retained,
 * and a child counts as the node's own when both sides agree. Adding and removing children drives
 * enter, exit and cleanup down the tree, pausing or resuming scheduler and action entries on the
 * way. visit sorts children when needed, applies the node's transform and draws the subtree in
 * z-order. Setters mark the cached transform dirty, and nodeToParentTransform rebuilds it on
 * demand. CCNodeRGBA adds opacity and colour that can pass from parent to child.
 */
#include "CCNode.h"
#include "CCCheck.h"

#include <algorithm>
#include <cmath>

#include "CCAction.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCScheduler.h"
#include "CCString.h"
#include "CCTouch.h"
#include "GL/matrix.h"

// The factor is pi / 180, so 90 degrees give about 1.5708.
#define CC_DEGREES_TO_RADIANS(__ANGLE__) ((__ANGLE__)*0.01745329252f)

NS_CC_BEGIN

// Calls fn on each child, from a held copy of the list (a handler may add or remove children),
// skipping one that has left this node before its turn.
void CCNode::forEachOwnChild(void (CCNode::*fn)()) {
    if (!m_pChildren || m_pChildren->count() == 0)
        return;
    CCArray* children = CCArray::createWithArray(m_pChildren);
    // While no foreign object has entered the list, each entry is known to be a CCNode and the
    // cheaper static_cast is enough. The flag is read once because the copy can't gain entries
    // during the walk.
    bool checkTypes = m_bChildListForeign;
    for (CCObject* child : children->data) {
        CCNode* pNode = checkTypes ? dynamic_cast<CCNode*>(child) : static_cast<CCNode*>(child);
        // An earlier child's handler may have removed this one or given it another parent, so the
        // link is checked just before the call.
        if (pNode && pNode->m_pParent == this)
            (pNode->*fn)();
    }
}

// The child list is reachable from the scripts (getChildren), which may add any object to it
// or take children out. What they take out leaves this node as removeChild without cleanup
// does; what they add is no child (its parent link is not this node) and is never visited,
// so the tree stays the tree of parent links, free of loops.
void CCNode::childListChanged(void* owner, CCArray* list, CCObject* added, CCObject* removed) {
    CCNode* self = static_cast<CCNode*>(owner);
    // Set for any addition, even of a node, since additions made by this class bypass the
    // observer. From then on entries are checked with dynamic_cast.
    if (added)
        self->m_bChildListForeign = true;
    if (removed) {
        CCNode* node = dynamic_cast<CCNode*>(removed);
        // The scripts may have put the same node in the list twice; it leaves this parent when the
        // last entry is gone.
        if (node && node->m_pParent == self && !list->containsObject(node)) {
            // Holds the node through its exit handlers, which could otherwise drop the last
            // reference halfway.
            node->retain();
            node->m_pParent = nullptr;
            if (self->m_bRunning) {
                node->onExitTransitionDidStart();
                node->onExit();
            }
            node->release();
        }
        // An empty list holds nothing foreign, so the fast casts are valid again.
        if (list->count() == 0)
            self->m_bChildListForeign = false;
    }
}

// Deeper trees than this are refused: a game's scene is a few dozen levels deep, and every walk
// over the tree (visit, enter and exit, cleanup) recurses once per level.
static const int kMaxNodeDepth = 1000;

// How many levels the subtree of node spans (1 for a leaf), counting no further than limit.
static int subtreeHeight(CCNode* node, int limit) {
    if (node->getChildrenCount() == 0)
        return 1;
    int height = 1;
    // An explicit stack instead of recursion: each entry pairs a node with its level, and the loop
    // ends as soon as a level beyond limit is seen. With limit 2, a chain of 500 nodes returns 3,
    // which is enough for the caller to refuse it.
    std::vector<std::pair<CCNode*, int>> pending{{node, 1}};
    while (!pending.empty() && height <= limit) {
        std::pair<CCNode*, int> top = pending.back();
        pending.pop_back();
        height = std::max(height, top.second);
        CCArray* children = top.first->getChildren();
        if (!children)
            continue;
        for (CCObject* o : children->data) {
            CCNode* child = dynamic_cast<CCNode*>(o);
            // Entries whose parent link names another node are not part of this subtree and must
            // not add to its height.
            if (child && child->getParent() == top.first)
                pending.push_back({child, top.second + 1});
        }
    }
    return height;
}

// Children added later sort after earlier ones of the same z-order.
static unsigned int s_globalOrderOfArrival = 1;

CCNode::CCNode(void)
    : m_obPosition(CCPointZero),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_fRotationX(0.0f),
      m_fRotationY(0.0f),
      m_fSkewX(0.0f),
      m_fSkewY(0.0f),
      m_obAnchorPointInPoints(CCPointZero),
      m_fVertexZ(0.0f),
      m_nZOrder(0),
      m_sTransform(CCAffineTransformMakeIdentity()),
      m_pChildren(nullptr),
      m_uOrderOfArrival(0),
      m_bVisible(true),
      m_bTransformDirty(true),
      m_bAdditionalTransformDirty(false),
      m_bIgnoreAnchorPointForPosition(false),
      m_bReorderChildDirty(false),
      m_bChildListForeign(false),
      m_bRunning(false),
      m_pParent(nullptr),
      m_obAnchorPoint(CCPointZero),
      m_obContentSize(CCSizeZero),
      m_sAdditionalTransform(CCAffineTransformMakeIdentity()),
      m_nTag(kCCNodeTagInvalid),
      m_eGLServerState(ccGLServerState(0)),
      m_pUserData(nullptr),
      m_pUserObject(nullptr),
      m_pShaderProgram(nullptr),
      m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_nScriptHandler(0),
      m_nUpdateScriptHandler(0) {
    CCDirector* director = CCDirector::sharedDirector();
    // The node holds its own references to both managers, so they stay valid for the calls it
    // makes later. The setters swap these references and the destructor gives them back.
    m_pActionManager = director->getActionManager();
    CC_SAFE_RETAIN(m_pActionManager);
    m_pScheduler = director->getScheduler();
    CC_SAFE_RETAIN(m_pScheduler);
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    // Fixed at construction: a node made before a script engine is set keeps kScriptTypeNone.
    m_eScriptType = engine ? engine->getScriptType() : kScriptTypeNone;
}

CCNode::~CCNode(void) {
    // Destruction sends no exit or cleanup events; it gives back handlers and references and cuts
    // the links to the children.
    unregisterScriptHandler();
    // The update handler has an id of its own, and cleanup does not drop it, so it is given back
    // here if unscheduleUpdate has not done so.
    if (m_nUpdateScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine)
            engine->removeScriptHandler(m_nUpdateScriptHandler);
    }
    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pShaderProgram);
    CC_SAFE_RELEASE(m_pUserObject);

    if (m_pChildren) {
        // A script may still hold the list; it must not call back into this node.
        m_pChildren->setObserver(nullptr, nullptr);
        for (CCObject* child : m_pChildren->data) {
            // A child retained elsewhere outlives this node, and its unretained parent link would
            // dangle. The links are cleared before the list is released, while the entries are
            // still held.
            if (CCNode* pChild = ownChild(child))
                pChild->m_pParent = nullptr;
        }
        m_pChildren->release();
        m_pChildren = nullptr;
    }
}

bool CCNode::init() {
    return true;
}

CCNode* CCNode::create(void) {
    CCNode* pRet = new CCNode();
    // Construction and init are separate steps so that init can report failure; a failed node was
    // not autoreleased yet and can be deleted directly.
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

const char* CCNode::description() {
    // The text belongs to an autoreleased string, so copy it if it is needed after the pool
    // drains.
    return CCString::createWithFormat("<CCNode | Tag = %d>", m_nTag)->getCString();
}

// Properties

float CCNode::getSkewX() {
    return m_fSkewX;
}
void CCNode::setSkewX(float newSkewX) {
    m_fSkewX = newSkewX;
    m_bTransformDirty = true;
}
float CCNode::getSkewY() {
    return m_fSkewY;
}
void CCNode::setSkewY(float newSkewY) {
    m_fSkewY = newSkewY;
    m_bTransformDirty = true;
}

int CCNode::getZOrder() {
    return m_nZOrder;
}
// Stores the value without telling the parent. insertChild and reorderChild use it, which keeps
// setZOrder and reorderChild from calling each other endlessly.
void CCNode::_setZOrder(int z) {
    m_nZOrder = z;
}
void CCNode::setZOrder(int z) {
    _setZOrder(z);
    // The parent also gives the node a new order of arrival, so setting the z-order it already has
    // still moves it after its siblings of that order.
    if (m_pParent)
        m_pParent->reorderChild(this, z);
}

float CCNode::getVertexZ() {
    return m_fVertexZ;
}
void CCNode::setVertexZ(float var) {
    m_fVertexZ = var;
}

float CCNode::getRotation() {
    // Reports the x angle alone, which stands for both as long as the two were set together.
    return m_fRotationX;
}
void CCNode::setRotation(float newRotation) {
    m_fRotationX = m_fRotationY = newRotation;
    m_bTransformDirty = true;
}
float CCNode::getRotationX() {
    return m_fRotationX;
}
void CCNode::setRotationX(float fRotationX) {
    m_fRotationX = fRotationX;
    m_bTransformDirty = true;
}
float CCNode::getRotationY() {
    return m_fRotationY;
}
void CCNode::setRotationY(float fRotationY) {
    m_fRotationY = fRotationY;
    m_bTransformDirty = true;
}

float CCNode::getScale(void) {
    // Reports the x factor; where x and y differ, read getScaleX and getScaleY instead.
    return m_fScaleX;
}
void CCNode::setScale(float scale) {
    m_fScaleX = m_fScaleY = scale;
    m_bTransformDirty = true;
}
void CCNode::setScale(float fScaleX, float fScaleY) {
    m_fScaleX = fScaleX;
    m_fScaleY = fScaleY;
    m_bTransformDirty = true;
}
float CCNode::getScaleX() {
    return m_fScaleX;
}
void CCNode::setScaleX(float newScaleX) {
    m_fScaleX = newScaleX;
    m_bTransformDirty = true;
}
float CCNode::getScaleY() {
    return m_fScaleY;
}
void CCNode::setScaleY(float newScaleY) {
    m_fScaleY = newScaleY;
    m_bTransformDirty = true;
}

const CCPoint& CCNode::getPosition() {
    // A reference to the member: it shows later moves, so copy the point to remember a position.
    return m_obPosition;
}
void CCNode::setPosition(const CCPoint& newPosition) {
    // The other position setters come through here, so the value and the dirty flag change
    // together.
    m_obPosition = newPosition;
    m_bTransformDirty = true;
}
void CCNode::getPosition(float* x, float* y) {
    *x = m_obPosition.x;
    *y = m_obPosition.y;
}
void CCNode::setPosition(float x, float y) {
    setPosition(ccp(x, y));
}
float CCNode::getPositionX(void) {
    return m_obPosition.x;
}
float CCNode::getPositionY(void) {
    return m_obPosition.y;
}
void CCNode::setPositionX(float x) {
    setPosition(ccp(x, m_obPosition.y));
}
void CCNode::setPositionY(float y) {
    setPosition(ccp(m_obPosition.x, y));
}

CCArray* CCNode::getChildren() {
    // Null until the first child is added. This is the live list, not a copy, and changes made
    // through its operations are reported to childListChanged.
    return m_pChildren;
}
unsigned int CCNode::getChildrenCount(void) const {
    return m_pChildren ? m_pChildren->count() : 0;
}

bool CCNode::isVisible() {
    return m_bVisible;
}
void CCNode::setVisible(bool var) {
    m_bVisible = var;
}

const CCPoint& CCNode::getAnchorPointInPoints() {
    return m_obAnchorPointInPoints;
}
const CCPoint& CCNode::getAnchorPoint() {
    return m_obAnchorPoint;
}
void CCNode::setAnchorPoint(const CCPoint& point) {
    if (!point.equals(m_obAnchorPoint)) {
        m_obAnchorPoint = point;
        // The anchor is a fraction of the content size, and the cached offset is in points: size
        // 200 x 100 with anchor (0.5, 0.5) gives (100, 50). setContentSize must recompute the same
        // product.
        m_obAnchorPointInPoints = ccp(m_obContentSize.width * m_obAnchorPoint.x,
                                      m_obContentSize.height * m_obAnchorPoint.y);
        m_bTransformDirty = true;
    }
}

const CCSize& CCNode::getContentSize() const {
    return m_obContentSize;
}
void CCNode::setContentSize(const CCSize& size) {
    if (!size.equals(m_obContentSize)) {
        m_obContentSize = size;
        m_obAnchorPointInPoints = ccp(m_obContentSize.width * m_obAnchorPoint.x,
                                      m_obContentSize.height * m_obAnchorPoint.y);
        m_bTransformDirty = true;
    }
}

bool CCNode::isRunning() {
    return m_bRunning;
}

CCNode* CCNode::getParent() {
    return m_pParent;
}
// The parent link is not a reference: it is only safe while the parent's child list holds this
// node, which addChild makes sure of. A script's setParent naming any other node is refused, and
// so is clearing the link of a node its parent still holds (the parent would go on drawing a
// node that could then be added below it).
void CCNode::setParent(CCNode* var) {
    // Membership in the parent's list comes first: it is what keeps the parent from leaving a
    // dangling link when it dies, since its destructor clears the links of its children.
    if (var && !(var->m_pChildren && var->m_pChildren->containsObject(this))) {
        CCLog("setParent: the node is not a child of the given parent; use addChild");
        return;
    }
    if (var == m_pParent)
        return;
    // var is null and differs from m_pParent here, so m_pParent can't be null.
    if (!var && m_pParent->m_pChildren && m_pParent->m_pChildren->containsObject(this)) {
        CCLog("setParent: the node is still a child of its parent; use removeFromParent");
        return;
    }
    if (var && m_pParent) {
        CCLog("setParent: the node already has a parent; use removeFromParent first");
        return;
    }
    // A script can put a node in the list and then set its parent, which bypasses addChild, so
    // loops and depth are checked here too.
    if (var && !var->canAdopt(this))
        return;
    m_pParent = var;
}

bool CCNode::isIgnoreAnchorPointForPosition() {
    return m_bIgnoreAnchorPointForPosition;
}
void CCNode::ignoreAnchorPointForPosition(bool newValue) {
    if (newValue != m_bIgnoreAnchorPointForPosition) {
        m_bIgnoreAnchorPointForPosition = newValue;
        m_bTransformDirty = true;
    }
}

int CCNode::getTag() const {
    return m_nTag;
}
void CCNode::setTag(int var) {
    m_nTag = var;
}

void* CCNode::getUserData() {
    return m_pUserData;
}
void CCNode::setUserData(void* var) {
    m_pUserData = var;
}

unsigned int CCNode::getOrderOfArrival() {
    return m_uOrderOfArrival;
}
void CCNode::setOrderOfArrival(unsigned int uOrderOfArrival) {
    m_uOrderOfArrival = uOrderOfArrival;
}

ccGLServerState CCNode::getGLServerState() {
    return m_eGLServerState;
}
void CCNode::setGLServerState(ccGLServerState glServerState) {
    m_eGLServerState = glServerState;
}

CCObject* CCNode::getUserObject() {
    return m_pUserObject;
}
void CCNode::setUserObject(CCObject* pUserObject) {
    // Retain before release: if the same object is set again and this node holds its last
    // reference, the other order would free it.
    CC_SAFE_RETAIN(pUserObject);
    CC_SAFE_RELEASE(m_pUserObject);
    m_pUserObject = pUserObject;
}

CCGLProgram* CCNode::getShaderProgram() {
    return m_pShaderProgram;
}
void CCNode::setShaderProgram(CCGLProgram* pShaderProgram) {
    CC_SAFE_RETAIN(pShaderProgram);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = pShaderProgram;
}

CCRect CCNode::boundingBox() {
    CCRect rect = CCRectMake(0, 0, m_obContentSize.width, m_obContentSize.height);
    // The result is in the parent's coordinates and covers this node's content size, not its
    // children. It is the upright rectangle around the transformed corners: a 100 x 100 node
    // turned by 45 degrees gives about 141 x 141.
    return CCRectApplyAffineTransform(rect, nodeToParentTransform());
}

// Children

void CCNode::childrenAlloc(void) {
    // Overwrites the pointer without releasing an old list, so call it when there is none or after
    // the old one has been moved aside, as removeAllChildrenWithCleanup does.
    m_pChildren = new CCArray(4);
    m_pChildren->setObserver(&CCNode::childListChanged, this);
    m_bChildListForeign = false;
}

CCNode* CCNode::getChildByTag(int aTag) {
    (void)CCCheckArg(aTag != kCCNodeTagInvalid, "Invalid tag");
    if (m_pChildren && m_pChildren->count() > 0) {
        for (CCObject* child : m_pChildren->data) {
            CCNode* pNode = ownChild(child);
            // Searches direct children in list order and returns the first match. Tags need not be
            // unique, so which of two equal tags is found can change when the children are sorted.
            if (pNode && pNode->m_nTag == aTag)
                return pNode;
        }
    }
    return nullptr;
}

// A node added below itself would make the tree a loop: visiting it would never end. A tree
// deeper than the limit is refused as well.
bool CCNode::canAdopt(CCNode* child) {
    int depth = 0;
    // Walks from this node up to the root, counting this node as 1. Meeting child on the way means
    // that child is this node or one of its ancestors.
    for (CCNode* ancestor = this; ancestor; ancestor = ancestor->m_pParent) {
        if (!CCCheckArg(ancestor != child, "a node can't be added to itself or its descendants"))
            return false;
        ++depth;
    }
    // With this node at depth 998, a child subtree of 2 levels makes 1000 and is accepted, and one
    // of 3 makes 1001 and is refused. The limit handed down is what remains, here 2, so a huge
    // subtree is not measured in full.
    if (depth + subtreeHeight(child, kMaxNodeDepth - depth) > kMaxNodeDepth) {
        CCLog("addChild: the tree would be deeper than %d levels; the child is not added",
              kMaxNodeDepth);
        return false;
    }
    return true;
}

void CCNode::addChild(CCNode* child, int zOrder, int tag) {
    (void)CCCheckArg(child != nullptr, "Argument must be non-nil");
    if (!child)
        return;
    (void)CCCheckArg(child->m_pParent == nullptr, "child already added. It can't be added again");
    // Adding is not moving: a child that has a parent stays where it is until it is removed from
    // there.
    if (child->m_pParent)
        return;
    if (!canAdopt(child))
        return;

    if (!m_pChildren)
        childrenAlloc();
    insertChild(child, zOrder);
    child->m_nTag = tag;
    // The link is set before the enter calls below, whose handlers may ask for the parent or
    // remove the child.
    child->m_pParent = this;
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // A child added to a running node enters at once. Under a node that isn't running it waits for
    // that node's own onEnter, which passes the call down.
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void CCNode::addChild(CCNode* child, int zOrder) {
    (void)CCCheckArg(child != nullptr, "Argument must be non-nil");
    if (!child)
        return;
    // Keeps the tag the child already has.
    addChild(child, zOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child) {
    (void)CCCheckArg(child != nullptr, "Argument must be non-nil");
    if (!child)
        return;
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void CCNode::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node can be gone when the call returns;
    // retain it first to go on using it.
    if (m_pParent != nullptr)
        m_pParent->removeChild(this, cleanup);
}

void CCNode::removeChild(CCNode* child) {
    removeChild(child, true);
}

// With cleanup false the child keeps its actions and scheduled selectors, paused if it was
// running, and can be added again to resume them. With true they are dropped.
void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (m_pChildren == nullptr || child == nullptr)
        return;
    // A node that is not in the list is ignored, so removing it twice is harmless.
    if (m_pChildren->containsObject(child))
        detachChild(child, cleanup);
}

void CCNode::removeChildByTag(int tag) {
    removeChildByTag(tag, true);
}

void CCNode::removeChildByTag(int tag, bool cleanup) {
    (void)CCCheckArg(tag != kCCNodeTagInvalid, "Invalid tag");
    // Takes out one child, the first with this tag; others with the same tag stay.
    CCNode* child = getChildByTag(tag);
    if (child)
        removeChild(child, cleanup);
}

void CCNode::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (!m_pChildren || m_pChildren->count() == 0)
        return;
    // Detach from a copy: onExit/cleanup of a child may change the list.
    CCArray* children = m_pChildren;
    // Must be read before childrenAlloc, which resets the flag for the new list.
    bool checkTypes = m_bChildListForeign;
    // The old list no longer speaks for this node: a script still holding it can change it without
    // setting off childListChanged.
    children->setObserver(nullptr, nullptr);
    m_pChildren = nullptr;
    // The fresh list is in place before any handler runs, so a child that a handler adds to this
    // node goes there and survives the removal.
    childrenAlloc();
    for (CCObject* child : children->data) {
        CCNode* pNode = checkTypes ? dynamic_cast<CCNode*>(child) : static_cast<CCNode*>(child);
        if (!pNode || pNode->m_pParent != this)
            continue;
        if (m_bRunning) {
            pNode->onExitTransitionDidStart();
            pNode->onExit();
        }
        if (cleanup)
            pNode->cleanup();
        // A handler may have given the node another parent meanwhile, and that link must stay.
        if (pNode->m_pParent == this)
            pNode->m_pParent = nullptr;
    }
    // Drops the node's reference to the old list, and with it the references the list held on the
    // children.
    children->release();
}

void CCNode::detachChild(CCNode* child, bool doCleanup) {
    // The child may be removed by its own exit handler; hold it until done.
    child->retain();
    // Exit comes before cleanup, and both while the parent link still stands, so handlers can
    // reach the parent.
    if (m_bRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup)
        child->cleanup();
    // The handlers above may have taken the child out already (then it has left).
    if (child->m_pParent == this) {
        child->m_pParent = nullptr;
        // Erasing from the data itself bypasses the observer, which would otherwise treat this as
        // a script's removal and repeat the exit calls.
        std::vector<CCObject*>& v = m_pChildren->data;
        auto it = std::find(v.begin(), v.end(), child);
        if (it != v.end()) {
            v.erase(it);
            child->release();  // the list's reference
        }
    }
    // Gives back the hold taken at the top; this may free the child.
    child->release();
}

// The list is changed directly, not through its operations: those tell the observer, which is
// there for what the scripts do to the list.
void CCNode::insertChild(CCNode* child, int z) {
    // New children go to the end whatever their z-order, and the next visit sorts the list once,
    // however many were added.
    m_bReorderChildDirty = true;
    child->retain();
    m_pChildren->data.push_back(child);
    child->_setZOrder(z);
}

void CCNode::reorderChild(CCNode* child, int zOrder) {
    (void)CCCheckArg(child != nullptr, "Child must be non-nil");
    if (!child)
        return;
    m_bReorderChildDirty = true;
    // A new number puts the child after its siblings of equal z-order: with A and B both at 0,
    // reordering A to 0 draws B first and then A.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setZOrder(zOrder);
}

void CCNode::sortAllChildren() {
    if (!m_bReorderChildDirty || !m_pChildren)
        return;
    std::vector<CCObject*>& v = m_pChildren->data;
    bool checkTypes = m_bChildListForeign;
    // visit resets a node's order of arrival to 0, so siblings drawn before often compare equal. A
    // stable sort keeps them in their present order, while a newly added or reordered child has a
    // higher number and goes after them.
    std::stable_sort(v.begin(), v.end(), [checkTypes](CCObject* a, CCObject* b) {
        CCNode* na = checkTypes ? dynamic_cast<CCNode*>(a) : static_cast<CCNode*>(a);
        CCNode* nb = checkTypes ? dynamic_cast<CCNode*>(b) : static_cast<CCNode*>(b);
        // Two foreign objects compare equal, which keeps the ordering consistent, as
        // std::stable_sort requires.
        if (!na || !nb)
            return na && !nb;  // other objects after the nodes
        if (na->m_nZOrder != nb->m_nZOrder)
            return na->m_nZOrder < nb->m_nZOrder;
        return na->m_uOrderOfArrival < nb->m_uOrderOfArrival;
    });
    m_bReorderChildDirty = false;
}

// Drawing

// A frame walks thousands of nodes spread over the heap; asking for the next one while this one
// is drawn hides most of the wait for memory.
static inline void prefetchEntry(const std::vector<CCObject*>& v, size_t i) {
    // The last entry has no successor, so the bound is checked. The two hints cover the start of
    // the object and the part 64 bytes further on.
    if (i < v.size()) {
        __builtin_prefetch(v[i]);
        __builtin_prefetch(reinterpret_cast<const char*>(v[i]) + 64);
    }
}

void CCNode::draw() {}

void CCNode::visit() {
    // Children are visited from here, so hiding a node hides its whole subtree, and its transform
    // is not touched either.
    if (!m_bVisible)
        return;
    // Saves the parent's matrix. The pop at the end must match it, so don't return between the
    // two.
    kmGLPushMatrix();
    transform();

    if (m_pChildren && m_pChildren->count() > 0) {
        sortAllChildren();
        // Children may be removed while visiting; hold the list we walk. Its entries are
        // checked as they are read: a handler may change the list during the walk.
        CCArray* children = m_pChildren;
        children->retain();
        const std::vector<CCObject*>& v = children->data;
        size_t i = 0;
        // Walks by index and reads the size at each step, because a change to the vector during a
        // visit would invalidate iterators.
        for (; i < v.size(); ++i) {
            prefetchEntry(v, i + 1);
            CCNode* pNode = ownChild(v[i]);
            if (!pNode)
                continue;
            // The list is sorted, so the first child at 0 or above ends the part behind this node.
            // For z-orders -1, 0 and 2, the first is visited, then the node draws itself, and the
            // second loop goes on with 0 and 2 from the same i.
            if (pNode->m_nZOrder >= 0)
                break;
            pNode->visit();
        }
        draw();
        for (; i < v.size(); ++i) {
            prefetchEntry(v, i + 1);
            if (CCNode* pNode = ownChild(v[i]))
                pNode->visit();
        }
        children->release();
    } else {
        draw();
    }

    // Order of arrival resets once the node has been drawn (as in the engine).
    m_uOrderOfArrival = 0;
    kmGLPopMatrix();
}

void CCNode::transformAncestors() {
    if (m_pParent != nullptr) {
        // Recursion reaches the root first, so matrices multiply from the root down. This node's
        // own transform is left out.
        m_pParent->transformAncestors();
        m_pParent->transform();
    }
}

void CCNode::transform() {
    CCAffineTransform t = nodeToParentTransform();
    // Multiplies onto the current matrix; a caller that needs the old one must push it first, as
    // visit does.
    kmGLMultAffine(t.a, t.b, t.c, t.d, t.tx, t.ty, m_fVertexZ);
}

void CCNode::updateTransform() {
    if (!m_pChildren)
        return;
    for (size_t i = 0; i < m_pChildren->data.size(); ++i) {
        // The size is read again at each step, since an override may change the list during the
        // walk.
        if (CCNode* pNode = ownChild(m_pChildren->data[i]))
            pNode->updateTransform();
    }
}

// Lifecycle

void CCNode::sendScriptNodeEvent(int nAction) {
    if (!m_nScriptHandler)
        return;
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    // Needs both a registered handler and a script engine; without either, the event is dropped
    // silently.
    if (engine)
        engine->executeNodeEvent(this, nAction);
}

void CCNode::onEnter() {
    // Children first get onEnter, as the engine does.
    forEachOwnChild(&CCNode::onEnter);
    // Entries added while the node was not running were registered as paused; this starts them.
    // The flag is set before the script event, so an action started in the script's enter handler
    // runs at once.
    resumeSchedulerAndActions();
    m_bRunning = true;
    sendScriptNodeEvent(kCCNodeOnEnter);
}

void CCNode::onEnterTransitionDidFinish() {
    forEachOwnChild(&CCNode::onEnterTransitionDidFinish);
    sendScriptNodeEvent(kCCNodeOnEnterTransitionDidFinish);
}

void CCNode::onExitTransitionDidStart() {
    forEachOwnChild(&CCNode::onExitTransitionDidStart);
    sendScriptNodeEvent(kCCNodeOnExitTransitionDidStart);
}

void CCNode::onExit() {
    // The node stops before its children do, and its script hears of the exit before theirs: the
    // reverse of onEnter, where children go first.
    pauseSchedulerAndActions();
    m_bRunning = false;
    sendScriptNodeEvent(kCCNodeOnExit);
    forEachOwnChild(&CCNode::onExit);
}

void CCNode::cleanup() {
    // Removes actions and selectors for good, where onExit merely pauses them. The script event
    // follows, and then the children do the same.
    stopAllActions();
    unscheduleAllSelectors();
    sendScriptNodeEvent(kCCNodeOnCleanup);
    forEachOwnChild(&CCNode::cleanup);
}

void CCNode::registerScriptHandler(int nHandler) {
    // The node holds one handler at a time and gives the old one back to the engine before storing
    // the new id. An id of 0 means none.
    unregisterScriptHandler();
    m_nScriptHandler = nHandler;
}

void CCNode::unregisterScriptHandler(void) {
    if (m_nScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine)
            engine->removeScriptHandler(m_nScriptHandler);
        m_nScriptHandler = 0;
    }
}

void CCNode::scheduleUpdateWithPriorityLua(int nHandler, int priority) {
    // Must come before the new id is stored: unscheduleUpdate releases the stored handler and sets
    // the id to 0.
    unscheduleUpdate();
    m_nUpdateScriptHandler = nHandler;
    if (m_pScheduler)
        m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

// Actions

void CCNode::setActionManager(CCActionManager* actionManager) {
    if (actionManager != m_pActionManager) {
        // Running actions are registered with the old manager, so they are removed while the node
        // still points at it. They are not moved to the new one.
        stopAllActions();
        CC_SAFE_RETAIN(actionManager);
        CC_SAFE_RELEASE(m_pActionManager);
        m_pActionManager = actionManager;
    }
}

CCActionManager* CCNode::getActionManager() {
    return m_pActionManager;
}

CCAction* CCNode::runAction(CCAction* action) {
    (void)CCCheckArg(action != nullptr, "Argument must be non-nil");
    if (!action || !m_pActionManager)
        return action;
    // An action given to a node outside the running scene is added paused and starts when the node
    // enters.
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void CCNode::stopAllActions() {
    if (m_pActionManager)
        m_pActionManager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action) {
    if (m_pActionManager)
        m_pActionManager->removeAction(action);
}

void CCNode::stopActionByTag(int tag) {
    (void)CCCheckArg(tag != kCCActionTagInvalid, "Invalid tag");
    if (m_pActionManager)
        m_pActionManager->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag) {
    (void)CCCheckArg(tag != kCCActionTagInvalid, "Invalid tag");
    return m_pActionManager ? m_pActionManager->getActionByTag(tag, this) : nullptr;
}

unsigned int CCNode::numberOfRunningActions() {
    return m_pActionManager ? m_pActionManager->numberOfRunningActionsInTarget(this) : 0;
}

// Scheduling

void CCNode::setScheduler(CCScheduler* scheduler) {
    if (scheduler != m_pScheduler) {
        // Selectors are registered with the old scheduler and are dropped before the switch;
        // schedule them again afterwards.
        unscheduleAllSelectors();
        CC_SAFE_RETAIN(scheduler);
        CC_SAFE_RELEASE(m_pScheduler);
        m_pScheduler = scheduler;
    }
}

CCScheduler* CCNode::getScheduler() {
    return m_pScheduler;
}

bool CCNode::isScheduled(SEL_SCHEDULE selector) {
    return m_pScheduler && m_pScheduler->isScheduledForTarget(selector, this);
}

void CCNode::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void CCNode::scheduleUpdateWithPriority(int priority) {
    if (m_pScheduler)
        m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void CCNode::unscheduleUpdate() {
    if (m_pScheduler)
        m_pScheduler->unscheduleUpdateForTarget(this);
    // A C++ update has no handler id; a script one is given back to the engine here and cleared,
    // so that the destructor doesn't give it back twice.
    if (m_nUpdateScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine)
            engine->removeScriptHandler(m_nUpdateScriptHandler);
        m_nUpdateScriptHandler = 0;
    }
}

void CCNode::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.0f, kCCRepeatForever, 0.0f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, kCCRepeatForever, 0.0f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    (void)CCCheckArg(selector, "Argument must be non-nil");
    (void)CCCheckArg(interval >= 0, "Argument must be positive");
    if (!selector || !m_pScheduler)
        return;
    // As with actions, a selector scheduled before the node enters waits in a paused state.
    m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void CCNode::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    // A repeat count of 0 asks for no call after the first, which comes once delay has passed.
    schedule(selector, 0.0f, 0, delay);
}

void CCNode::unschedule(SEL_SCHEDULE selector) {
    if (selector == nullptr || !m_pScheduler)
        return;
    m_pScheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
    if (m_pScheduler)
        m_pScheduler->unscheduleAllForTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    if (m_pScheduler)
        m_pScheduler->resumeTarget(this);
    if (m_pActionManager)
        m_pActionManager->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
    if (m_pScheduler)
        m_pScheduler->pauseTarget(this);
    if (m_pActionManager)
        m_pActionManager->pauseTarget(this);
}

void CCNode::update(float fDelta) {
    // An override of update in a subclass must call this one if script update handlers are to go
    // on working for it.
    if (m_nUpdateScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine)
            engine->executeSchedule(m_nUpdateScriptHandler, fDelta, this);
    }
}

// Transforms

CCAffineTransform CCNode::nodeToParentTransform(void) {
    // The matrix is rebuilt when a setter has marked it dirty; otherwise the cached one is
    // returned. Code that changes a field directly must set the flag as well.
    if (m_bTransformDirty) {
        float x = m_obPosition.x;
        float y = m_obPosition.y;

        // Position then names the content's corner instead of the anchor point. Adding the offset
        // here makes up for the one taken off below: without rotation, scale or skew the two
        // cancel.
        if (m_bIgnoreAnchorPointForPosition) {
            x += m_obAnchorPointInPoints.x;
            y += m_obAnchorPointInPoints.y;
        }

        // Rotation around the anchor point; rotation x and y differ for the skew-like look.
        float cx = 1, sx = 0, cy = 1, sy = 0;
        if (m_fRotationX || m_fRotationY) {
            // The angle is negated so that positive rotations turn clockwise with y pointing up.
            sincosf(-CC_DEGREES_TO_RADIANS(m_fRotationX), &sx, &cx);
            // Equal angles are the usual case from setRotation, and one sine and cosine pair then
            // serves both axes.
            if (m_fRotationY == m_fRotationX) {
                sy = sx;
                cy = cx;
            } else {
                sincosf(-CC_DEGREES_TO_RADIANS(m_fRotationY), &sy, &cy);
            }
        }

        bool needsSkewMatrix = (m_fSkewX || m_fSkewY);

        // Fold the anchor-point translation into the matrix when there is no skew.
        if (!needsSkewMatrix && !m_obAnchorPointInPoints.equals(CCPointZero)) {
            // Moves the origin so that the anchor lands on the position. With position (100, 100),
            // anchor offset (50, 50), scale 2 and no rotation, x and y become 100 - 50 * 2 = 0,
            // and the anchor maps to 50 * 2 + 0 = 100.
            x += cy * -m_obAnchorPointInPoints.x * m_fScaleX +
                 -sx * -m_obAnchorPointInPoints.y * m_fScaleY;
            y += sy * -m_obAnchorPointInPoints.x * m_fScaleX +
                 cx * -m_obAnchorPointInPoints.y * m_fScaleY;
        }

        // Field by field: this runs for every moving node in every frame.
        m_sTransform.a = cy * m_fScaleX;
        m_sTransform.b = sy * m_fScaleX;
        m_sTransform.c = -sx * m_fScaleY;
        m_sTransform.d = cx * m_fScaleY;
        m_sTransform.tx = x;
        m_sTransform.ty = y;

        if (needsSkewMatrix) {
            CCAffineTransform skewMatrix =
                CCAffineTransformMake(1.0f, tanf(CC_DEGREES_TO_RADIANS(m_fSkewY)),
                                      tanf(CC_DEGREES_TO_RADIANS(m_fSkewX)), 1.0f, 0.0f, 0.0f);
            // The skew is applied first, then rotation, scale and position. A skew x of 45 degrees
            // adds y to x, since tan 45 is 1.
            m_sTransform = CCAffineTransformConcat(skewMatrix, m_sTransform);
            if (!m_obAnchorPointInPoints.equals(CCPointZero)) {
                // With skew the anchor offset could not be folded in above, because the skew
                // shifts it too. It is taken off here in the node's own coordinates, ahead of all
                // the other steps.
                m_sTransform = CCAffineTransformTranslate(m_sTransform, -m_obAnchorPointInPoints.x,
                                                          -m_obAnchorPointInPoints.y);
            }
        }

        if (m_bAdditionalTransformDirty) {
            // Concatenated last, so it acts in the parent's coordinates. Its flag is then cleared:
            // a later rebuild for another reason leaves it out until setAdditionalTransform is
            // called again.
            m_sTransform = CCAffineTransformConcat(m_sTransform, m_sAdditionalTransform);
            m_bAdditionalTransformDirty = false;
        }
        m_bTransformDirty = false;
    }
    return m_sTransform;
}

void CCNode::setAdditionalTransform(const CCAffineTransform& additionalTransform) {
    m_sAdditionalTransform = additionalTransform;
    // Both flags are needed: the first forces a rebuild, and the second makes that rebuild include
    // the new matrix.
    m_bTransformDirty = true;
    m_bAdditionalTransformDirty = true;
}

// Computed at each call (one inversion): a cached inverse went stale when only the additional
// transform changed.
CCAffineTransform CCNode::parentToNodeTransform(void) {
    // An inverse exists only while neither scale is 0, which holds for worldToNodeTransform and
    // the ancestors' scales as well.
    return CCAffineTransformInvert(nodeToParentTransform());
}

CCAffineTransform CCNode::nodeToWorldTransform() {
    CCAffineTransform t = nodeToParentTransform();
    for (CCNode* p = m_pParent; p != nullptr; p = p->getParent())
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CCAffineTransform CCNode::worldToNodeTransform(void) {
    return CCAffineTransformInvert(nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint) {
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint) {
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpaceAR(const CCPoint& worldPoint) {
    CCPoint nodePoint = convertToNodeSpace(worldPoint);
    // Makes the point relative to the anchor instead of the content's corner: with an anchor
    // offset of (50, 50), node point (60, 50) becomes (10, 0).
    return ccpSub(nodePoint, m_obAnchorPointInPoints);
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint& nodePoint) {
    // The offset is in node coordinates, so it is added before the conversion, where rotation and
    // scale apply to it too.
    CCPoint pt = ccpAdd(nodePoint, m_obAnchorPointInPoints);
    return convertToWorldSpace(pt);
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch* touch) {
    if (!CCCheckArg(touch != nullptr, "convertTouchToNodeSpace: the touch is nil"))
        return CCPointZero;
    CCPoint point = touch->getLocation();
    return convertToNodeSpace(point);
}

CCPoint CCNode::convertTouchToNodeSpaceAR(CCTouch* touch) {
    if (!CCCheckArg(touch != nullptr, "convertTouchToNodeSpaceAR: the touch is nil"))
        return CCPointZero;
    CCPoint point = touch->getLocation();
    return convertToNodeSpaceAR(point);
}

// CCNodeRGBA

CCNodeRGBA::CCNodeRGBA()
    : _displayedOpacity(255),
      _realOpacity(255),
      _displayedColor(ccWHITE),
      _realColor(ccWHITE),
      _cascadeColorEnabled(false),
      _cascadeOpacityEnabled(false) {}

CCNodeRGBA::~CCNodeRGBA() {}

bool CCNodeRGBA::init() {
    if (CCNode::init()) {
        // The constructor has set the same values; this puts them back when init is called again
        // on a used node.
        _displayedOpacity = _realOpacity = 255;
        _displayedColor = _realColor = ccWHITE;
        _cascadeOpacityEnabled = _cascadeColorEnabled = false;
        return true;
    }
    return false;
}

CCNodeRGBA* CCNodeRGBA::create(void) {
    CCNodeRGBA* pRet = new CCNodeRGBA();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

GLubyte CCNodeRGBA::getOpacity(void) {
    return _realOpacity;
}
GLubyte CCNodeRGBA::getDisplayedOpacity(void) {
    return _displayedOpacity;
}

void CCNodeRGBA::setOpacity(GLubyte opacity) {
    _displayedOpacity = _realOpacity = opacity;
    if (_cascadeOpacityEnabled) {
        GLubyte parentOpacity = 255;
        // The parent may be null or a plain CCNode without opacity; the cast then gives null and
        // 255 stands in, which changes nothing.
        CCRGBAProtocol* pParent = dynamic_cast<CCRGBAProtocol*>(m_pParent);
        if (pParent && pParent->isCascadeOpacityEnabled())
            parentOpacity = pParent->getDisplayedOpacity();
        // Recomputes the displayed value set above and passes it down. Without cascading on this
        // node, the children are left alone and the parent's opacity is not applied here.
        updateDisplayedOpacity(parentOpacity);
    }
}

void CCNodeRGBA::updateDisplayedOpacity(GLubyte parent_opacity) {
    // Starts from the opacity set on this node, not the displayed one, so repeated updates don't
    // darken it step by step. An opacity of 200 under a parent showing 128 gives 100.39, cut to
    // 100.
    _displayedOpacity = (GLubyte)(_realOpacity * parent_opacity / 255.0);
    if (_cascadeOpacityEnabled) {
        CCObject* obj;
        CCARRAY_FOREACH(m_pChildren, obj) {
            CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(obj);
            // The child receives the combined value, so opacities multiply level by level: with
            // 100 shown here, a child set to 255 shows 100.
            if (item)
                item->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

bool CCNodeRGBA::isCascadeOpacityEnabled(void) {
    return _cascadeOpacityEnabled;
}
void CCNodeRGBA::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
    // Stores the flag alone; displayed values stay as they are until the next opacity change or
    // update from the parent.
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
}

const ccColor3B& CCNodeRGBA::getColor(void) {
    return _realColor;
}
const ccColor3B& CCNodeRGBA::getDisplayedColor() {
    return _displayedColor;
}

void CCNodeRGBA::setColor(const ccColor3B& color) {
    _displayedColor = _realColor = color;
    if (_cascadeColorEnabled) {
        // White is the neutral parent colour: 255 / 255 leaves each channel as it was set.
        ccColor3B parentColor = ccWHITE;
        CCRGBAProtocol* parent = dynamic_cast<CCRGBAProtocol*>(m_pParent);
        if (parent && parent->isCascadeColorEnabled())
            parentColor = parent->getDisplayedColor();
        updateDisplayedColor(parentColor);
    }
}

void CCNodeRGBA::updateDisplayedColor(const ccColor3B& parentColor) {
    // Channels are scaled separately: own colour (255, 127, 0) under parent colour (128, 255, 255)
    // shows as (128, 127, 0).
    _displayedColor.r = (GLubyte)(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = (GLubyte)(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = (GLubyte)(_realColor.b * parentColor.b / 255.0);
    if (_cascadeColorEnabled) {
        CCObject* obj;
        CCARRAY_FOREACH(m_pChildren, obj) {
            CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(obj);
            if (item)
                item->updateDisplayedColor(_displayedColor);
        }
    }
}

bool CCNodeRGBA::isCascadeColorEnabled(void) {
    return _cascadeColorEnabled;
}
void CCNodeRGBA::setCascadeColorEnabled(bool cascadeColorEnabled) {
    // As with opacity, the switch recolours nothing by itself; call setColor afterwards to bring
    // the children in line.
    _cascadeColorEnabled = cascadeColorEnabled;
}

NS_CC_END
