/*
 * Records the target on start; stop forgets it but keeps the start target.
 */
#include "engine/actions/Action.h"

namespace vm {

void Action::startOn(Node* target) { startTarget_ = target_ = target; }

void Action::stop() { target_ = nullptr; }

}  // namespace vm
