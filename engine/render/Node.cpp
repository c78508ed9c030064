/*
 * Implements the scene-graph node. It handles the child list and its ordering, the enter and exit
 * lifecycle, and the transform calculation. Timers and actions are delegated to the director's
 * scheduler and action manager, which the node retains. Children are sorted lazily by z and then
 * by arrival order. visit pushes this node's matrix, visits the negative-z children, draws itself,
 * and then visits the rest. Geometry setters mark the cached transform dirty, and localTransform
 * rebuilds it on demand. running_ decides whether newly added children enter at once, and
 * scheduling calls pass !running_ as their paused flag.
 */
#include "engine/render/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/data/Array.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Mat4.h"
#include "engine/render/MatrixStack.h"

namespace vm {

// A shared counter: each add or reorder takes the next value, which breaks z ties so that the
// later child sorts after the others.
uint32_t Node::nextArrivalOrder_ = 1;

namespace {

// Degrees to radians with the float constant the transforms were tuned on.
constexpr float DegreesToRadians = 0.017453292f;

// Applies the translation before t. For example, with a unit scale, tx = 10 and x = −5, the result
// has tx = 5.
AffineTransform translated(const AffineTransform& t, float x, float y) {
    AffineTransform r = t;
    r.tx = t.tx + t.a * x + t.c * y;
    r.ty = t.ty + t.b * x + t.d * y;
    return r;
}

}  // namespace

Node* Node::create() {
    return createWith(new Node(), [](Node& n) { return n.init(); });
}

Node::Node() {
    Director* director = Director::shared();
    // Both are retained here and released in the destructor.
    assignRetained(scheduler_, director->getScheduler());
    assignRetained(actionManager_, director->getActionManager());
}

Node::~Node() {
    releaseAndNull(scheduler_);
    releaseAndNull(actionManager_);
    releaseAndNull(shaderProgram_);
    releaseAndNull(userObject_);
    if (children_) {
        // Each child's parent pointer is cleared before the array is released.
        for (Object* child : *children_) static_cast<Node*>(child)->setParent(nullptr);
        releaseAndNull(children_);
    }
}

void Node::setZOrder(int32_t z) {
    // The parent's reorderChild also marks the order dirty and gives this node a fresh arrival
    // order.
    storeZOrder(z);
    if (parent_) parent_->reorderChild(this, z);
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    markTransformDirty();
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    markTransformDirty();
}

void Node::setScale(float s) {
    scaleX_ = scaleY_ = s;
    markTransformDirty();
}

void Node::setPosition(float x, float y) {
    position_ = Point(x, y);
    markTransformDirty();
}

void Node::getPosition(float* x, float* y) const {
    if (x) *x = position_.x;
    if (y) *y = position_.y;
}

void Node::setSkewX(float degrees) {
    skewX_ = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    skewY_ = degrees;
    markTransformDirty();
}

void Node::setAnchorPoint(const Point& p) {
    // An unchanged anchor leaves the cached transform valid.
    if (p == anchorPoint_) return;
    anchorPoint_ = p;
    // For example, content 100 × 50 with anchor (0.5, 0.5) gives (50, 25) in points.
    anchorPointInPoints_ = Point(contentSize_.width * p.x, contentSize_.height * p.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& s) {
    if (s == contentSize_) return;
    contentSize_ = s;
    anchorPointInPoints_ = Point(s.width * anchorPoint_.x, s.height * anchorPoint_.y);
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotationX_ = rotationY_ = degrees;
    markTransformDirty();
}

void Node::setRotationX(float degrees) {
    rotationX_ = degrees;
    markTransformDirty();
}

void Node::setRotationY(float degrees) {
    rotationY_ = degrees;
    markTransformDirty();
}

void Node::setPositionIgnoresAnchor(bool v) {
    if (v == positionIgnoresAnchor_) return;
    positionIgnoresAnchor_ = v;
    markTransformDirty();
}

void Node::addChild(Node* child, int32_t z, int32_t tag) {
    // A null child or one that already has a parent would corrupt the tree.
    if (!child || child->parent_ || child == this) return;
    if (!children_) children_ = new Array(4);
    // The child is appended at the end; the list is sorted lazily at the next visit.
    childrenOrderDirty_ = true;
    children_->append(child);
    child->storeZOrder(z);
    child->setTag(tag);
    child->setParent(this);
    child->setArrivalOrder(nextArrivalOrder_++);
    // A child added to a running node enters at once. It gets onEnterComplete only if this node
    // has already had its own.
    if (running_) {
        child->onEnter();
        if (enterComplete_) child->onEnterComplete();
    }
}

void Node::addChild(Node* child, int32_t z) {
    // These overloads keep the child's current tag, and its z too when none is given.
    if (child) addChild(child, z, child->getTag());
}

void Node::addChild(Node* child) {
    if (child) addChild(child, child->getZOrder(), child->getTag());
}

uint32_t Node::getChildrenCount() const { return children_ ? children_->count() : 0; }

Node* Node::childAt(uint32_t index) const {
    if (!children_ || index >= children_->count()) return nullptr;
    return static_cast<Node*>(children_->at(index));
}

Node* Node::getChildByTag(int32_t tag) const {
    if (!children_) return nullptr;
    for (Object* o : *children_) {
        auto* child = static_cast<Node*>(o);
        if (child->getTag() == tag) return child;
    }
    return nullptr;
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // A running child gets onExitBegin and then onExit. cleanup then stops its actions and timers
    // before the parent link is cut.
    if (running_) {
        child->onExitBegin();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!children_ || !child) return;
    uint32_t index = children_->indexOf(child);
    // A node that is not one of the children is ignored.
    if (index == Array::npos) return;
    detachChild(child, cleanup);
    // The callbacks above may have reshuffled the children.
    children_->erase(child);
}

void Node::removeChildByTag(int32_t tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    if (!children_) return;
    // Every child is detached first, and the array is emptied only afterwards.
    for (uint32_t i = 0; i < children_->count(); ++i) detachChild(static_cast<Node*>(children_->at(i)), cleanup);
    children_->clear();
}

void Node::reorderChild(Node* child, int32_t z) {
    if (!child) return;
    childrenOrderDirty_ = true;
    // The fresh arrival order puts the moved child after its siblings of the same z.
    child->setArrivalOrder(nextArrivalOrder_++);
    child->storeZOrder(z);
}

void Node::sortChildren() {
    if (!childrenOrderDirty_) return;
    // The array is sorted in place through its raw storage.
    Object** items = children_ ? children_->begin() : nullptr;
    uint32_t count = children_ ? children_->count() : 0;
    // Insertion sort: stable and cheap on the nearly sorted lists it sees.
    for (uint32_t i = 1; i < count; ++i) {
        Object* moving = items[i];
        auto* node = static_cast<Node*>(moving);
        uint32_t j = i;
        while (j > 0) {
            auto* left = static_cast<Node*>(items[j - 1]);
            // For example, [z 0 / arrival 1, z −1 / arrival 2, z 0 / arrival 3] becomes [−1/2,
            // 0/1, 0/3].
            bool after = left->zOrder_ > node->zOrder_ ||
                         (left->zOrder_ == node->zOrder_ && left->arrivalOrder_ > node->arrivalOrder_);
            if (!after) break;
            items[j] = items[j - 1];
            --j;
        }
        items[j] = moving;
    }
    childrenOrderDirty_ = false;
}

void Node::setUserObject(Object* object) { assignRetained(userObject_, object); }

void Node::setShaderProgram(GLProgram* program) { assignRetained(shaderProgram_, program); }

void Node::onEnter() {
    enterComplete_ = false;
    // Children enter before this node resumes its own timers and actions; running_ is set last.
    for (uint32_t i = 0; i < getChildrenCount(); ++i) childAt(i)->onEnter();
    resumeSchedulerAndActions();
    running_ = true;
}

void Node::onEnterComplete() {
    enterComplete_ = true;
    for (uint32_t i = 0; i < getChildrenCount(); ++i) childAt(i)->onEnterComplete();
}

void Node::onExitBegin() {
    for (uint32_t i = 0; i < getChildrenCount(); ++i) childAt(i)->onExitBegin();
}

void Node::onExit() {
    // On exit this node pauses first and then its children exit, the reverse of onEnter.
    pauseSchedulerAndActions();
    running_ = false;
    for (uint32_t i = 0; i < getChildrenCount(); ++i) childAt(i)->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (uint32_t i = 0; i < getChildrenCount(); ++i) childAt(i)->cleanup();
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == scheduler_) return;
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
    assignRetained(scheduler_, scheduler);
}

void Node::scheduleUpdateWithPriority(int32_t priority) {
    // A schedule made before the node enters starts paused, and onEnter resumes it.
    if (scheduler_) scheduler_->scheduleUpdate(this, priority, !running_);
}

void Node::unscheduleUpdate() {
    if (scheduler_) scheduler_->unscheduleUpdate(this);
}

void Node::schedule(SchedulerCallback callback, float interval, uint32_t repeat, float delay) {
    if (scheduler_) scheduler_->scheduleTimer(callback, this, interval, repeat, delay, !running_);
}

void Node::unschedule(SchedulerCallback callback) {
    if (scheduler_) scheduler_->unscheduleTimer(callback, this);
}

void Node::unscheduleAllSelectors() {
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
}

void Node::setActionManager(ActionManager* manager) {
    if (manager == actionManager_) return;
    stopAllActions();
    assignRetained(actionManager_, manager);
}

Action* Node::runAction(Action* action) {
    if (actionManager_) actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (actionManager_) actionManager_->removeActionsOfTarget(this);
}

void Node::stopAction(Action* action) {
    if (actionManager_) actionManager_->removeAction(action);
}

void Node::stopActionByTag(int32_t tag) {
    if (actionManager_) actionManager_->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int32_t tag) const {
    return actionManager_ ? actionManager_->findActionByTag(tag, this) : nullptr;
}

uint32_t Node::numberOfRunningActions() const {
    return actionManager_ ? actionManager_->numberOfRunningActionsInTarget(this) : 0;
}

void Node::pauseSchedulerAndActions() {
    if (scheduler_) scheduler_->pauseTarget(this);
    if (actionManager_) actionManager_->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    if (scheduler_) scheduler_->resumeTarget(this);
    if (actionManager_) actionManager_->resumeTarget(this);
}

void Node::visit() {
    if (!visible_) return;
    gl::pushMatrix();
    Mat4 m = Mat4::fromAffine(localTransform());
    // vertexZ_ becomes the z translation of the node's matrix.
    m.m[14] = vertexZ_;
    gl::multMatrix(m);

    if (getChildrenCount() > 0) {
        sortChildren();
        uint32_t i = 0;
        for (; i < getChildrenCount(); ++i) {
            Node* child = childAt(i);
            // Because the children are sorted, the negative-z ones come first. The loop stops at
            // the first z ≥ 0, draw runs, and the second loop continues from there.
            if (child->zOrder_ >= 0) break;
            child->visit();
        }
        draw();
        for (; i < getChildrenCount(); ++i) childAt(i)->visit();
    } else {
        draw();
    }

    // After each visit the arrival order is zero, so a sibling of equal z that is added or
    // reordered later sorts after this node.
    arrivalOrder_ = 0;
    gl::popMatrix();
}

void Node::updateTransform() {
    for (uint32_t i = 0; i < getChildrenCount(); ++i) childAt(i)->updateTransform();
}

AffineTransform Node::localTransform() {
    // The cached value stands until a setter marks it dirty.
    if (!transformDirty_) return transform_;

    float x = position_.x, y = position_.y;
    // This makes position name the node's origin rather than its anchor. For example, a Layer of
    // 160 × 144 has anchor points (80, 72): x becomes 0 + 80 here, and the anchor step below
    // subtracts 80 again.
    if (positionIgnoresAnchor_) {
        x += anchorPointInPoints_.x;
        y += anchorPointInPoints_.y;
    }

    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (rotationX_ != 0 || rotationY_ != 0) {
        // The angles are negated, so positive degrees turn clockwise.
        float rx = -rotationX_ * DegreesToRadians;
        float ry = -rotationY_ * DegreesToRadians;
        cx = std::cos(rx);
        sx = std::sin(rx);
        cy = std::cos(ry);
        sy = std::sin(ry);
    }

    bool needsSkew = skewX_ != 0 || skewY_ != 0;
    const Point anchor = anchorPointInPoints_;
    const bool hasAnchor = anchor != Point(0, 0);
    // Moving the pivot into the position is cheaper than a second
    // translation when there is no skew.
    if (!needsSkew && hasAnchor) {
        // This folds −R·S·anchor into the position. With no rotation, scale 2 and anchor (10, 5),
        // x drops by 20 and y by 10.
        x += -anchor.x * scaleX_ * cy + anchor.y * scaleY_ * sx;
        y -= anchor.x * scaleX_ * sy + anchor.y * scaleY_ * cx;
    }

    // (a, b) is the image of the x axis and (c, d) that of the y axis, each rotated and scaled.
    transform_ = AffineTransform{cy * scaleX_, sy * scaleX_, -sx * scaleY_, cx * scaleY_, x, y};

    if (needsSkew) {
        AffineTransform skew{1, std::tan(skewY_ * DegreesToRadians), std::tan(skewX_ * DegreesToRadians), 1, 0, 0};
        transform_ = skew.concat(transform_);
        // With skew, the anchor is instead applied as a translation by −anchor before the skewed
        // transform.
        if (hasAnchor) transform_ = translated(transform_, -anchor.x, -anchor.y);
    }

    if (additionalTransformDirty_) {
        // The transform stored by setAdditionalTransform is concatenated onto the rebuilt one.
        transform_ = transform_.concat(additionalTransform_);
        additionalTransformDirty_ = false;
    }

    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::inverseLocalTransform() {
    // The inverse is cached apart from the forward transform.
    if (inverseDirty_) {
        inverse_ = localTransform().inverted();
        inverseDirty_ = false;
    }
    return inverse_;
}

AffineTransform Node::worldTransform() {
    AffineTransform t = localTransform();
    // Each ancestor's local transform is concatenated up to the root; nothing here caches the
    // result.
    for (Node* p = parent_; p; p = p->parent_) t = t.concat(p->localTransform());
    return t;
}

AffineTransform Node::inverseWorldTransform() { return worldTransform().inverted(); }

void Node::setAdditionalTransform(const AffineTransform& t) {
    additionalTransform_ = t;
    additionalTransformDirty_ = true;
    markTransformDirty();
}

Point Node::convertToNodeSpace(const Point& worldPoint) { return inverseWorldTransform().apply(worldPoint); }

Point Node::convertToWorldSpace(const Point& nodePoint) { return worldTransform().apply(nodePoint); }

Point Node::convertToNodeSpaceAR(const Point& worldPoint) {
    // The AR variants measure from the anchor point. For example, with anchor points (50, 25), a
    // node-space result of (60, 30) becomes (10, 5).
    return convertToNodeSpace(worldPoint) - anchorPointInPoints_;
}

Point Node::convertToWorldSpaceAR(const Point& nodePoint) {
    return convertToWorldSpace(nodePoint + anchorPointInPoints_);
}

Rect Node::boundingBox() {
    // All four corners are transformed because rotation or skew can make any of them the extreme
    // one. The box is in the parent's space.
    AffineTransform t = localTransform();
    const Point corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                              t.apply({0, contentSize_.height}),
                              t.apply({contentSize_.width, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace vm
