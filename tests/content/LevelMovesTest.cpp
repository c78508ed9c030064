// Solutions written as moves become input scripts the game's reader takes,
// with every move timed to start when the game is ready for it.
#include <gtest/gtest.h>

#include "engine/platform/InputScript.h"
#include "level/Moves.h"

using mlevel::MoveTimings;

namespace {

// One key change read back from a script: the frame it happens on, the key code and whether it
// goes down or up. Equality compares all three fields, so whole vectors of keys can be checked
// with EXPECT_EQ.
struct Key {
    uint32_t frame;
    int32_t code;
    bool pressed;
    bool operator==(const Key& o) const { return frame == o.frame && code == o.code && pressed == o.pressed; }
};
// Lets gtest print a mismatched key as "frame down code" or "frame up code".
std::ostream& operator<<(std::ostream& out, const Key& k) {
    return out << k.frame << (k.pressed ? " down " : " up ") << k.code;
}

// Converts the moves under the name "m", which becomes the "m:<line>:" prefix of every error. It
// then parses the script with the game's own reader and flattens its events in order. A failure in
// either step is recorded, and whatever keys were read are still returned.
std::vector<Key> events(const std::string& moves) {
    std::string script, error;
    EXPECT_TRUE(mlevel::movesToInput(moves, "m", script, error)) << error;
    vm::InputScript input;
    EXPECT_TRUE(vm::InputScript::parse(script, input, error)) << error << "\n" << script;
    std::vector<Key> keys;
    for (const vm::InputScript::Event& e : input.events()) keys.push_back({e.frame, e.keyCode, e.pressed});
    return keys;
}

// Key codes the reader reports: the arrows for the R, U, L and D steps, space for A and return for
// Start.
constexpr int32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kSpace = 32, kReturn = 13;
// Frame counts are taken from MoveTimings rather than written out, so these expectations follow
// any change to the pacing. card is the frame of the first move after the title card, walk
// separates walking steps, and drag separates steps while A is held.
const uint32_t kCard = uint32_t(MoveTimings::card()), kWalk = uint32_t(MoveTimings::walk()),
               kDrag = uint32_t(MoveTimings::drag());

}  // namespace

TEST(LevelMoves, EveryMoveWaitsForTheOneBefore) {
    // Steps start after the title card, one walking step apart; A is a tap.
    EXPECT_EQ(events("card R2 U\nA"),
              (std::vector<Key>{{kCard, kRight, true},
                                {kCard + 1, kRight, false},
                                {kCard + kWalk, kRight, true},
                                {kCard + kWalk + 1, kRight, false},
                                {kCard + 2 * kWalk, kUp, true},
                                {kCard + 2 * kWalk + 1, kUp, false},
                                {kCard + 3 * kWalk, kSpace, true},
                                {kCard + 3 * kWalk + 1, kSpace, false}}));
    // While A is held, steps are drag steps; "A+L2" is the same as
    // "hold A L2 release A".
    const std::vector<Key> drag = {{10, kSpace, true},          {11, kLeft, true},
                                   {12, kLeft, false},          {11 + kDrag, kLeft, true},
                                   {12 + kDrag, kLeft, false},  {11 + 2 * kDrag, kSpace, false},
                                   {11 + 2 * kDrag + 1, kReturn, true}, {11 + 2 * kDrag + 2, kReturn, false}};
    // Traced: A goes down at frame 10. The first left step starts one frame later at 11 and ends
    // at 12. The second starts at 11 + kDrag. A is released when that step's drag period ends at
    // 11 + 2 * kDrag, and the Start tap follows one frame after.
    EXPECT_EQ(events("wait 10 A+L2 Start"), drag);
    // Commas, repeated spaces, line breaks and text after # only separate moves, so the
    // spelled-out hold and release give the same events.
    EXPECT_EQ(events("wait 10, hold A  L L  release A  # comment\nStart"), drag);
    // Seconds round up to whole frames.
    EXPECT_EQ(events("wait 0.51s D").front(), (Key{31, kDown, true}));
    // The first D goes down at frame 0 with no card. The wait begins when that step's walking
    // period ends, so the second D goes down at kWalk + 60 and comes up one frame later.
    EXPECT_EQ(events("D wait 1s D").back(), (Key{kWalk + 60 + 1, kDown, false}));
}

TEST(LevelMoves, FaultsNameTheLine) {
    struct Case {
        const char* moves;
        const char* error;
    } cases[] = {
        {"R R\nX", "m:2: unknown move 'X'"},
        {"card\nwait", "m:2: 'wait' needs a number"},
        {"wait ten", "m:1: 'wait ten': give frames"},
        {"wait 1.5", "m:1: 'wait 1.5': frames are whole numbers"},
        {"hold A\nR", "m:2: A is still held at the end"},
        {"release A", "m:1: A is not held"},
        {"hold A A", "m:1: A is held"},
        {"hold A hold A", "m:1: A is already held"},
        {"hold Q", "m:1: unknown button 'Q'"},
        {"R0", "m:1: 'R0': repeat at least once"},
    };
    for (const Case& c : cases) {
        std::string script, error;
        EXPECT_FALSE(mlevel::movesToInput(c.moves, "m", script, error)) << c.moves;
        // rfind at position 0 is a starts-with test: the message must begin with the expected text
        // and may add more after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.moves << ": " << error;
    }
}
