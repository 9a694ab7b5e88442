// The scene-graph node: children ordered by z-order (ties keep their order of arrival), the
// transform to the parent, the enter/exit lifecycle (also delivered to the node's script
// handler), scheduling and actions through the director's scheduler and action manager.
#ifndef __CC_NODE_H__
#define __CC_NODE_H__

#include <string>

#include "CCAffineTransform.h"
#include "CCArray.h"
#include "CCProtocols.h"
#include "CCScriptSupport.h"
#include "ccTypes.h"
#include "kazmath.h"

NS_CC_BEGIN

class CCTouch;
class CCAction;
class CCActionManager;
class CCScheduler;
class CCGLProgram;

enum {
    kCCNodeTagInvalid = -1,
};

// GL server-side states a node asks for; the renderer interprets them.
enum ccGLServerState {
    CC_GL_ALL = 0,
};

class CCNode : public CCObject {
public:
    CCNode(void);
    virtual ~CCNode(void);

    virtual bool init();
    static CCNode* create(void);
    const char* description(void);

    // Z-order among siblings; setting it reorders the node in its parent.
    virtual void setZOrder(int zOrder);
    virtual void _setZOrder(int z);
    virtual int getZOrder();
    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ();

    virtual void setScaleX(float fScaleX);
    virtual float getScaleX();
    virtual void setScaleY(float fScaleY);
    virtual float getScaleY();
    virtual void setScale(float scale);
    // The x scale; meaningful when both scales are equal.
    virtual float getScale();
    virtual void setScale(float fScaleX, float fScaleY);

    virtual void setPosition(const CCPoint& position);
    virtual const CCPoint& getPosition();
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y);
    virtual void setPositionX(float x);
    virtual float getPositionX(void);
    virtual void setPositionY(float y);
    virtual float getPositionY(void);

    virtual void setSkewX(float fSkewX);
    virtual float getSkewX();
    virtual void setSkewY(float fSkewY);
    virtual float getSkewY();

    virtual void setAnchorPoint(const CCPoint& anchorPoint);
    virtual const CCPoint& getAnchorPoint();
    virtual const CCPoint& getAnchorPointInPoints();

    virtual void setContentSize(const CCSize& contentSize);
    virtual const CCSize& getContentSize() const;

    virtual void setVisible(bool visible);
    virtual bool isVisible();

    // Degrees, clockwise.
    virtual void setRotation(float fRotation);
    virtual float getRotation();
    virtual void setRotationX(float fRotaionX);
    virtual float getRotationX();
    virtual void setRotationY(float fRotationY);
    virtual float getRotationY();

    virtual void setOrderOfArrival(unsigned int uOrderOfArrival);
    virtual unsigned int getOrderOfArrival();

    virtual void setGLServerState(ccGLServerState glServerState);
    virtual ccGLServerState getGLServerState();

    // Layers position themselves by their origin: the anchor point is ignored for position.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition();

    // Children.
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    CCNode* getChildByTag(int tag);
    virtual CCArray* getChildren();
    unsigned int getChildrenCount(void) const;
    virtual void setParent(CCNode* parent);
    virtual CCNode* getParent();

    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(CCNode* child);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(CCNode* child, int zOrder);
    virtual void sortAllChildren();

    virtual int getTag() const;
    virtual void setTag(int nTag);
    virtual void* getUserData();
    virtual void setUserData(void* pUserData);
    virtual CCObject* getUserObject();
    // Retained; replaces (and releases) the previous user object.
    virtual void setUserObject(CCObject* pUserObject);

    virtual CCGLProgram* getShaderProgram();
    // Retained; replaces (and releases) the previous program.
    virtual void setShaderProgram(CCGLProgram* pShaderProgram);

    virtual bool isRunning();

    // Script handler of node events (enter, exit, enter/exit transition, cleanup).
    virtual void registerScriptHandler(int handler);
    virtual void unregisterScriptHandler(void);
    inline int getScriptHandler() { return m_nScriptHandler; }
    // Per-frame script update: the handler gets executeSchedule(handler, dt, this).
    void scheduleUpdateWithPriorityLua(int nHandler, int priority);
    ccScriptType getScriptType() { return m_eScriptType; }

    // Lifecycle.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops actions and scheduled selectors of the node and its children; tells the script.
    virtual void cleanup(void);

    // Drawing: draw() is this node's own content (nothing here); visit() walks the subtree.
    virtual void draw(void);
    virtual void visit(void);

    // Parent-space box of the content.
    CCRect boundingBox(void);

    // Actions.
    virtual void setActionManager(CCActionManager* actionManager);
    virtual CCActionManager* getActionManager();
    CCAction* runAction(CCAction* action);
    void stopAllActions(void);
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions(void);

    // Scheduling.
    virtual void setScheduler(CCScheduler* scheduler);
    virtual CCScheduler* getScheduler();
    bool isScheduled(SEL_SCHEDULE selector);
    void scheduleUpdate(void);
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate(void);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void schedule(SEL_SCHEDULE selector, float interval);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void schedule(SEL_SCHEDULE selector);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors(void);
    void resumeSchedulerAndActions(void);
    void pauseSchedulerAndActions(void);
    virtual void update(float delta);

    // Transforms.
    // Multiplies the node-to-parent transform onto the current modelview matrix.
    void transform(void);
    void transformAncestors(void);
    virtual void updateTransform(void);
    virtual CCAffineTransform nodeToParentTransform(void);
    virtual CCAffineTransform parentToNodeTransform(void);
    virtual CCAffineTransform nodeToWorldTransform(void);
    virtual CCAffineTransform worldToNodeTransform(void);
    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);
    CCPoint convertTouchToNodeSpace(CCTouch* touch);
    CCPoint convertTouchToNodeSpaceAR(CCTouch* touch);
    void setAdditionalTransform(const CCAffineTransform& additionalTransform);

