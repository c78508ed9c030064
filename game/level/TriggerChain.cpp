/*
 * Runs switch calls from an explicit stack. push adds a call, and next hands out the top call's
 * targets one by one, counting them against a per-event budget. enter and leave count nested runs.
 * Going over either limit clears every pending call and sets a flag that takeCut reports once.
 */
#include "game/level/TriggerChain.h"

void TriggerChain::push(const std::vector<uint32_t>& targets, bool on, bool playSound) {
    if (targets.empty()) return;
    // The first call of an event.
    if (calls_.empty() && nesting_ == 0) spent_ = 0;
    calls_.push_back({&targets, 0, on, playSound});
}

bool TriggerChain::next(size_t base, Step& step) {
    // Only calls above base are popped, so a nested run stops at its own base and leaves the outer
    // run's calls waiting.
    while (calls_.size() > base) {
        Call& call = calls_.back();
        if (call.next == call.targets->size()) {
            calls_.pop_back();
            continue;
        }
        if (spent_ >= budget_) {
            cut();
            return false;
        }
        ++spent_;
        step.target = (*call.targets)[call.next++];
        step.on = call.on;
        step.playSound = call.playSound;
        step.call = calls_.size() - 1;
        return true;
    }
    return false;
}

void TriggerChain::silence(size_t call) {
    if (call < calls_.size()) calls_[call].playSound = false;
}

bool TriggerChain::enter() {
    if (nesting_ >= maxNesting_) {
        cut();
        return false;
    }
    ++nesting_;
    return true;
}

void TriggerChain::leave() {
    if (nesting_ > 0) --nesting_;
}

bool TriggerChain::takeCut() {
    const bool wasCut = cut_;
    cut_ = false;
    return wasCut;
}

void TriggerChain::cut() {
    calls_.clear();
    cut_ = true;
}
