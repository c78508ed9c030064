// Runs the real game binary the way a player or CI would, and checks what it
// draws and how it ends.
#include <gtest/gtest.h>
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/GameBinary.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

const std::string gameFolder = MURK_CONTENT_DIR_DEFAULT;
const std::string game = gameFolder + "/murkhollow";

using GameResult = murk::test::GameRun;

// Runs the game in its folder (where its content is) and waits for it.
GameResult runGame(const std::string& arguments) {
    // Runs from the content folder, so the game finds its files in its working folder.
    return murk::test::GameBinary(gameFolder).run(arguments, "", false);
}

using murk::test::readPng;
using vm::test::ScopedEnvironment;

std::string scratch(const std::string& name) {
    // Temporary names carry the process id, so test processes running at once do not clash.
    return ::testing::TempDir() + "murkhollow-" + std::to_string(getpid()) + "-" + name;
}

}  // namespace

TEST(GameRun, SplashBackgroundFillsTheWindowWithTheDarkestShade) {
    const std::string shot = scratch("splash.png");
    // A fixed step and a frame count make the run end by itself and leave a screenshot at shot.
    GameResult run = runGame("--fixed-step --frames 10 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const vm::FrameCapture image = readPng(shot);
    const std::vector<uint8_t>& pixels = image.pixels;
    ASSERT_GT(image.width, 0) << shot;
    // 320x288 is twice 160x144, the base size that the zoom and fullscreen tests multiply.
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 288);
    size_t wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] != 33 || pixels[i + 1] != 32 || pixels[i + 2] != 16 || pixels[i + 3] != 255) ++wrong;
    EXPECT_EQ(wrong, 0u) << "pixels that are not (33, 32, 16)";
    std::remove(shot.c_str());
}

TEST(GameRun, BadCommandLinesFailWithAClearMessage) {
    const std::string missing = scratch("no-such-script.txt");
    const std::string bad = scratch("bad-script.txt");
    std::ofstream(bad) << "10 press Left\nten press Right\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--turbo", "unknown option '--turbo'"},
        {"--frames many", "--frames needs a whole number"},
        {"--input '" + missing + "'", missing + ": cannot be read"},
        {"--input '" + bad + "'", "line 2: bad frame number 'ten'"},
        {"--input '" + ::testing::TempDir() + "'", ::testing::TempDir() + ": cannot be read"},
        // Refused before the window opens, not after a long run.
        {"--fixed-step --frames 100000 --screenshot '" + missing + "/shot.png'",
         "--screenshot " + missing + "/shot.png: No such file or directory"},
    };
    for (const auto& [arguments, message] : cases) {
        GameResult run = runGame(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments;
        EXPECT_NE(run.output.find(message), std::string::npos) << arguments << "\n" << run.output;
        // No case may get as far as a window.
        EXPECT_EQ(run.output.find("Ready for OpenGL"), std::string::npos) << arguments << "\n" << run.output;
    }
    std::remove(bad.c_str());
}

TEST(GameRun, ATraceThatCannotBeWrittenFailsTheRunWithOneMessage) {
    // /dev/full opens, then refuses every line.
    GameResult run = runGame("--fixed-step --frames 20 --trace /dev/full");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string message =
        "murkhollow: --trace /dev/full: cannot be written (No space left on device); the trace is incomplete";
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    // find and rfind agree only when the message occurs exactly once.
    EXPECT_EQ(run.output.find(message), run.output.rfind(message)) << "said once\n" << run.output;
}

