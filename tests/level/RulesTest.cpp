// The rules library driven directly, without a window or the game binary:
// a state copied mid-level plays on exactly as the original, and Select
// undoes the player's steps with everything that happened since.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/InputScript.h"
#include "engine/platform/input/VirtualKeys.h"
#include "game/level/rules/FixedStep.h"
#include "game/level/rules/Rules.h"
#include "game/level/rules/Stepper.h"

namespace {

// The content folder comes from a compile definition; levels are read as N.tmx and solutions as
// solutions/N.input under it.
const std::string gameFolder = MURK_CONTENT_DIR_DEFAULT;

// A level played frame by frame with keys, keeping every trace line.
struct Play {
    // The table is loaded once; it is read by every rules call and copied along with the Play.
    LevelTable table;
    LevelState state;
    // Passed to every key and advance call, so each step the player takes can be undone with
    // Select.
    rules::UndoHistory history;
    // Each line is "frame text". Key events get the frame of the last advance, because only
    // frames() increments the counter.
    std::vector<std::string> lines;
    uint32_t frame = 0;

    explicit Play(const std::string& map, int level = 1) {
        std::string problem;
        // EXPECT rather than ASSERT, since a constructor cannot return from the test; a load
        // failure is recorded and the test goes on with the table as it is.
        EXPECT_TRUE(table.load(map, level, 16, problem)) << problem;
        state = rules::start(table, 1);
    }
    void keys(const std::vector<rules::KeyEvent>& keys) {
        LevelEvents events;
        // All keys in one call belong to the same frame, and their events are kept together.
        for (const rules::KeyEvent& k : keys) rules::key(state, table, k, events, &history);
        keep(events);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            LevelEvents events;
            // The counter is incremented before the advance, so the first advanced frame is
            // numbered 1.
            ++frame;
            rules::advance(state, table, 1.0f / 60, events, &history);
            keep(events);
        }
    }
    // Press and release land in the same frame, and then the given number of frames run; with
    // after 0 only the keys are applied.
    void tap(int32_t key, int after = 1) {
        keys({{key, true}, {key, false}});
        frames(after);
    }
    void keep(const LevelEvents& events) {
        for (const LevelEvent& e : events) {
            const std::string text = traceText(e);
            // Events whose trace text is empty are not kept.
            if (!text.empty()) lines.push_back(std::to_string(frame) + " " + text);
        }
    }
    // The lines kept since index from, without their frames.
    std::vector<std::string> since(size_t from) const {
        std::vector<std::string> texts;
        for (size_t i = from; i < lines.size(); ++i) texts.push_back(lines[i].substr(lines[i].find(' ') + 1));
        return texts;
    }
    // Until the player stands and decides.
    void settle() {
        // The wait is capped at 200 frames; if the player is still not deciding, it returns
        // quietly and the checks that follow fail instead.
        for (int i = 0; i < 200 && !rules::isDeciding(state); ++i) frames(1);
    }
};

const std::string undoLevel = std::string(MURK_FIXTURES_DIR) + "/rules_undo/1.tmx";
// A is Space, Select is Backspace and Start is Return.
constexpr int32_t kRight = vm::VirtualKeys::Right, kLeft = vm::VirtualKeys::Left, kUp = vm::VirtualKeys::Up,
                  kDown = vm::VirtualKeys::Down, kA = vm::VirtualKeys::Space, kSelect = vm::VirtualKeys::Backspace,
                  kStart = vm::VirtualKeys::Return;

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

}  // namespace

TEST(Rules, ACopyMidLevelPlaysOnExactlyAsTheOriginal) {
    Play play(undoLevel);
    play.frames(160);
    play.tap(kDown, 20);
    // Copies the table, state, history, lines and frame counter, so both copies start from the
    // same point.
    Play copy = play;
    // The copy must compare equal and hash equal before the two Plays diverge.
    EXPECT_TRUE(copy.state == play.state);
    EXPECT_EQ(copy.state.hash(), play.state.hash());
    // Both Plays get the same taps in the same order, so any difference in lines or state comes
    // from the copy itself.
    for (Play* p : {&play, &copy}) {
        p->tap(kRight, 30);
        p->tap(kUp, 200);
    }
    EXPECT_EQ(copy.lines, play.lines);
    EXPECT_TRUE(copy.state == play.state);
    // Another walk is another state.
    copy.tap(kLeft, 30);
    EXPECT_FALSE(copy.state == play.state);
    EXPECT_NE(copy.state.hash(), play.state.hash());
}

