/*
 * Instant action whose update makes the target visible, ignoring t and skipping a null target;
 * reversing it gives a Hide.
 */
#include "engine/actions/Show.h"

#include "engine/actions/Hide.h"
#include "engine/render/Node.h"

namespace vm {

Show* Show::create() {
    auto* action = new Show();
    action->autorelease();
    return action;
}

void Show::update(float t) {
    (void)t;
    if (target_) target_->setVisible(true);
}

Show* Show::clone() const { return autoreleasedCopy<Show>(); }

ActionInstant* Show::reverse() const { return Hide::create(); }

}  // namespace vm
