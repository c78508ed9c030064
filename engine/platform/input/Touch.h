#pragma once

#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace vm {

// One finger (or the mouse acting as one) while it is down: its id, and its
// current, previous and first positions in design points. Made and updated
// by the view; receivers get them in sets and retain them to keep them.
class Touch : public Object {
public:
    int32_t getId() const { return id_; }
    Point getLocation() const { return point_; }
    Point getPreviousLocation() const { return previousPoint_; }
    Point getStartLocation() const { return startPoint_; }
    bool hasStartLocation() const { return startCaptured_; }

    // Moves the touch: the current point becomes the previous one; the
    // first point ever set is also the start point.
    void setTouchInfo(int32_t id, float x, float y);

private:
    int32_t id_ = 0;
    Point point_;
    Point previousPoint_;
    Point startPoint_;
    bool startCaptured_ = false;
};

}  // namespace vm
