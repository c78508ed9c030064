/*
 * Applies an instant action completely on its first step and ignores the frame time.
 */
#include "engine/actions/ActionInstant.h"

namespace vm {

void ActionInstant::step(float dt) {
    (void)dt;
    update(1);
}

}  // namespace vm
