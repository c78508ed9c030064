// The two story scenes, run inside the test program so their nodes can be
// watched frame by frame: when each line lights up or fades, when the
// closing text shows, and which screen follows when.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/Array.h"
#include "engine/render/Node.h"
#include "engine/render/RGBAProtocol.h"
#include "game/BaseLayer.h"
#include "game/Palette.h"
#include "game/screens/GameEnd.h"
#include "game/screens/Intro.h"
#include "tests/screens/GameProcess.h"
#include "tests/screens/ScreenRun.h"

using namespace murk::test;

namespace {

constexpr int Return = 13;

std::string shadeName(vm::Color3B c) {
    const vm::Color3B shades[] = {palette::darkest, palette::dark, palette::light, palette::lightest};
    for (int i = 0; i < 4; ++i)
        if (c == shades[i]) return "P" + std::to_string(i);
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", c.r, c.g, c.b);
    return text;
}

// Records every change of the watched nodes' visibility and shade as
// "FRAME NAME STATE", FRAME being the frame that first draws it.
class NodeWatch {
public:
    NodeWatch(BaseLayer* screen, std::vector<std::string> names) : screen_(screen), names_(std::move(names)) {
        screen_->retain();  // kept to look at after the screen has gone
        for (size_t i = 0; i < names_.size(); ++i) last_.push_back(stateOf(i));
    }
    ~NodeWatch() { screen_->release(); }
    void look(uint32_t frame) {
        for (size_t i = 0; i < names_.size(); ++i) {
            std::string state = stateOf(i);
            if (state == last_[i]) continue;
            changes.push_back(std::to_string(frame) + " " + names_[i] + " " + state);
            last_[i] = state;
        }
    }
    std::vector<std::string> changes;

private:
    std::string stateOf(size_t child) const {
        auto* node = static_cast<vm::Node*>(screen_->getChildren()->at(static_cast<uint32_t>(child)));
        auto* rgba = dynamic_cast<vm::RGBAProtocol*>(node);
        return std::string(node->isVisible() ? "shown " : "hidden ") + (rgba ? shadeName(rgba->getColor()) : "");
    }
    BaseLayer* screen_;
    std::vector<std::string> names_;
    std::vector<std::string> last_;
};

// The frame that first draws what an action of the first screen does at
// this time.
uint32_t drawnAt(double seconds) { return frameAfter(0, seconds) + 1; }

std::string change(double seconds, const std::string& node, const std::string& state) {
    return std::to_string(drawnAt(seconds)) + " " + node + " " + state;
}

// The changes that differ between seen and expected: each expected change
// must be seen once, in a frame at most one away (a run of short delays
// can add up to a hair over their sum, in the actions' float time), and
// nothing else may be seen. Empty when they agree.
std::vector<std::string> mismatches(std::vector<std::string> seen, const std::vector<std::string>& expected) {
    std::vector<std::string> wrong;
    for (const std::string& want : expected) {
        const long frame = std::stol(want);
        const std::string what = want.substr(want.find(' '));
        auto found = std::find_if(seen.begin(), seen.end(), [&](const std::string& s) {
            return s.substr(s.find(' ')) == what && std::labs(std::stol(s) - frame) <= 1;
        });
        if (found == seen.end())
            wrong.push_back("missing: " + want);
        else
            seen.erase(found);
    }
    for (const std::string& extra : seen) wrong.push_back("unexpected: " + extra);
    return wrong;
}

struct StoryScenes : ScreenRun {
    // Runs frames up to and including `last`, watching after each.
    void runTo(uint32_t last, NodeWatch& watch) {
        while (drawn() < last) {
            frame();
            watch.look(drawn());
        }
    }
};

}  // namespace

TEST_F(StoryScenes, IntroLinesLightUpInTurnGoDarkTogetherThenLevelOneStarts) {
    Intro* intro = Intro::create();
    start(intro);
    NodeWatch watch(intro, {"background", "hint", "line1", "line2", "line3", "line4"});
    runTo(drawnAt(13.25) + 1, watch);

    std::vector<std::string> expected;
    const double starts[] = {1, 3, 5, 7};
    for (int k = 0; k < 4; ++k) {
        const std::string line = "line" + std::to_string(k + 1);
        expected.push_back(change(starts[k], line, "shown P1"));
        expected.push_back(change(starts[k] + 0.25, line, "shown P2"));
        expected.push_back(change(starts[k] + 0.5, line, "shown P3"));
    }
    for (double t : {12.5, 12.75, 13.0}) {
        const char* shade = t == 12.5 ? "shown P2" : t == 12.75 ? "shown P1" : "shown P0";
        for (int k = 1; k <= 4; ++k) expected.push_back(change(t, "line" + std::to_string(k), shade));
    }
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return std::stoul(a) < std::stoul(b);
    });
    EXPECT_EQ(mismatches(watch.changes, expected), std::vector<std::string>())
        << "the hint stays P1, the background P0";
    EXPECT_EQ(traceLines(), (std::vector<std::string>{std::to_string(frameAfter(0, 13.25)) + " screen Cave 1"}));
}