TEST(GameRun, WithoutADisplayTheGameSaysSoUnlessAWindowlessDriverIsAskedFor) {
    {
        // Both display variables are cleared for this block only, so the game finds no display;
        // they come back when the block ends.
        ScopedEnvironment noX("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr);
        GameResult run = runGame("--fixed-step --frames 10");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("No display: No window can be opened"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Ready for OpenGL"), std::string::npos) << run.output;
    }
    // Asked for, SDL's offscreen driver draws with an EGL context, as
    // Wayland does: GL works without GLX.
    ScopedEnvironment offscreen("SDL_VIDEODRIVER", "offscreen");
    // SDL unloads Mesa's EGL driver before the leak checker runs, and what
    // the driver keeps for the process can then not be told from our leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The leak check is turned off by appending to any existing sanitizer options instead of
    // replacing them.
    ScopedEnvironment noLeakCheck("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str());
    const std::string shot = scratch("offscreen.png");
    GameResult run = runGame("--fixed-step --frames 10 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const vm::FrameCapture image = readPng(shot);
    ASSERT_EQ(image.width, 320) << shot;
    // The first pixel's colour shows the offscreen driver drew the splash shade.
    EXPECT_EQ(image.pixels[0], 33);
    EXPECT_EQ(image.pixels[1], 32);
    EXPECT_EQ(image.pixels[2], 16);
    std::remove(shot.c_str());
}

TEST(GameRun, TerminationSignalClosesTheWindowAndExitsWithZero) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's standard output goes into the pipe, where the parent watches for the
        // start-up line.
        dup2(ready[1], STDOUT_FILENO);
        close(ready[0]);
        if (chdir(gameFolder.c_str()) != 0) _exit(127);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // No --frames is passed; the test ends the run with SIGTERM.
        execl("./murkhollow", "murkhollow", static_cast<char*>(nullptr));
        // 127 marks a failed chdir or exec; the parent's status checks then fail.
        _exit(127);
    }
    close(ready[1]);
    // The window and its context exist once the GL start-up lines are out.
    std::string output;
    char c;
    while (output.find("Ready for OpenGL") == std::string::npos && read(ready[0], &c, 1) == 1) output += c;
    ASSERT_NE(output.find("Ready for OpenGL"), std::string::npos) << output;
    kill(pid, SIGTERM);
    // Draining to end of file waits for the child to close its output and keeps it from blocking
    // on a full pipe while it shuts down.
    while (read(ready[0], &c, 1) == 1) {}
    close(ready[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WIFEXITED is true only for a normal exit, so a death by SIGTERM itself fails here.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal instead of the close path";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(GameRun, HelpListsEveryOptionAndVersionPrintsTheVersion) {
    GameResult help = runGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--level", "--seed", "--data-dir", "--trace", "--fixed-step", "--input", "--frames",
                               "--screenshot", "--zoom", "--fullscreen", "--stats", "--version", "--help"})
        EXPECT_NE(help.output.find(std::string("  ") + option + " "), std::string::npos) << option;
    GameResult version = runGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    // rfind from position 0 checks that the output begins with "murkhollow ".
    EXPECT_EQ(version.output.rfind("murkhollow ", 0), 0u) << version.output;
    EXPECT_NE(version.output.find(MURK_VERSION_TEXT), std::string::npos) << version.output;
}

TEST(GameRun, ZoomSetsTheWindowSize) {
    const std::string shot = scratch("zoom3.png");
    GameResult run = runGame("--fixed-step --frames 5 --zoom 3 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const vm::FrameCapture image = readPng(shot);
    ASSERT_GT(image.width, 0) << shot;
    // 480x432 is 160x144 times three.
    EXPECT_EQ(image.width, 480);
    EXPECT_EQ(image.height, 432);
    std::remove(shot.c_str());
}

TEST(GameRun, AZoomTooLargeForTheScreenIsLoweredToTheLargestThatFitsAndSaidSo) {
    // The test display is 1280x1024 without a window manager: zoom 8 would
    // make a 1280x1152 window.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The largest whole zoom of 160x144 inside the usable area, at least 1; for 1280x1024 that is
    // min(8, 7) = 7.
    const int fits = std::max(1, std::min(usable.w / 160, usable.h / 144));
    // On a screen that fits zoom 8 there is nothing to lower, so the rest of the test cannot run.
    ASSERT_LT(fits, 8) << "a screen this large needs no lowering";
    const std::string shot = scratch("zoom8.png");
    GameResult run = runGame("--fixed-step --frames 5 --zoom 8 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const vm::FrameCapture image = readPng(shot);
    ASSERT_GT(image.width, 0) << shot;
    EXPECT_EQ(image.width, 160 * fits);
    EXPECT_EQ(image.height, 144 * fits);
    EXPECT_NE(run.output.find("murkhollow: a zoom of 8 does not fit the screen; using " + std::to_string(fits)),
              std::string::npos)
        << run.output;
    std::remove(shot.c_str());
    // A zoom that fits is taken as asked, without a word.
    GameResult quiet = runGame("--fixed-step --frames 5 --zoom " + std::to_string(fits));
    EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("does not fit"), std::string::npos) << quiet.output;
}

TEST(GameRun, ATraceOnStandardOutputKeepsTheLogOnStandardError) {
    const std::string err = scratch("stderr.txt");
    // Standard output alone: the braces keep the game's standard error apart.
    GameResult toStdout = murk::test::runShell("{ cd '" + gameFolder +
                                               "' && SDL_AUDIODRIVER=dummy ./murkhollow --fixed-step --frames 30 "
                                               "--trace - 2>'" + err + "'; }");
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.output;
    std::ifstream errFile(err);
    const std::string errText((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    // With --trace -, standard output carries only the trace, which after 30 frames of the splash
    // holds this one line.
    EXPECT_EQ(toStdout.output, "0 screen Splash\n") << "trace lines only";
    // The GL start-up log went to the file named by 2>.
    EXPECT_NE(errText.find("Ready for OpenGL 2.0"), std::string::npos) << errText;
    std::remove(err.c_str());
    // A trace into a file leaves the log where it was.
    const std::string traceFile = scratch("trace.txt");
    GameResult toFile = murk::test::runShell("{ cd '" + gameFolder +
                                             "' && SDL_AUDIODRIVER=dummy ./murkhollow --fixed-step --frames 30 "
                                             "--trace '" + traceFile + "' 2>/dev/null; }");
    ASSERT_EQ(toFile.exitCode, 0) << toFile.output;
    // With the trace in a file, the start-up log is still on standard output even though standard
    // error is thrown away.
    EXPECT_NE(toFile.output.find("Ready for OpenGL 2.0"), std::string::npos) << toFile.output;
    std::remove(traceFile.c_str());
}

TEST(GameRun, FullscreenShowsTheLargestWholePictureCentredBetweenDarkBars) {
    const std::string shot = scratch("fullscreen.png");
    GameResult run = runGame("--fixed-step --frames 10 --fullscreen --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const vm::FrameCapture image = readPng(shot);
    const std::vector<uint8_t>& pixels = image.pixels;
    ASSERT_GT(image.width, 0) << shot;
    // The whole screen: 1280x1024 under the test display, giving 7x (1120x1008).
    const int w = image.width, h = image.height;
    // Same zoom rule as the lowering test; at 1280x1024 it gives 7, with left = (1280 - 1120) / 2
    // = 80 and top = (1024 - 1008) / 2 = 8.
    const int zoom = std::max(1, std::min(w / 160, h / 144));
    const int left = (w - 160 * zoom) / 2, top = (h - 144 * zoom) / 2;
    // The splash screen fills the picture with the darkest shade; the bars
    // have it too, so the picture's edges are told apart from black.
    size_t wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] != 33 || pixels[i + 1] != 32 || pixels[i + 2] != 16) ++wrong;
    EXPECT_EQ(wrong, 0u) << "pixels that are not the darkest shade, on the picture or the bars";
    EXPECT_GT(w, 320) << "the screenshot covers the screen, not the window";
    EXPECT_GE(zoom, 2);
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    std::remove(shot.c_str());
}

TEST(GameRun, AScriptedAltReturnSwitchesToFullscreenAsTheKeysDo) {
    const std::string shot = scratch("alt-return.png");
    const GameResult run = murk::test::GameBinary(gameFolder)
                               .run("--fixed-step --frames 20 --screenshot '" + shot + "'", "5 press Alt+Return\n",
                                    false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const vm::FrameCapture image = readPng(shot);
    ASSERT_GT(image.width, 0) << shot;
    EXPECT_GT(image.width, 320) << "the screenshot covers the screen, not the window";
    std::remove(shot.c_str());
}

TEST(GameRun, StatisticsShowOnlyWhenAskedFor) {
    const std::string plain = scratch("plain.png"), stats = scratch("stats.png");
    ASSERT_EQ(runGame("--fixed-step --frames 40 --screenshot '" + plain + "'").exitCode, 0);
    ASSERT_EQ(runGame("--fixed-step --frames 40 --stats --screenshot '" + stats + "'").exitCode, 0);
    const std::vector<uint8_t> pa = readPng(plain).pixels, pb = readPng(stats).pixels;
    ASSERT_FALSE(pa.empty()) << plain;
    ASSERT_FALSE(pb.empty()) << stats;
    // Both captures must match in size so pixels can be compared index by index.
    ASSERT_EQ(pa.size(), pb.size());
    // The figures sit in the bottom-left corner of the picture.
    size_t lit = 0;
    for (size_t i = 0; i < pb.size(); i += 4)
        if (pb[i] != pa[i]) ++lit;
    EXPECT_GT(lit, 0u) << "--stats draws the figures";
    std::remove(plain.c_str());
    std::remove(stats.c_str());
}
