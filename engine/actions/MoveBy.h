#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/core/Geometry.h"

namespace vm {

// Moves its target by a fixed offset over the duration. Movement made by
// anything else meanwhile (another move on the same node, the game setting
// the position) is kept and added on, so two moves on one node add up.
//
//   node->runAction(MoveBy::create(0.5f, Point(0, 16)));
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, const Point& delta);

    bool initWithDuration(float seconds, const Point& delta);

    void startOn(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    Object* copyObject() const override;

    const Point& getPositionDelta() const { return positionDelta_; }

protected:
    MoveBy() = default;

    // Where the target goes at progress t, from the drift-adjusted start.
    virtual Point positionAt(float t) const;

    Point positionDelta_;
    Point startPosition_;
    Point previousPosition_;
    // The target's position at start; startPosition_ minus this is the drift.
    Point originalStart_;
};

}  // namespace vm
