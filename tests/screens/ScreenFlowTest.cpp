// The way through the game's screens, played by the real game: the order of
// screens and songs, and what happens when a screen's content cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/FileUtils.h"
#include "engine/platform/MessageBox.h"
#include "game/Palette.h"
#include "game/screens/SplashScreen.h"
#include "game/screens/TitleScreen.h"
#include "tests/screens/ExpectedPicture.h"
#include "tests/screens/GameProcess.h"
#include "tests/screens/ScreenRun.h"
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

constexpr int Return = 13, Space = 32, Escape = 27;

}  // namespace

TEST_F(ScreenFlow, WholeFlowFromLaunchThroughTheMenusIntoLevelOneAndBackOut) {
    const std::string script = readFile(sourceFolder() + "/tests/screens/replays/whole-flow.input");
    ASSERT_FALSE(script.empty());
    GameProcess game;
    ASSERT_EQ(game.run(1450, script), 0) << game.output();
    EXPECT_EQ(game.screensAndMusic(), (std::vector<std::string>{
                                          "0 screen Splash",
                                          "325 music song_title.wav",
                                          "325 screen Title",
                                          "361 screen Credits",
                                          "401 screen Title",  // the title song plays on
                                          "431 music stop",
                                          "431 screen Intro",
                                          "1227 screen Cave 1",  // 13.25 s of story
                                          "1378 music song_level1.wav",  // after the title card
                                          "1431 music stop",  // "Exit" in the pause menu
                                          "1431 music song_title.wav",
                                          "1431 screen Title",
                                      }));
    EXPECT_TRUE(game.traced("1401 pause")) << game.output();
}

TEST_F(ScreenFlow, KeyHeldAcrossTheSplashIsLetGoOnTheTitleScreenWithoutEffect) {
    // Return held from the splash into the title screen: its release is not
    // a choice there; the next press and release is.
    GameProcess game;
    ASSERT_EQ(game.run(360, "100 down Return\n340 up Return\n350 press Return\n"), 0) << game.output();
    EXPECT_EQ(game.traceFrom(titleShown + 1), (std::vector<std::string>{"351 sfx sfx_cursor_select.wav"}));
}

// The game checks its content before the first screen, so a file that
// goes bad later (deleted or rewritten while the game runs) is played here,
// in this process, with the damaged copy found first.
struct ScreenContentLost : ScreenRun {
    void SetUp() override {
        ScreenRun::SetUp();
        vm::MessageBox::setRecorder([this](const std::string&, const std::string& text) { messages.push_back(text); });
    }
    void TearDown() override {
        vm::MessageBox::setRecorder(nullptr);
        ScreenRun::TearDown();
    }
    void damage(const char* file) {
        scratch.write(std::string("data/") + file, "not what it should be\n");
        vm::FileUtils::shared()->setSearchRoots({scratch.path() + "data", contentFolder()});
    }
    std::vector<std::string> messages;
};

// The title fails as the splash ends: the splash stays, and frames go on.
class SplashStaysWhenTheTitleCannotBeBuilt : public ScreenContentLost,
                                             public ::testing::WithParamInterface<const char*> {};

TEST_P(SplashStaysWhenTheTitleCannotBeBuilt, AndSaysWhichFileOnce) {
    start(SplashScreen::create());
    damage(GetParam());
    frames(340);
    EXPECT_NE(dynamic_cast<SplashScreen*>(screen()), nullptr);
    ASSERT_EQ(messages.size(), 1u) << "said once";
    EXPECT_NE(messages[0].find(std::string("missing or damaged: ") + GetParam()), std::string::npos) << messages[0];
    EXPECT_EQ(traceLines(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(ScreenFlow, SplashStaysWhenTheTitleCannotBeBuilt,
                         ::testing::Values("whitefont.fnt", "bg_menu.png", "chars.plist"));

TEST_F(ScreenContentLost, TitleStaysAndAnswersKeysWhenTheStoryCannotBeBuilt) {
    start(TitleScreen::create());
    frames(2);
    damage("miniwhitefont.fnt");
    // Start opens the menu; A on "Start game" with only level 1 reached
    // starts the story, which cannot be built; B still steps back.
    for (int code : {Return, Space, Escape}) {
        key(code, true);
        key(code, false);
        frames(10);
    }
    EXPECT_NE(dynamic_cast<TitleScreen*>(screen()), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("missing or damaged: miniwhitefont.fnt"), std::string::npos) << messages[0];
    const std::vector<std::string> trace = traceLines();
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.back().find("sfx sfx_cursor_back.wav"), std::string::npos) << trace.back();
}

TEST_F(ScreenFlow, FirstScreenThatCannotBeBuiltEndsTheGameWithTheReason) {
    GameProcess game;
    vm::test::ScratchFolder data;
    data.write("logos.plist", "<plist><dict><key>frames</key>");
    EXPECT_EQ(game.run(30, "", "--data-dir '" + data.path() + "'"), 1);
    EXPECT_NE(game.output().find("\"logos.plist\" is damaged"), std::string::npos) << game.output();
    EXPECT_TRUE(game.trace().empty());
}
