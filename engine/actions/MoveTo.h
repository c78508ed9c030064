#pragma once

#include "engine/actions/MoveBy.h"

namespace vm {

// Moves its target to a position over the duration; the offset is measured
// when the action starts. At progress 1 the target is exactly at the end
// position (plus whatever else moved it meanwhile), with no rounding from
// start + (end - start). Its reverse is a MoveBy of minus the offset of the
// last start, (0, 0) before any start.
//
//   player->runAction(MoveTo::create(0.22f, Point(48, 64)));
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float seconds, const Point& position);

    bool initWithDuration(float seconds, const Point& position);

    void startOn(Node* target) override;
    MoveTo* clone() const override;
    Object* copyObject() const override;

    const Point& getEndPosition() const { return endPosition_; }

protected:
    Point positionAt(float t) const override;

private:
    MoveTo() = default;

    Point endPosition_;
};

}  // namespace vm
