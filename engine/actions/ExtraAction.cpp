/*
 * With no state, create, clone and reverse each just return a new autoreleased ExtraAction.
 */
#include "engine/actions/ExtraAction.h"

namespace vm {

ExtraAction* ExtraAction::create() {
    auto* action = new ExtraAction();
    action->autorelease();
    return action;
}

ExtraAction* ExtraAction::clone() const { return autoreleasedCopy<ExtraAction>(); }

ExtraAction* ExtraAction::reverse() const { return create(); }

}  // namespace vm
