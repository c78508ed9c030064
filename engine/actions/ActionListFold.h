#pragma once

#include <algorithm>
#include <initializer_list>

#include "engine/actions/ExtraAction.h"
#include "engine/actions/FiniteTimeAction.h"

namespace vm {

// Folds a list of actions into nested pairs from the left, Pair(Pair(a, b), c),
// for the combinators that are built from two actions. Null for an empty
// list or one holding a null; a single action is padded with an ExtraAction.
template <typename Pair>
Pair* foldActionList(std::initializer_list<FiniteTimeAction*> actions) {
    if (actions.size() == 0) return nullptr;
    if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) return nullptr;
    auto it = actions.begin();
    if (actions.size() == 1) return Pair::create(*it, ExtraAction::create());
    FiniteTimeAction* combined = *it++;
    for (; it != actions.end(); ++it) combined = Pair::create(combined, *it);
    return static_cast<Pair*>(combined);
}

}  // namespace vm
