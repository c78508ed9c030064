// The way through the game's screens, played by the real game: the order of
// screens and songs, and what happens when a screen's content cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Palette.h"
#include "tests/screens/ExpectedPicture.h"
#include "tests/screens/GameProcess.h"
#include "tests/support/PoolTest.h"

using namespace murk::test;

namespace {

std::string readFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (!file) return bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

struct ScreenFlow : vm::test::PoolTest {};

}  // namespace

TEST_F(ScreenFlow, MenusReplayFromLaunchToLevelOne) {
    const std::string script = readFile(sourceFolder() + "/tests/screens/replays/menus-to-level1.input");
    ASSERT_FALSE(script.empty());
    GameProcess game;
    ASSERT_EQ(game.run(1240, script), 0) << game.output();
    EXPECT_EQ(game.screensAndMusic(), (std::vector<std::string>{
                                          "0 screen Splash",
                                          "325 music song_title.wav",
                                          "325 screen Title",
                                          "361 screen Credits",
                                          "401 screen Title",  // the title song plays on
                                          "431 music stop",
                                          "431 screen Intro",
                                          "1227 screen Cave 1",  // 13.25 s of story
                                      }));
}

TEST_F(ScreenFlow, ScreenWhoseContentCannotBeUsedIsNotShown) {
    struct Case {
        const char* damaged;           // a file replaced by garbage
        std::string script;
        uint32_t frames;
        std::vector<std::string> screens;  // "screen" and "music" lines
        std::vector<std::string> after;    // every trace line after the failure
    };
    const std::vector<Case> cases = {
        // The title fails as the splash ends: the splash stays.
        {"whitefont.fnt", "", 340, {"0 screen Splash"}, {}},
        {"bg_menu.png", "", 340, {"0 screen Splash"}, {}},
        {"chars.plist", "", 340, {"0 screen Splash"}, {}},
        // The story fails: the title stays and still answers the keys.
        {"miniwhitefont.fnt", "340 press Return\n350 press Space\n360 press Escape\n370 press Up\n", 380,
         {"0 screen Splash", "325 music song_title.wav", "325 screen Title", "351 music stop"},
         {"361 sfx sfx_cursor_back.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damaged);
        GameProcess game;
        vm::test::ScratchFolder data;
        data.write(c.damaged, "not what it should be\n");
        ASSERT_EQ(game.runWithScreenshot(c.frames, c.script, "--data-dir '" + data.path() + "'"), 0)
            << game.output();
        const std::string message = std::string("missing or damaged: ") + c.damaged;
        const size_t first = game.output().find(message);
        EXPECT_NE(first, std::string::npos) << game.output();
        EXPECT_EQ(game.output().find(message, first + 1), std::string::npos) << "said once\n" << game.output();
        EXPECT_EQ(game.screensAndMusic(), c.screens);
        EXPECT_EQ(game.traceFrom(352), c.after);
        EXPECT_EQ(game.frame().width, 320) << "frames go on being drawn";
    }
}

TEST_F(ScreenFlow, FirstScreenThatCannotBeBuiltEndsTheGameWithTheReason) {
    GameProcess game;
    vm::test::ScratchFolder data;
    data.write("logos.plist", "<plist><dict><key>frames</key>");
    EXPECT_EQ(game.run(30, "", "--data-dir '" + data.path() + "'"), 1);
    EXPECT_NE(game.output().find("missing or damaged: logos.plist"), std::string::npos) << game.output();
    EXPECT_TRUE(game.trace().empty());
}
