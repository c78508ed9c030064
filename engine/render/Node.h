#pragma once

#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Timer.h"

namespace vm {

class Action;
class ActionManager;
class Array;
class GLProgram;
class Scheduler;

// A member of the scene tree: a 2D transform relative to its parent
// (position, anchor point, content size, scale, rotation, skew), a drawing
// order among its siblings, an optional shader program and the children it
// owns. Visiting a node pushes its transform onto the model-view stack and
// draws the children with negative z first, then the node, then the rest.
// A node that leaves the running tree has its timers and actions paused;
// cleanup removes them for good.
//
// Ownership: a parent retains its children; the parent pointer is not
// retained. A node retains its scheduler, action manager, shader program
// and user object.
//
//   Node* root = Node::create();
//   Node* child = Node::create();
//   child->setPosition(16, 32);
//   root->addChild(child, -1, 7);    // draws before root, found by tag 7
class Node : public Object {
public:
    static Node* create();

    Node();
    ~Node() override;

    void update(float dt) override { (void)dt; }

    virtual bool init() { return true; }

    virtual void setZOrder(int32_t z);
    // Stores z without telling the parent; used while (re)inserting.
    virtual void storeZOrder(int32_t z) { zOrder_ = z; }
    virtual int32_t getZOrder() const { return zOrder_; }
    virtual void setVertexZ(float z) { vertexZ_ = z; }
    virtual float getVertexZ() const { return vertexZ_; }

    virtual void setScaleX(float s);
    virtual float getScale() const { return scaleX_; }
    virtual void setScaleY(float s);
    virtual float getScaleY() const { return scaleY_; }
    virtual void setScale(float s);
    virtual float getScaleX() const { return scaleX_; }

    virtual void setPosition(float x, float y);
    virtual void setPosition(const Point& p) { setPosition(p.x, p.y); }
    virtual void getPosition(float* x, float* y) const;
    virtual const Point& getPosition() const { return position_; }
    virtual void setPositionX(float x) { setPosition(x, position_.y); }
    virtual float getPositionX() const { return position_.x; }
    virtual void setPositionY(float y) { setPosition(position_.x, y); }
    virtual float getPositionY() const { return position_.y; }

    virtual void setSkewX(float degrees);
    virtual float getSkewX() const { return skewX_; }
    virtual void setSkewY(float degrees);
    virtual float getSkewY() const { return skewY_; }

    virtual void setAnchorPoint(const Point& p);
    virtual const Point& getAnchorPoint() const { return anchorPoint_; }
    virtual const Point& getAnchorPointInPoints() const { return anchorPointInPoints_; }
    virtual void setContentSize(const Size& s);
    virtual const Size& getContentSize() const { return contentSize_; }

