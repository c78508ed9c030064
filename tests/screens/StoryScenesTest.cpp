// The two story scenes, run inside the test program so their nodes can be
// watched frame by frame: when each line lights up or fades, when the
// closing text shows, and which screen follows when.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/Array.h"
#include "engine/render/Node.h"
#include "engine/render/RGBAProtocol.h"
#include "game/BaseLayer.h"
#include "game/Palette.h"
#include "game/Sound.h"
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
    EXPECT_EQ(watch.changes, expected) << "the hint stays P1, the background P0";
    EXPECT_EQ(traceLines(), (std::vector<std::string>{std::to_string(frameAfter(0, 13.25)) + " screen Cave 1"}));
}