private:
    void childrenAlloc(void);
    void insertChild(CCNode* child, int z);
    void detachChild(CCNode* child, bool doCleanup);
    void sendScriptNodeEvent(int nAction);
    void forEachOwnChild(void (CCNode::*fn)());
    bool canAdopt(CCNode* child);
    static void childListChanged(void* owner, CCArray* list, CCObject* added, CCObject* removed);
    // An entry of the child list as a child of this node, or null. Until a script adds to the
    // list, every entry is a node this one added (no type check needed).
    CCNode* ownChild(CCObject* entry) const {
        if (!m_bChildListForeign)
            return static_cast<CCNode*>(entry);
        CCNode* node = dynamic_cast<CCNode*>(entry);
        return node && node->m_pParent == this ? node : nullptr;
    }

protected:
    // What every frame's update, visit and transform read comes first, within the node's first
    // two cache lines; the rest follows.
    CCPoint m_obPosition;
    float m_fScaleX;
    float m_fScaleY;
    float m_fRotationX;
    float m_fRotationY;
    float m_fSkewX;
    float m_fSkewY;
    CCPoint m_obAnchorPointInPoints;
    float m_fVertexZ;
    int m_nZOrder;
    CCAffineTransform m_sTransform;
    CCArray* m_pChildren;
    unsigned int m_uOrderOfArrival;
    bool m_bVisible;
    bool m_bTransformDirty;
    bool m_bAdditionalTransformDirty;
    bool m_bIgnoreAnchorPointForPosition;
    bool m_bReorderChildDirty;
    // A script added to the child list: its entries are checked when read.
    bool m_bChildListForeign;
    bool m_bRunning;
    CCNode* m_pParent;

    CCPoint m_obAnchorPoint;
    CCSize m_obContentSize;
    CCAffineTransform m_sAdditionalTransform;
    int m_nTag;
    ccGLServerState m_eGLServerState;
    void* m_pUserData;
    CCObject* m_pUserObject;
    CCGLProgram* m_pShaderProgram;
    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    int m_nScriptHandler;
    int m_nUpdateScriptHandler;
    ccScriptType m_eScriptType;
};

// A node with a colour and an opacity that may cascade to its children.
class CCNodeRGBA : public CCNode, public CCRGBAProtocol {
public:
    CCNodeRGBA();
    virtual ~CCNodeRGBA();

    virtual bool init();
    static CCNodeRGBA* create(void);

    virtual GLubyte getOpacity();
    virtual GLubyte getDisplayedOpacity();
    virtual void setOpacity(GLubyte opacity);
    virtual void updateDisplayedOpacity(GLubyte parentOpacity);
    virtual bool isCascadeOpacityEnabled();
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);

    virtual const ccColor3B& getColor(void);
    virtual const ccColor3B& getDisplayedColor();
    virtual void setColor(const ccColor3B& color);
    virtual void updateDisplayedColor(const ccColor3B& parentColor);
    virtual bool isCascadeColorEnabled();
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);

    virtual void setOpacityModifyRGB(bool bValue) { CC_UNUSED_PARAM(bValue); }
    virtual bool isOpacityModifyRGB() { return false; }

protected:
    GLubyte _displayedOpacity;
    GLubyte _realOpacity;
    ccColor3B _displayedColor;
    ccColor3B _realColor;
    bool _cascadeColorEnabled;
    bool _cascadeOpacityEnabled;
};

NS_CC_END

#endif
