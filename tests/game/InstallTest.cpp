// Installs the built game into a scratch prefix, as a player or a packager
// would, and runs what was installed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/GameBinary.h"
#include "tests/support/ScratchFolder.h"

namespace {

// The application id comes from a build macro and names the installed icon, desktop entry and
// metainfo files below.
const std::string appId = MURK_APP_ID;

using Output = murk::test::GameRun;
using murk::test::runShell;

// `command -v` exits with 0 only when the shell can find the tool; the validator tests use this to
// skip rather than fail on machines without it.
bool onPath(const char* tool) { return runShell(std::string("command -v ") + tool).exitCode == 0; }

// One install for every test of the program.
class Installed : public ::testing::Test {
protected:
    // Runs once before the first test: cmake installs the build folder into a fresh scratch
    // prefix, and the exit code and output are kept for every test to check.
    static void SetUpTestSuite() {
        prefix = new vm::test::ScratchFolder();
        install = new Output(runShell("'" MURK_CMAKE_COMMAND "' --install '" MURK_BUILD_DIR "' --prefix '" +
                                      prefix->path() + "'"));
    }
    // Both objects were made with new in SetUpTestSuite and are shared by every test, so they are
    // freed only here, once.
    static void TearDownTestSuite() {
        delete install;
        delete prefix;
    }
    // A failed install stops each test at once with the installer's output, instead of reporting a
    // string of missing files.
    void SetUp() override { ASSERT_EQ(install->exitCode, 0) << install->output; }
    static std::string path(const std::string& relative) { return prefix->path() + relative; }

    static vm::test::ScratchFolder* prefix;
    static Output* install;
};

vm::test::ScratchFolder* Installed::prefix = nullptr;
Output* Installed::install = nullptr;

}  // namespace

TEST_F(Installed, TheGameRunsFromAnyFolderWithItsInstalledContent) {
    // Started from "/" with 30 fixed-step frames, the game can only find its content through where
    // it was installed, not through the working folder.
    const Output run = murk::test::GameBinary("/", path("bin/murkhollow")).run("--fixed-step --frames 30", "", false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("cannot start"), std::string::npos) << run.output;
    for (const char* file : {"share/murkhollow/chars.plist", "share/murkhollow/whitefont.fnt",
                             "share/murkhollow/cave.tsx", "share/murkhollow/icon.png"})
        EXPECT_EQ(runShell("test -f '" + path(file) + "'").exitCode, 0) << file;
    // A nonzero exit from `test -e` means nothing at all exists at that path.
    EXPECT_NE(runShell("test -e '" + path("share/murkhollow/murkhollow") + "'").exitCode, 0)
        << "the program is installed once, in bin";
}

TEST_F(Installed, OnlyWhatTheGameReadsIsInstalledBesideIt) {
    // Level solutions are spoilers, and the game never reads them.
    const Output listing = runShell("cd '" + path("share/murkhollow") + "' && find . -mindepth 1");
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    EXPECT_EQ(listing.output.find("solutions"), std::string::npos) << listing.output;
    EXPECT_EQ(listing.output.find(".input"), std::string::npos) << listing.output;
    std::istringstream files(listing.output);
    for (std::string file; std::getline(files, file);) {
        // The kind is the text after the last dot: "./cave.tsx" gives "tsx", while a folder or
        // extensionless "./solutions" gives "/solutions" (its only dot is in "./") and fails the
        // check.
        const std::string kind = file.substr(file.rfind('.') + 1);
        EXPECT_TRUE(kind == "tmx" || kind == "tsx" || kind == "plist" || kind == "png" || kind == "fnt" ||
                    kind == "wav")
            << file;
    }
    // The leading "./" and trailing newline make each level match a whole line, so "1.tmx" is not
    // found inside "11.tmx".
    for (int level = 1; level <= 12; ++level)
        EXPECT_NE(listing.output.find("./" + std::to_string(level) + ".tmx\n"), std::string::npos) << level;
}

TEST_F(Installed, IconsComeInEveryDesktopSize) {
    for (unsigned size : {16u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string file = path("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                      "/apps/" + appId + ".png");
        const vm::FrameCapture icon = murk::test::readPng(file);
        // An unreadable icon stops the loop here, before the size checks compare against a zero
        // width.
        ASSERT_GT(icon.width, 0) << file;
        EXPECT_EQ(icon.width, int(size));
        EXPECT_EQ(icon.height, int(size));
    }
}

TEST_F(Installed, DesktopEntryValidates) {
    const std::string entry = path("share/applications/" + appId + ".desktop");
    ASSERT_EQ(runShell("test -f '" + entry + "'").exitCode, 0) << entry;
    // The file check above runs first, so a missing entry still fails where the validator is
    // absent.
    if (!onPath("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
    const Output check = runShell("desktop-file-validate '" + entry + "'");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    // Passing is not enough; any output at all, even a warning, fails the test.
    EXPECT_EQ(check.output, "") << "no warnings either";
}

TEST_F(Installed, MetainfoValidates) {
    const std::string metainfo = path("share/metainfo/" + appId + ".metainfo.xml");
    ASSERT_EQ(runShell("test -f '" + metainfo + "'").exitCode, 0) << metainfo;
    if (!onPath("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
    // --no-net keeps validation offline; any "W:" or "E:" in the output is taken as a warning or
    // error.
    const Output check = runShell("appstreamcli validate --no-net '" + metainfo + "'");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output.find("W:"), std::string::npos) << check.output;
    EXPECT_EQ(check.output.find("E:"), std::string::npos) << check.output;
}
