#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The order in which switches' targets act, kept as a loop over a stack of
// pending switch calls instead of recursion: a plate that a target presses
// pushes its own call, which runs to its end before the rest of the call
// that pressed it (the same depth-first order the recursive rules give),
// and wiring that runs in a circle uses up a budget and ends the chain
// instead of the stack.
//
// Each call keeps its own "play a sound" flag: its first deploy or removal
// sounds, the rest of that call and the plates it presses stay silent.
//
//   const size_t base = chain.size();
//   chain.push(targetsOf(tile, on), on, playSound);
//   for (TriggerChain::Step step; chain.next(base, step);)
//       act(step);   // may push() the call of a plate it presses
class TriggerChain {
public:
    struct Step {
        uint32_t target = 0;  // an index the caller's target lists hold
        bool on = false;      // the switch's new state
        bool playSound = false;
        size_t call = 0;  // for silence()
    };

    // budget: targets that may act in one event (one run begun on an empty
    // stack); maxNesting: runs begun inside a step (a target moving the
    // player, whose arrival presses a plate) before the chain is cut.
    TriggerChain(size_t budget, size_t maxNesting) : budget_(budget), maxNesting_(maxNesting) {}

    // Room for every effect of a chain in which each link acts up to four
    // times in one event (a plate pressed and released by two paths), and
    // a cut soon after for wiring that runs in a circle.
    static size_t budgetFor(size_t links) { return 64 + 4 * links; }
    void setBudget(size_t budget) { budget_ = budget; }
    size_t budget() const { return budget_; }
    size_t size() const { return calls_.size(); }
    // Pushes a switch call over targets, which must outlive it; an empty
    // list is no call at all.
    void push(const std::vector<uint32_t>& targets, bool on, bool playSound);
    // The next target of the calls above base, false once they are done or
    // the chain has been cut. A run begun on an empty stack starts a new
    // event and a fresh budget.
    bool next(size_t base, Step& step);
    // The rest of call's targets play no sound.
    void silence(size_t call);
    // Marks the start and end of a run begun inside a step; false (and the
    // chain cut) when runs nest deeper than maxNesting.
    bool enter();
    void leave();
    // Whether the chain has been cut since the last call of this; the cut
    // drops every pending call.
    bool takeCut();

private:
    struct Call {
        const std::vector<uint32_t>* targets;
        size_t next;
        bool on;
        bool playSound;
    };
    void cut();

    std::vector<Call> calls_;
    size_t budget_;
    size_t maxNesting_;
    size_t spent_ = 0;
    size_t nesting_ = 0;
    bool cut_ = false;
};
