#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Geometry.h"

namespace vm {

// Moves its target by an offset in a number of hops, each a parabola of the
// given height above the straight line. Other movement meanwhile is added on
// as with MoveBy.
//
//   node->runAction(JumpBy::create(1.0f, Point(32, 0), 8, 2));   // two hops of 8
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float seconds, const Point& delta, float height, uint32_t jumps);

    bool initWithDuration(float seconds, const Point& delta, float height, uint32_t jumps);

    void startOn(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    Object* copyObject() const override;

private:
    JumpBy() = default;

    Point startPosition_;
    Point delta_;
    float height_ = 0;
    uint32_t jumps_ = 0;
    Point previousPosition_;
};

}  // namespace vm