    virtual void setVisible(bool v) { visible_ = v; }
    virtual bool isVisible() const { return visible_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    virtual float getRotation() const { return rotationX_; }
    virtual void setRotationX(float degrees);
    virtual float getRotationX() const { return rotationX_; }
    virtual void setRotationY(float degrees);
    virtual float getRotationY() const { return rotationY_; }

    virtual void setArrivalOrder(uint32_t order) { arrivalOrder_ = order; }
    virtual uint32_t getArrivalOrder() const { return arrivalOrder_; }

    virtual void setPositionIgnoresAnchor(bool v);
    virtual bool positionIgnoresAnchor() const { return positionIgnoresAnchor_; }

    virtual void addChild(Node* child, int32_t z, int32_t tag);
    virtual void addChild(Node* child, int32_t z);
    virtual void addChild(Node* child);
    // Null until the first child is added.
    virtual Array* getChildren() const { return children_; }
    uint32_t getChildrenCount() const;
    Node* childAt(uint32_t index) const;
    virtual void setParent(Node* parent) { parent_ = parent; }
    virtual Node* getParent() const { return parent_; }

    virtual void removeFromParent() { removeFromParent(true); }
    virtual void removeFromParent(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup);
    virtual void removeChild(Node* child) { removeChild(child, true); }
    virtual void removeChildByTag(int32_t tag, bool cleanup);
    virtual void removeChildByTag(int32_t tag) { removeChildByTag(tag, true); }
    virtual void removeAllChildren() { removeAllChildren(true); }
    virtual void removeAllChildren(bool cleanup);
    // Children are re-sorted lazily, at the next visit.
    virtual void reorderChild(Node* child, int32_t z);
    virtual void sortChildren();
    Node* getChildByTag(int32_t tag) const;

    virtual int32_t getTag() const { return tag_; }
    virtual void setTag(int32_t tag) { tag_ = tag; }
    virtual void* getUserData() const { return userData_; }
    virtual void setUserData(void* data) { userData_ = data; }
    virtual Object* getUserObject() const { return userObject_; }
    virtual void setUserObject(Object* object);
    virtual GLProgram* getShaderProgram() const { return shaderProgram_; }
    virtual void setShaderProgram(GLProgram* program);

    virtual bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterComplete();
    virtual void onExit();
    virtual void onExitBegin();
    // Removes this subtree's actions and timers for good.
    virtual void cleanup();

    // Draws this node alone, in its own space; the base draws nothing.
    virtual void draw() {}
    virtual void visit();

    // The action manager, retained. A new one first takes this node's
    // actions off the old one.
    virtual void setActionManager(ActionManager* manager);
    virtual ActionManager* getActionManager() const { return actionManager_; }
    // The scheduler that runs this node's update and timers, retained.
    // Changing it first unschedules everything of this node from the old one.
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() const { return scheduler_; }

    // Shortcuts into the action manager with this node as target. An action
    // run on a node outside the running tree waits, paused, until it enters.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int32_t tag);
    Action* getActionByTag(int32_t tag) const;
    uint32_t numberOfRunningActions() const;

    virtual void updateTransform();
    // Parent space from this node's space.
    virtual AffineTransform localTransform();
    virtual AffineTransform inverseLocalTransform();
    // World space from this node's space.
    virtual AffineTransform worldTransform();
    virtual AffineTransform inverseWorldTransform();

    // Extra transform applied after the computed one.
    void setAdditionalTransform(const AffineTransform& t);

    Point convertToNodeSpace(const Point& worldPoint);
    Point convertToWorldSpace(const Point& nodePoint);
    // The same, measured from the anchor point instead of the lower left.
    Point convertToNodeSpaceAR(const Point& worldPoint);
    Point convertToWorldSpaceAR(const Point& nodePoint);
    // The content rectangle in the parent's space.
    Rect boundingBox();

    // Per-frame update of this node (its update(dt)) at priority 0, or the
    // given priority; paused while the node is not running.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int32_t priority);
    void unscheduleUpdate();
    // A timer calling callback on this node every interval seconds, repeat + 1
    // times, the first after delay; paused while the node is not running.
    //   schedule(schedule_callback(&Cave::tick), 0.5f);
    void schedule(SchedulerCallback callback, float interval, uint32_t repeat, float delay);
    void schedule(SchedulerCallback callback, float interval) { schedule(callback, interval, repeatForever, 0); }
    void scheduleOnce(SchedulerCallback callback, float delay) { schedule(callback, 0, 0, delay); }
    void unschedule(SchedulerCallback callback);
    // Removes every timer and the per-frame update of this node.
    void unscheduleAllSelectors();
    // Timers and per-frame update first, then actions.
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // The next number handed out by addChild and reorderChild.
    static uint32_t nextArrivalOrder() { return nextArrivalOrder_; }

protected:
    void markTransformDirty() { transformDirty_ = inverseDirty_ = true; }
    void detachChild(Node* child, bool cleanup);

    float rotationX_ = 0, rotationY_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    float vertexZ_ = 0;
    Point position_;
    float skewX_ = 0, skewY_ = 0;
    Point anchorPointInPoints_;
    Point anchorPoint_;
    Size contentSize_;
    AffineTransform additionalTransform_;
    AffineTransform transform_;
    AffineTransform inverse_;
    int32_t zOrder_ = 0;
    Array* children_ = nullptr;
    Node* parent_ = nullptr;
    int32_t tag_ = -1;
    void* userData_ = nullptr;
    Object* userObject_ = nullptr;
    GLProgram* shaderProgram_ = nullptr;
    uint32_t arrivalOrder_ = 0;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    bool running_ = false;
    bool transformDirty_ = true;
    bool inverseDirty_ = true;
    bool additionalTransformDirty_ = false;
    bool visible_ = true;
    bool positionIgnoresAnchor_ = false;
    bool childrenOrderDirty_ = false;
    bool enterComplete_ = false;

private:
    static uint32_t nextArrivalOrder_;
};

}  // namespace vm