// Searches take the hash for the state: whatever equality compares in a
// walk under way (the path it keeps, the switch a countdown belongs to)
// must change the hash too, or two states the rules tell apart are one.
TEST(Rules, EveryPartOfAWalkUnderWayChangesTheHash) {
    Play play(undoLevel);
    play.frames(160);
    play.keys({{kDown, true}});
    play.frames(4);
    // Holding Down for 4 frames leaves the player partway through a step. The reference points
    // into play.state, which the loop below only copies, so it stays valid.
    const std::vector<timeline::Clip>& walk = play.state.countdowns.clipsOf(timeline::Actor::Player, 0);
    // The clip and part that move the player.
    size_t clip = walk.size(), at = 0;
    // clip == walk.size() marks "not found yet" and ends the outer loop once a match is found; the
    // break only leaves the inner loop.
    for (size_t c = 0; c < walk.size() && clip == walk.size(); ++c)
        for (size_t i = 0; i < walk[c].parts.size(); ++i)
            if (walk[c].parts[i].kind == timeline::Part::MoveTo || walk[c].parts[i].kind == timeline::Part::MoveBy) {
                clip = c;
                at = i;
                break;
            }
    ASSERT_LT(clip, walk.size()) << "a walk under way moves the player";
    // Half a tile in x is enough to make every field below differ.
    const vm::Point nudge(0.5f, 0);
    const std::pair<const char*, void (*)(timeline::Clip&, size_t, vm::Point)> changes[] = {
        {"start", [](timeline::Clip& c, size_t i, vm::Point d) { c.parts[i].start = c.parts[i].start + d; }},
        {"previous", [](timeline::Clip& c, size_t i, vm::Point d) { c.parts[i].previous = c.parts[i].previous + d; }},
        {"delta", [](timeline::Clip& c, size_t i, vm::Point d) { c.parts[i].delta = c.parts[i].delta + d; }},
        {"tile", [](timeline::Clip& c, size_t, vm::Point d) { c.tile = c.tile + d; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        LevelState other = play.state;
        std::vector<timeline::Clip> clips = walk;
        change(clips[clip], at, nudge);
        // The nudged clips replace the player's clips in a copy, so play.state itself is never
        // changed.
        other.countdowns.replaceClips(timeline::Actor::Player, 0, clips);
        // Inequality is asserted first so the check covers only changes that equality really sees;
        // then the hash must differ too.
        ASSERT_FALSE(other == play.state);
        EXPECT_NE(other.hash(), play.state.hash());
    }
}

// A history makes the countdowns step copies of their clips (an undo
// snapshot may be taken during a call); without one they step the clips
// themselves. Both must play every committed solution identically.
TEST(Rules, AHistoryChangesNothingButWhatSelectCanUndo) {
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelTable table;
        std::string problem;
        ASSERT_TRUE(table.load(gameFolder + "/" + std::to_string(level) + ".tmx", level, 16, problem)) << problem;
        vm::InputScript script;
        ASSERT_TRUE(vm::InputScript::load(gameFolder + "/solutions/" + std::to_string(level) + ".input", script,
                                          problem))
            << problem;
        // Both states start from the same start; only kept records undo history.
        LevelState kept = rules::start(table, 1), bare = kept;
        rules::UndoHistory history;
        bool over = false;
        // The 20000-frame cap ends a solution that never reaches its end, and EXPECT_TRUE(over)
        // then fails.
        for (uint32_t f = 0; !over && f < 20000; ++f) {
            LevelEvents withHistory, without;
            for (const vm::InputScript::Event& e : script.eventsForFrame(f)) {
                rules::key(kept, table, rules::KeyEvent{e.keyCode, e.pressed}, withHistory, &history);
                rules::key(bare, table, rules::KeyEvent{e.keyCode, e.pressed}, without);
            }
            // Frame 0 takes keys but is never advanced, matching how the other replays here play a
            // script.
            if (f > 0) {
                rules::advance(kept, table, fixedstep::delta(f), withHistory, &history);
                rules::advance(bare, table, fixedstep::delta(f), without);
            }
            // State and event count are compared every frame, so the first frame where the two
            // diverge is reported.
            ASSERT_TRUE(kept == bare) << "frame " << f;
            ASSERT_EQ(withHistory.size(), without.size()) << "frame " << f;
            // Only the bare run's events decide the end; its events match the kept run's in count.
            for (const LevelEvent& e : without) over = over || e.kind == LevelEvent::LevelEnd;
        }
        EXPECT_TRUE(over);
    }
}

// A search takes the clocks' tick at any point of its loop as the same
// state: it must play nothing but sounds. Level 6's solution is played on
// from copies whose tick is put back, at moments while clocks run.
TEST(Rules, TheClocksTickPlaysOnlySounds) {
    LevelTable table;
    std::string problem;
    ASSERT_TRUE(table.load(gameFolder + "/6.tmx", 6, 16, problem)) << problem;
    vm::InputScript script;
    ASSERT_TRUE(vm::InputScript::load(gameFolder + "/solutions/6.input", script, problem)) << problem;
    // Sound events are dropped: they are the only events a rewound tick is allowed to change.
    auto play = [&](LevelState& s, uint32_t f, std::vector<LevelEvent>& kept) {
        LevelEvents events;
        for (const vm::InputScript::Event& e : script.eventsForFrame(f))
            rules::key(s, table, rules::KeyEvent{e.keyCode, e.pressed}, events);
        if (f > 0) rules::advance(s, table, fixedstep::delta(f), events);
        for (const LevelEvent& e : events)
            if (e.kind != LevelEvent::Sfx) kept.push_back(e);
    };
    LevelState s = rules::start(table, 1);
    std::vector<LevelEvent> ignored;
    int tried = 0;
    for (uint32_t f = 0; f < 1200; ++f) {
        play(s, f, ignored);
        // The sample is taken only while a timer runs and only every 37th frame, so that later
        // replays start from many different points of the clocks.
        if (s.activeTimers == 0 || f % 37 != 0) continue;
        ++tried;
        LevelState rewound = s, plain = s;
        // Only the level's Tic and Tac loops are put back; the plain copy keeps its tick as it
        // was.
        rewound.countdowns.rewindLoopsCalling(timeline::Actor::Level, 0, {rules::Tic, rules::Tac});
        std::vector<LevelEvent> fromRewound, fromPlain;
        for (uint32_t g = f + 1; g < 1200; ++g) {
            play(rewound, g, fromRewound);
            play(plain, g, fromPlain);
        }
        ASSERT_EQ(fromRewound.size(), fromPlain.size()) << "from frame " << f;
        for (size_t i = 0; i < fromPlain.size(); ++i) {
            EXPECT_EQ(fromRewound[i].kind, fromPlain[i].kind) << "from frame " << f;
            EXPECT_EQ(traceText(fromRewound[i]), traceText(fromPlain[i])) << "from frame " << f;
        }
        // Beyond the events, the objects, the lower layer and the end flag must come out the same.
        EXPECT_TRUE(rewound.objects == plain.objects && rewound.lower == plain.lower && rewound.ended == plain.ended);
    }
    // At least six samples must have hit a running timer, or the test proved nothing.
    EXPECT_GT(tried, 5);
}

TEST(Rules, ThePlayerDecidesOnlyWhenStandingAndPlaying) {
    Play play(undoLevel);
    EXPECT_FALSE(rules::isDeciding(play.state)) << "title card";
    // 160 frames pass the title card, which lasts 151 frames according to the last test.
    play.frames(160);
    EXPECT_TRUE(rules::isDeciding(play.state));
    play.keys({{kDown, true}});
    // Pressing Down starts a step at once, so holding a key alone is enough to stop deciding.
    EXPECT_FALSE(rules::isDeciding(play.state)) << "a key held, a step under way";
    play.keys({{kDown, false}});
    EXPECT_FALSE(rules::isDeciding(play.state)) << "a step under way";
    play.settle();
    EXPECT_TRUE(rules::isDeciding(play.state));
    // Start opens the pause menu, and the paused player does not decide.
    play.tap(kStart, 2);
    EXPECT_FALSE(rules::isDeciding(play.state)) << "paused";
}

TEST(RulesUndo, APushedBlockGoesBackWithThePlayer) {
    Play play(undoLevel);
    play.frames(160);
    const LevelState before = play.state;
    // The first Right only turns the player to the block; it makes no step.
    play.tap(kRight, 5);  // turns to the block
    play.keys({{kA, true}});
    play.tap(kRight, 40);
    play.keys({{kA, false}});
    play.frames(2);
    // The block that stood at (3,4) now stands at (4,4).
    ASSERT_EQ(play.state.objects[play.table.cell(4, 4)], before.objects[play.table.cell(3, 4)]);
    const size_t mark = play.lines.size();
    play.tap(kSelect, 2);
    // The walking monster goes back too ("monster 0 C R"), wherever it was.
    std::vector<std::string> undone;
    // Monster arrivals are dropped, since the walking monster's position at Select time varies.
    for (const std::string& text : play.since(mark))
        if (text.rfind("monster ", 0) != 0) undone.push_back(text);
    // The undo puts the block back at (3,4), clears (4,4) and returns the player to (2,4).
    EXPECT_EQ(undone, (std::vector<std::string>{"undo 0", "sfx sfx_cursor_back.wav", "tile Objects 3 4 " +
        std::to_string(before.objects[play.table.cell(3, 4)]), "tile Objects 4 4 0", "arrive 2 4"}));
    EXPECT_EQ(play.state.objects, before.objects);
    EXPECT_EQ(play.state.position, before.position);
    EXPECT_EQ(play.state.facing, Direction::Right) << "the turn came before the push began";
    // Nothing more to undo.
    const size_t after = play.lines.size();
    // With the history empty, Select adds no trace line at all.
    play.tap(kSelect, 2);
    EXPECT_EQ(play.lines.size(), after);
}

TEST(RulesUndo, ALeverThrownAfterAStepIsUndoneWithItsGateAndNoSound) {
    Play play(undoLevel);
    play.frames(160);
    // From (2, 4) to (6, 3), under the lever at (6, 2).
    for (int32_t key : {kUp, kRight, kRight, kRight, kRight}) {
        play.tap(key, 1);
        play.settle();
    }
    play.tap(kUp, 3);  // faces the lever
    play.tap(kA, 3);
    ASSERT_NE(play.state.objects[play.table.cell(6, 6)], 0u) << "the gate is deployed";
    const size_t mark = play.lines.size();
    play.tap(kSelect, 2);
    const std::vector<std::string> undone = play.since(mark);
    // The undo takes back both the last step, from (5,3) to (6,3), and the lever thrown after it,
    // so the player arrives at (5,3) again.
    EXPECT_EQ(undone.front(), "undo 4");
    EXPECT_TRUE(contains(undone, "tile Objects 6 6 0"));
    EXPECT_FALSE(contains(undone, "sfx sfx_deploy.wav"));
    EXPECT_EQ(play.state.objects[play.table.cell(6, 6)], 0u);
    EXPECT_NE(play.state.objects[play.table.cell(6, 2)], 0u) << "the lever is back off, not gone";
    EXPECT_EQ(undone.back(), "arrive 5 3");
}

TEST(RulesUndo, ARunningTimerResumesFromWhereItStoodAndMonstersGoBack) {
    Play play(undoLevel);
    play.frames(160);
    play.tap(kDown, 1);  // to (2, 5), over the timed switch at (2, 6)
    play.settle();
    play.tap(kA, 30);  // on: 2000 ms
    ASSERT_EQ(play.state.activeTimers, 1);
    // The level as the step begins, and when the timer runs out without undo.
    Play untouched = play;
    untouched.tap(kRight, 1);
    untouched.settle();
    int expiry = -1;
    for (int i = 0; i < 200 && expiry < 0; ++i) {
        untouched.frames(1);
        if (untouched.state.activeTimers == 0) expiry = int(untouched.frame);
    }
    ASSERT_GT(expiry, 0);
    const LevelState atStep = play.state;
    const uint32_t stepFrame = play.frame;
    play.tap(kRight, 1);
    play.settle();
    play.frames(17);
    const uint32_t undoFrame = play.frame;
    // After 0 frames, so undoFrame is the frame in which the undo happened.
    play.tap(kSelect, 0);
    EXPECT_EQ(play.state.monsters, atStep.monsters) << "monsters back where they were";
    EXPECT_EQ(play.state.position, atStep.position);
    int again = -1;
    for (int i = 0; i < 200 && again < 0; ++i) {
        play.frames(1);
        if (play.state.activeTimers == 0) again = int(play.frame);
    }
    // The frames from the undo to expiry must equal those from the step to expiry, so the timer
    // was restored to its value when the step began.
    EXPECT_EQ(again - int(undoFrame), expiry - int(stepFrame)) << "the timer had the same time left";
}

TEST(RulesUndo, SelectDuringTheTitleCardOrThePauseMenuDoesNothing) {
    Play play(undoLevel);
    play.frames(20);
    // Frame 20 is still inside the title card, so Select there must change neither the lines nor
    // the state.
    Play card = play;
    card.tap(kSelect, 1);
    play.frames(1);
    EXPECT_EQ(card.lines, play.lines);
    EXPECT_TRUE(card.state == play.state);

    play.frames(140);
    play.tap(kDown, 1);
    play.settle();
    play.tap(kStart, 2);
    ASSERT_TRUE(play.state.paused);
    Play paused = play;
    paused.tap(kSelect, 2);
    play.frames(2);
    EXPECT_EQ(paused.lines, play.lines);
    // The one entry is the step Down; Select while paused leaves it in the history.
    EXPECT_EQ(play.history.entries.size(), 1u);
    EXPECT_EQ(paused.history.entries.size(), 1u);
}

TEST(RulesUndo, AStepUnderWayEndsBeforeItIsUndone) {
    Play play(undoLevel);
    play.frames(160);
    play.keys({{kDown, true}});
    play.frames(3);
    // Select comes 3 frames into a held step: the step arrives at (2,5) first and is then undone.
    play.keys({{kSelect, true}, {kSelect, false}});
    play.frames(30);
    play.keys({{kDown, false}});
    const std::vector<std::string> texts = play.since(0);
    EXPECT_TRUE(contains(texts, "arrive 2 5"));
    EXPECT_TRUE(contains(texts, "undo 0"));
    // Down is still held, yet the player stays at spawn.
    EXPECT_EQ(play.state.position, play.table.spawn) << "back, and no further step while Down stayed held";
}

TEST(RulesUndo, FiftyUndosFromTheMiddleOfLevelFiveGiveItsStartAgain) {
    Play play(gameFolder + "/5.tmx", 5);
    // Captured before any key, as the target for the undos.
    const LevelState initial = play.state;
    std::ifstream in(gameFolder + "/solutions/5.input");
    ASSERT_TRUE(in) << "no solution for level 5";
    vm::InputScript script;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), error;
    ASSERT_TRUE(vm::InputScript::parse(text, script, error)) << error;
    // Half the frame of the solution's last key event.
    const uint32_t middle = script.events().back().frame / 2;
    for (uint32_t f = 0; f < middle; ++f) {
        std::vector<rules::KeyEvent> keys;
        for (const vm::InputScript::Event& e : script.eventsForFrame(f)) keys.push_back({e.keyCode, e.pressed});
        play.keys(keys);
        play.frames(1);
    }
    // Every key of the solution let go.
    for (const vm::InputScript::Event& e : script.events())
        if (e.frame < middle) play.keys({{e.keyCode, false}});
    play.settle();
    // More than 10 entries make the undo run a real test; 50 Selects then must use up every entry.
    ASSERT_GT(play.history.entries.size(), 10u);
    for (int i = 0; i < 50; ++i) play.tap(kSelect, 1);
    EXPECT_TRUE(play.history.entries.empty());
    EXPECT_EQ(play.state.objects, initial.objects);
    EXPECT_EQ(play.state.lower, initial.lower);
    EXPECT_EQ(play.state.position, initial.position);
    EXPECT_EQ(play.state.keyCount, initial.keyCount);
    EXPECT_EQ(play.state.activeTimers, initial.activeTimers);
    EXPECT_EQ(play.state.monsters, initial.monsters);
}

TEST(Rules, StepTimingsComeFromTheRules) {
    const rules::StepFrames frames = rules::stepFrames();
    // A step by key takes 14 frames and a chained step 15; a drag takes 30. The 151-frame title
    // card is why the tests run 160 frames before playing.
    EXPECT_EQ(frames.walkByKey, 14);
    EXPECT_EQ(frames.walkChained, 15);
    EXPECT_EQ(frames.dragByKey, 30);
    EXPECT_EQ(frames.titleCard, 151);
}
