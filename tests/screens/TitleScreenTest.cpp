// The title screen through the real game: its buttons table played with keys
// from an input script and read from the trace (sounds and screens), its
// layout read back from the window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/Palette.h"
#include "tests/screens/ExpectedPicture.h"
#include "tests/screens/GameProcess.h"
#include "tests/support/PoolTest.h"

using namespace murk::test;

namespace {

const std::string selectSfx = "sfx sfx_cursor_select.wav";
const std::string moveSfx = "sfx sfx_cursor_move.wav";
const std::string backSfx = "sfx sfx_cursor_back.wav";

// Keys tapped (down, and up one frame later) every 10 frames once the title
// shows; the title acts on the release, traced one frame after the press.
struct Taps {
    std::string script;
    std::vector<uint32_t> releases;  // trace frame of each release

    explicit Taps(const std::vector<std::string>& keys) {
        uint32_t frame = titleShown + 15;
        for (const std::string& key : keys) {
            script += std::to_string(frame) + " press " + key + "\n";
            releases.push_back(frame + 1);
            frame += 10;
        }
    }
    uint32_t lastFrame() const { return releases.empty() ? titleShown + 20 : releases.back() + 5; }
};

// "FRAME EVENT" lines for what the k-th key's release did.
struct Expected {
    const Taps& taps;
    std::vector<std::string> lines;
    Expected& at(size_t key, const std::string& event) {
        lines.push_back(std::to_string(taps.releases.at(key)) + " " + event);
        return *this;
    }
};

struct Row {
    const char* name;
    std::optional<std::string> maxLevel;  // stored text; none = absent
    std::vector<std::string> keys;
    // Fills in what the keys must cause, in order.
    void (*expect)(Expected&);
};

void startsStoryAtOnce(Expected& e) {
    e.at(0, selectSfx).at(1, selectSfx).at(1, selectSfx).at(1, "music stop").at(1, "screen Intro");
}

}  // namespace

