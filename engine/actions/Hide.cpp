/*
 * Instant action whose update hides the target, ignoring t and skipping a null target; reversing
 * it gives a Show.
 */
#include "engine/actions/Hide.h"

#include "engine/actions/Show.h"
#include "engine/render/Node.h"

namespace vm {

Hide* Hide::create() {
    auto* action = new Hide();
    action->autorelease();
    return action;
}

void Hide::update(float t) {
    (void)t;
    if (target_) target_->setVisible(false);
}

Hide* Hide::clone() const { return autoreleasedCopy<Hide>(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

}  // namespace vm
