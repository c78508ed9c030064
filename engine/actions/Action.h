#pragma once

#include <cstdint>

#include "engine/core/Clonable.h"
#include "engine/core/Object.h"

namespace vm {

class Node;

// Something that happens to a node over time. An action is started on a
// target with startOn, advanced once per frame with step, applies its
// progress with update(t) (t from 0 to 1) and reports isDone when finished.
// The ActionManager does all of this; game code only creates actions and
// hands them to Node::runAction.
//
// Keeps plain pointers to its target: the action manager retains the target
// while the action runs.
class Action : public Object, public Clonable {
public:
    static constexpr int32_t kInvalidTag = -1;

    Action* clone() const override = 0;

    // Applies progress t (0..1). The base does nothing.
    void update(float t) override { (void)t; }
    virtual bool isDone() const { return true; }
    virtual void startOn(Node* target);
    // Forgets the target; the start target stays for the manager's lookups.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) { (void)dt; }

    Node* getTarget() const { return target_; }
    Node* getStartTarget() const { return startTarget_; }
    int32_t getTag() const { return tag_; }
    void setTag(int32_t tag) { tag_ = tag; }

    // Copies (copyObject) are owned by the caller; clones are autoreleased.
    Object* copyObject() const override = 0;

protected:
    Action() = default;

    // Autoreleases a copy made by copyObject, typed as the caller needs.
    template <typename T>
    T* autoreleasedCopy() const {
        return static_cast<T*>(copyObject()->autorelease());
    }

    Node* startTarget_ = nullptr;
    Node* target_ = nullptr;
    int32_t tag_ = kInvalidTag;
};

}  // namespace vm