TEST_F(StoryScenes, IntroStartsLevelOneWhenStartIsReleasedNotWhilePressed) {
    start(Intro::create());
    frames(100);
    for (int i = 0; i < 3; ++i) {
        key(Return, true);
        frames(10);
    }
    EXPECT_TRUE(traceLines().empty()) << "pressing and holding Start does nothing";
    key(Return, false);
    EXPECT_EQ(traceLines(), (std::vector<std::string>{"130 screen Cave 1"}));
}

namespace {

const std::vector<std::string> gameEndNodes = {"background", "hint", "line1", "line2", "line3", "line4", "closing"};

// The daylight, the hint and the four lines, as far as frame `until` draws.
std::vector<std::string> gameEndStory(uint32_t until) {
    std::vector<std::string> expected = {change(0.25, "background", "shown P1"),
                                         change(0.5, "background", "shown P2"),
                                         change(0.75, "background", "shown P3"), change(0.75, "hint", "shown P2")};
    const double starts[] = {2, 4, 6, 8};
    for (int k = 0; k < 4; ++k) {
        const std::string line = "line" + std::to_string(k + 1);
        for (auto [t, state] : {std::pair{starts[k], "shown P2"}, {starts[k] + 0.25, "shown P1"},
                                {starts[k] + 0.5, "shown P0"}})
            if (drawnAt(t) <= until) expected.push_back(change(t, line, state));
    }
    for (auto [t, state] : {std::pair{11.5, "shown P1"}, {11.75, "shown P2"}, {12.0, "shown P3"}})
        for (int k = 1; k <= 4 && drawnAt(t) <= until; ++k)
            expected.push_back(change(t, "line" + std::to_string(k), state));
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return std::stoul(a) < std::stoul(b); });
    return expected;
}

// The closing text after a skip at `skip` seconds, drawn from `first` on.
void addClosing(std::vector<std::string>& expected, uint32_t first) {
    const std::pair<double, const char*> steps[] = {{0, "shown P2"},   {0.25, "shown P1"}, {0.5, "shown P0"},
                                                    {7.5, "shown P1"}, {7.75, "shown P2"}, {8.0, "shown P3"}};
    for (auto [t, state] : steps)
        expected.push_back(std::to_string(first + static_cast<uint32_t>(t * 60 + 0.5)) + " closing " + state);
}

}  // namespace

TEST_F(StoryScenes, GameEndPlaysToItsEndThenTheSplashWithTheSongPlayingOn) {
    GameEnd* end = GameEnd::create();
    start(end);
    NodeWatch watch(end, gameEndNodes);
    const uint32_t splash = frameAfter(0, 12.25 + 8.5);
    runTo(splash + 1, watch);

    std::vector<std::string> expected = gameEndStory(splash);
    // The fourth line's end counts as Start: lines and hint go, the closing
    // text comes 0.25 s later.
    for (const std::string node : {"hint", "line1", "line2", "line3", "line4"})
        expected.push_back(std::to_string(drawnAt(12.25)) + " " + node +
                           (node == "hint" ? " hidden P2" : " hidden P3"));
    addClosing(expected, drawnAt(12.5));
    EXPECT_EQ(mismatches(watch.changes, expected), std::vector<std::string>());
    EXPECT_EQ(traceLines(), (std::vector<std::string>{"0 music song_gameend.wav",
                                                      std::to_string(splash) + " screen Splash"}))
        << "the ending song is never stopped: it goes on into the splash screen";
}

TEST_F(StoryScenes, GameEndSkipsOnceOnStartsReleaseToTheClosingText) {
    const uint32_t skip = 240;  // 4 s: the first line shown, the second about to come
    GameEnd* end = GameEnd::create();
    start(end);
    NodeWatch watch(end, gameEndNodes);
    runTo(200, watch);
    for (int i = 0; i < 3; ++i) {
        key(Return, true);  // held: repeated presses do nothing
        runTo(drawn() + 10, watch);
    }
    // Released, and released again twice: only the first counts.
    for (uint32_t release : {skip, skip + 60, skip + 400}) {
        runTo(release, watch);
        key(Return, false);
    }
    const uint32_t splash = skip + 510;
    runTo(splash + 1, watch);

    // The lines on show and the hint go at once; the closing text shows
    // 0.25 s later and the splash screen follows 8.5 s after the skip.
    std::vector<std::string> expected = gameEndStory(skip);
    expected.push_back(std::to_string(skip + 1) + " hint hidden P2");
    expected.push_back(std::to_string(skip + 1) + " line1 hidden P0");
    addClosing(expected, skip + 1 + 15);
    EXPECT_EQ(mismatches(watch.changes, expected), std::vector<std::string>());
    EXPECT_EQ(traceLines(), (std::vector<std::string>{"0 music song_gameend.wav",
                                                      std::to_string(splash) + " screen Splash"}));
}
