// Every screen of the game as the player sees it, at window zooms 1, 2 and
// 3: only the four shades of the palette, every label inside the rock border (or the screen) with a pixel to spare,
// and no label touching a menu arrow. Read back from the game's screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "game/Palette.h"
#include "tests/screens/ExpectedPicture.h"
#include "tests/screens/GameProcess.h"
#include "tests/support/PoolTest.h"

using namespace murk::test;

namespace {

bool same(const uint8_t* rgba, vm::Color3B c) { return rgba[0] == c.r && rgba[1] == c.g && rgba[2] == c.b; }

bool inPalette(const uint8_t* rgba) {
    return same(rgba, palette::darkest) || same(rgba, palette::dark) || same(rgba, palette::light) ||
           same(rgba, palette::lightest);
}

enum class Backdrop { Menu, Title, Dark, Bright, Level, None };
enum Arrows { NoArrows = 0, UpArrow = 1, DownArrow = 2 };

struct Screen {
    const char* name;
    const char* maxLevel;  // stored before the run; empty: none
    const char* arguments;
    std::string script;
    uint32_t frames;  // 0: the ending, found by a first run
    Backdrop backdrop;
    int arrows;
    vm::Point arrowsAt;  // x of both arrows, with the up arrow's foot and the down arrow's head
};

const vm::Point menuArrows(80, 0), selectorArrows(91, 0);

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {
        {"Splash", "", "", "", 60, Backdrop::None, NoArrows, {}},
        {"TitlePrompt", "", "", "", 330, Backdrop::Title, NoArrows, {}},
        {"TitleStartGame", "", "", "340 press Return\n", 345, Backdrop::Title, DownArrow, menuArrows},
        {"TitleCredits", "", "", "340 press Return\n350 press Down\n", 355, Backdrop::Title, UpArrow, menuArrows},
        {"SelectorAt12", "12", "", "340 press Return\n350 press Space\n", 355, Backdrop::Title, UpArrow,
         selectorArrows},
        {"SelectorAt5", "12", "", "340 press Return\n350 press Space\n360 press Up\n362 press Up\n364 press Up\n"
                                  "366 press Up\n368 press Up\n370 press Up\n372 press Up\n",
         380, Backdrop::Title, UpArrow | DownArrow, selectorArrows},
        {"SelectorAt1", "2", "", "340 press Return\n350 press Space\n360 press Up\n", 365, Backdrop::Title,
         DownArrow, selectorArrows},
        {"Credits", "", "", "340 press Return\n350 press Down\n360 press Space\n", 365, Backdrop::Menu, NoArrows, {}},
        // Every line of the opening story lit, and the skip hint.
        {"Intro", "", "", "340 press Return\n350 press Space\n", 361 + 520, Backdrop::Dark, NoArrows, {}},
        {"LevelCard", "", "--level 3", "", 60, Backdrop::Dark, NoArrows, {}},
        {"Level", "", "--level 3", "", 200, Backdrop::Level, NoArrows, {}},
        {"PauseResume", "", "--level 3", "200 press Return\n", 210, Backdrop::Dark, DownArrow, menuArrows},
        {"PauseRestart", "", "--level 3", "200 press Return\n204 press Down\n", 210, Backdrop::Dark,
         UpArrow | DownArrow, menuArrows},
        {"PauseExit", "", "--level 3", "200 press Return\n204 press Down\n206 press Down\n", 210, Backdrop::Dark,
         UpArrow, menuArrows},
        // The ending's four lines lit, then its closing text after a skip.
        {"Ending", "", "--level 12", "", 0, Backdrop::Bright, NoArrows, {}},
        {"EndingClosing", "", "--level 12", "", 0, Backdrop::Bright, NoArrows, {}},
    };
    return all;
}

// The level 12 solution and the frame the ending shows at.
const std::string& endingScript() {
    static const std::string script = [] {
        std::string bytes;
        vm::os::readAll(contentFolder() + "/solutions/12.input", bytes);
        return bytes;
    }();
    return script;
}

uint32_t endingShown() {
    static uint32_t shown = [] {
        GameProcess game;
        game.run(2000, endingScript(), "--level 12");
        for (const std::string& line : game.trace())
            if (line.find(" screen GameEnd") != std::string::npos) return static_cast<uint32_t>(std::atoi(line.c_str()));
        return 0u;
    }();
    return shown;
}

struct Shot {
    Screen screen;
    int zoom;
};

// Named in test listings, not dumped as bytes.
void PrintTo(const Shot& shot, std::ostream* out) { *out << shot.screen.name << " at zoom " << shot.zoom; }

std::string shotName(const ::testing::TestParamInfo<Shot>& info) {
    return std::string(info.param.screen.name) + "AtZoom" + std::to_string(info.param.zoom);
}

std::vector<Shot> everyShot() {
    std::vector<Shot> shots;
    for (const Screen& screen : screens())
        for (int zoom : {1, 2, 3}) shots.push_back({screen, zoom});
    return shots;
}

struct EveryScreen : vm::test::PoolTest, ::testing::WithParamInterface<Shot> {};

}  // namespace