TEST(TitleScreen, ButtonsTable) {
    const std::vector<Row> rows = {
        {"MaxLevel absent: Start selects, A on Start game selects twice and starts the story", std::nullopt,
         {"Return", "Space"}, startsStoryAtOnce},
        {"MaxLevel 0 counts as 1", std::string("0"), {"Return", "Space"}, startsStoryAtOnce},
        {"a negative MaxLevel counts as 1", std::string("-4"), {"Return", "X"}, startsStoryAtOnce},
        {"a MaxLevel that is no number counts as 1", std::string("lots"), {"Return", "L"}, startsStoryAtOnce},
        {"MaxLevel 20: the selector starts on 12; Select acts as A", std::string("20"),
         {"Return", "Backspace", "Backspace"},
         [](Expected& e) {
             e.at(0, selectSfx).at(1, selectSfx).at(2, selectSfx).at(2, "music stop").at(2, "screen Cave 12");
         }},
        {"MaxLevel 20 offers 1 to 12 and the edges are silent", std::string("20"),
         {"Return", "Space", "Down", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "W",
          "Space"},
         [](Expected& e) {
             e.at(0, selectSfx).at(1, selectSfx);
             for (size_t k = 3; k <= 13; ++k) e.at(k, moveSfx);  // 12 down to 1; then nothing below 1
             e.at(16, selectSfx).at(16, "music stop").at(16, "screen Intro");
         }},
        {"menu edges are silent; left and right do nothing", std::string("5"),
         {"Up", "Left", "Return", "Up", "Left", "Right", "Down", "Down", "S", "Right", "Up", "Up"},
         [](Expected& e) { e.at(2, selectSfx).at(6, moveSfx).at(10, moveSfx); }},
        {"B steps back one state and keeps the chosen level", std::string("5"),
         {"Escape", "Return", "Space", "Up", "Escape", "Escape", "K", "Return", "Down", "Z", "Return", "Space",
          "Space"},
         [](Expected& e) {
             // Level 4 chosen, then back to the prompt; B there is silent.
             e.at(1, selectSfx).at(2, selectSfx).at(3, moveSfx).at(4, backSfx).at(5, backSfx);
             // "Credits", back to the prompt.
             e.at(7, selectSfx).at(8, moveSfx).at(9, backSfx);
             e.at(10, selectSfx).at(11, selectSfx).at(12, selectSfx).at(12, "music stop").at(12, "screen Cave 4");
         }},
        {"level 3 stops the title song before the level", std::string("3"), {"Return", "Space", "Return"},
         [](Expected& e) {
             e.at(0, selectSfx).at(1, selectSfx).at(2, selectSfx).at(2, "music stop").at(2, "screen Cave 3");
         }},
        {"Credits is the second menu entry", std::nullopt, {"Return", "Down", "Space"},
         [](Expected& e) { e.at(0, selectSfx).at(1, moveSfx).at(2, selectSfx).at(2, "screen Credits"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Taps taps(row.keys);
        Expected expected{taps, {}};
        row.expect(expected);
        GameProcess game;
        if (row.maxLevel) game.storeMaxLevel(*row.maxLevel);
        ASSERT_EQ(game.run(taps.lastFrame(), taps.script), 0) << game.output();
        EXPECT_EQ(game.traceFrom(titleShown + 1), expected.lines);
    }
}

TEST(TitleScreen, HeldKeysActOnlyWhenReleased) {
    // Held keys repeat their presses; only the release counts.
    const uint32_t t = titleShown;
    std::string script;
    for (uint32_t frame = t + 10; frame < t + 40; frame += 5) script += std::to_string(frame) + " down Return\n";
    script += std::to_string(t + 40) + " up Return\n";
    for (uint32_t frame = t + 50; frame < t + 90; frame += 5) script += std::to_string(frame) + " down Space\n";
    script += std::to_string(t + 90) + " up Space\n";
    GameProcess game;
    ASSERT_EQ(game.run(t + 95, script), 0) << game.output();
    const auto at = [](uint32_t frame, const std::string& event) { return std::to_string(frame) + " " + event; };
    EXPECT_EQ(game.traceFrom(t + 1), (std::vector<std::string>{at(t + 40, selectSfx), at(t + 90, selectSfx),
                                                               at(t + 90, selectSfx), at(t + 90, "music stop"),
                                                               at(t + 90, "screen Intro")}));

    // A held on the prompt and let go in the menu that Start opened meanwhile:
    // the menu did not see it pressed, so it does not start the game.
    GameProcess menu;
    ASSERT_EQ(menu.run(t + 40, std::to_string(t + 10) + " down Space\n" + std::to_string(t + 20) + " press Return\n" +
                                   std::to_string(t + 30) + " up Space\n"),
              0)
        << menu.output();
    EXPECT_EQ(menu.traceFrom(t + 1), (std::vector<std::string>{at(t + 21, selectSfx)}));
}

namespace {

// The row of the menu labels: whitefont lines centred on y = 30, from
// "Start game" (raised two points over the down arrow) to "Credits"
// (lowered one under the up arrow).
const PixelBox labelRow = pixelsOfPoints(0, 24, 160, 13);

// The menu background and the logo, drawn sharp; the arrows are added per case.
ExpectedPicture titleBackground() {
    ExpectedPicture picture;
    EXPECT_TRUE(picture.image("bg_menu.png"));
    EXPECT_TRUE(picture.frame("logos.plist", "game_logo.png", vm::Point(80, 103)));
    return picture;
}

// Pixels of the label row that differ from the picture but are not tinted.
long untintedLabelPixels(const ExpectedPicture& picture, const vm::FrameCapture& shot, vm::Color3B tint) {
    long count = 0;
    for (int y = labelRow.top; y < labelRow.bottom; ++y)
        for (int x = labelRow.left; x < labelRow.right; ++x)
            if (!picture.sameAt(shot, x, y) && !sameColour(shot.pixelAt(x, y), tint)) ++count;
    return count;
}

int centreOf(const PixelBox& box) { return (box.left + box.right) / 2; }

struct TitleLayout : vm::test::PoolTest {};

}  // namespace

TEST_F(TitleLayout, PromptBlinksUnderTheLogo) {
    struct Shot {
        double seconds;  // after the title shows
        bool promptShown;
    };
    // Shown 3 s, hidden 0.3 s, again and again.
    for (const Shot& shot : {Shot{0.05, true}, Shot{3.15, false}, Shot{3.45, true}, Shot{6.45, false}}) {
        SCOPED_TRACE(std::to_string(shot.seconds) + " s");
        GameProcess game;
        ASSERT_EQ(game.runWithScreenshot(frameAfter(titleShown, shot.seconds) + 1), 0) << game.output();
        const ExpectedPicture picture = titleBackground();
        EXPECT_EQ(picture.differences(game.frame(), labelRow), 0) << "background, logo, nothing else";
        const PixelBox prompt = picture.changedWithin(game.frame(), labelRow);
        EXPECT_EQ(!prompt.empty(), shot.promptShown) << prompt;
        if (!shot.promptShown) continue;
        EXPECT_NEAR(centreOf(prompt), 160, 2) << prompt;
        EXPECT_EQ(untintedLabelPixels(picture, game.frame(), palette::lightest), 0);
    }
}

TEST_F(TitleLayout, ArrowsShowOnlyWhereTheyLead) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::optional<vm::Point> up, down;
        bool selector;  // "Level" and the number, else one centred menu entry
    };
    const std::vector<Case> cases = {
        {"menu on Start game", {"Return"}, std::nullopt, vm::Point(80, 26), false},
        {"menu on Credits", {"Return", "Down"}, vm::Point(80, 34), std::nullopt, false},
        {"selector on 5 of 5", {"Return", "Space"}, vm::Point(91, 34), std::nullopt, true},
        {"selector on 4 of 5", {"Return", "Space", "Up"}, vm::Point(91, 34), vm::Point(91, 26), true},
        {"selector on 1 of 5", {"Return", "Space", "Up", "Up", "Up", "Up", "Up"}, std::nullopt, vm::Point(91, 26),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Taps taps(c.keys);
        GameProcess game;
        game.storeMaxLevel("5");
        ASSERT_EQ(game.runWithScreenshot(taps.lastFrame(), taps.script), 0) << game.output();
        ExpectedPicture picture = titleBackground();
        if (c.up) picture.frame("chars.plist", "arrowup.png", *c.up, vm::Point(0.5f, 0));
        if (c.down) picture.frame("chars.plist", "arrowdown.png", *c.down, vm::Point(0.5f, 1));
        EXPECT_EQ(picture.differences(game.frame(), labelRow), 0) << "background, logo and arrows";
        EXPECT_EQ(untintedLabelPixels(picture, game.frame(), palette::light), 0);
        const PixelBox labels = picture.changedWithin(game.frame(), labelRow);
        ASSERT_FALSE(labels.empty());
        if (!c.selector) {
            EXPECT_NEAR(centreOf(labels), 160, 2) << labels;
            continue;
        }
        // "Level" ends at x = 78, the number begins at x = 82.
        const PixelBox caption = picture.changedWithin(game.frame(), {0, labelRow.top, 160, labelRow.bottom});
        const PixelBox number = picture.changedWithin(game.frame(), {160, labelRow.top, 320, labelRow.bottom});
        EXPECT_TRUE(picture.changedWithin(game.frame(), {156, labelRow.top, 164, labelRow.bottom}).empty());
        EXPECT_GE(caption.right, 150) << caption;
        EXPECT_LE(number.left, 170) << number;
        EXPECT_GT(number.right - number.left, 20) << "three digits: " << number;
    }
}
