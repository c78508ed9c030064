/*
 * Records each position update, keeping the prior point and latching the first point as start.
 */
#include "engine/platform/input/Touch.h"

namespace vm {

void Touch::setTouchInfo(int32_t id, float x, float y) {
    id_ = id;
    previousPoint_ = point_;
    point_ = Point(x, y);
    if (!startCaptured_) {
        startPoint_ = point_;
        startCaptured_ = true;
    }
}

}  // namespace vm