TEST_P(EveryScreen, FourShadesSharpLabelsInsideTheFrameAndClearOfTheArrows) {
    Screen screen = GetParam().screen;
    const int zoom = GetParam().zoom;
    if (screen.frames == 0) {
        const uint32_t shown = endingShown();
        ASSERT_GT(shown, 0u) << "the level 12 solution reaches the ending";
        screen.script = endingScript();
        if (std::string(screen.name) == "Ending") {
            screen.frames = frameAfter(shown, 8.75);
        } else {
            screen.script += std::to_string(shown + 30) + " press Return\n";
            screen.frames = frameAfter(shown + 30, 1.5);
        }
    }
    GameProcess game;
    if (*screen.maxLevel) game.storeMaxLevel(screen.maxLevel);
    ASSERT_EQ(game.runWithScreenshot(screen.frames, screen.script,
                                     std::string(screen.arguments) + " --zoom " + std::to_string(zoom)),
              0)
        << game.output();
    const vm::FrameCapture& shot = game.frame();
    ASSERT_EQ(shot.width, 160 * zoom);
    ASSERT_EQ(shot.height, 144 * zoom);

    long offPalette = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (!inPalette(shot.pixelAt(x, y))) ++offPalette;
    EXPECT_EQ(offPalette, 0) << "pixels off the four shades (a smoothed picture has them)";

    // What the screen shows besides its labels.
    ExpectedPicture backdrop(zoom), arrows(zoom);
    arrows.fill(palette::darkest);
    switch (screen.backdrop) {
        case Backdrop::Title:
            ASSERT_TRUE(backdrop.image("bg_menu.png"));
            ASSERT_TRUE(backdrop.frame("logos.plist", "game_logo.png", vm::Point(80, 103)));
            break;
        case Backdrop::Menu: ASSERT_TRUE(backdrop.image("bg_menu.png")); break;
        case Backdrop::Dark: backdrop.fill(palette::darkest); break;
        case Backdrop::Bright: backdrop.fill(palette::lightest); break;
        case Backdrop::Level:
        case Backdrop::None: return;  // pictures, not labels
    }
    if (screen.arrows & UpArrow) {
        ASSERT_TRUE(arrows.frame("chars.plist", "arrowup.png", vm::Point(screen.arrowsAt.x, 34), vm::Point(0.5f, 0)));
    }
    if (screen.arrows & DownArrow) {
        ASSERT_TRUE(
            arrows.frame("chars.plist", "arrowdown.png", vm::Point(screen.arrowsAt.x, 26), vm::Point(0.5f, 1)));
    }
    const int width = shot.width, height = shot.height;
    auto isArrow = [&](int x, int y) { return !same(arrows.pixels().pixelAt(x, y), palette::darkest); };
    auto isLabel = [&](int x, int y) { return !isArrow(x, y) && !backdrop.sameAt(shot, x, y); };

    // The rock border of the menu background is 6 pixels wide at the sides,
    // 5 at the top and 4 at the bottom; other screens end at their edges.
    // Labels keep one logical pixel (zoom window pixels) away from either,
    // and from the arrows.
    const bool bordered = screen.backdrop == Backdrop::Title || screen.backdrop == Backdrop::Menu;
    const PixelBox logical = bordered ? PixelBox{6 + 1, 5 + 1, 154 - 1, 140 - 1} : PixelBox{1, 1, 159, 143};
    const PixelBox inside{logical.left * zoom, logical.top * zoom, logical.right * zoom, logical.bottom * zoom};
    long outside = 0, touching = 0, labelled = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!isLabel(x, y)) continue;
            ++labelled;
            if (x < inside.left || x >= inside.right || y < inside.top || y >= inside.bottom) {
                if (outside++ < 3) ADD_FAILURE() << "label pixel at (" << x << ", " << y << ") outside " << inside;
            }
            bool near = false;
            for (int ay = std::max(0, y - zoom); ay <= std::min(height - 1, y + zoom); ++ay)
                for (int ax = std::max(0, x - zoom); ax <= std::min(width - 1, x + zoom); ++ax)
                    near = near || isArrow(ax, ay);
            if (near && touching++ < 3) ADD_FAILURE() << "label pixel at (" << x << ", " << y << ") touches an arrow";
        }
    // Nor do labels touch the lit pixels of the background's rock and
    // crystals (or the logo): a sparkle behind a letter changes the letter.
    long onDecoration = 0;
    if (bordered) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!isLabel(x, y)) continue;
                bool near = false;
                for (int ay = std::max(0, y - zoom); ay <= std::min(height - 1, y + zoom); ++ay)
                    for (int ax = std::max(0, x - zoom); ax <= std::min(width - 1, x + zoom); ++ax)
                        near = near || (!same(backdrop.pixels().pixelAt(ax, ay), palette::darkest) &&
                                        !isLabel(ax, ay) && !isArrow(ax, ay));
                if (near && onDecoration++ < 3)
                    ADD_FAILURE() << "label pixel at (" << x << ", " << y << ") touches the background's art";
            }
    }
    EXPECT_EQ(onDecoration, 0);
    EXPECT_GT(labelled, 0) << "the screen shows a label";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(touching, 0);
    long arrowMissing = 0;  // an arrow shown whole, nothing drawn over it
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isArrow(x, y) && !arrows.sameAt(shot, x, y)) ++arrowMissing;
    EXPECT_EQ(arrowMissing, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen, ::testing::ValuesIn(everyShot()), shotName);
