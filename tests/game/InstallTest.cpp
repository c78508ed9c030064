// Installs the built game into a scratch prefix, as a player or a packager
// would, and runs what was installed.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace {

const std::string appId = MURK_APP_ID;

struct Output {
    int exitCode = -1;
    std::string text;
};

Output shell(const std::string& command) {
    Output out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out.text += buffer;
    const int status = pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

bool onPath(const char* tool) { return shell(std::string("command -v ") + tool).exitCode == 0; }

bool pngSize(const std::string& path, unsigned& width, unsigned& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    width = image.width;
    height = image.height;
    png_image_free(&image);
    return true;
}

// One install for every test of the program.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix = new vm::test::ScratchFolder();
        install = new Output(shell("'" MURK_CMAKE_COMMAND "' --install '" MURK_BUILD_DIR "' --prefix '" +
                                   prefix->path() + "'"));
    }
    static void TearDownTestSuite() {
        delete install;
        delete prefix;
    }
    void SetUp() override { ASSERT_EQ(install->exitCode, 0) << install->text; }
    static std::string path(const std::string& relative) { return prefix->path() + relative; }

    static vm::test::ScratchFolder* prefix;
    static Output* install;
};

vm::test::ScratchFolder* Installed::prefix = nullptr;
Output* Installed::install = nullptr;

}  // namespace

TEST_F(Installed, TheGameRunsFromAnyFolderWithItsInstalledContent) {
    const Output run = shell("cd / && MURK_NO_MESSAGE_BOX=1 SDL_AUDIODRIVER=dummy '" + path("bin/murkhollow") +
                             "' --fixed-step --frames 30");
    EXPECT_EQ(run.exitCode, 0) << run.text;
    EXPECT_EQ(run.text.find("cannot start"), std::string::npos) << run.text;
    for (const char* file : {"share/murkhollow/chars.plist", "share/murkhollow/whitefont.fnt",
                             "share/murkhollow/cave.tsx", "share/murkhollow/icon.png"})
        EXPECT_EQ(shell("test -f '" + path(file) + "'").exitCode, 0) << file;
    EXPECT_NE(shell("test -e '" + path("share/murkhollow/murkhollow") + "'").exitCode, 0)
        << "the program is installed once, in bin";
}

TEST_F(Installed, IconsComeInEveryDesktopSize) {
    for (unsigned size : {16u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string file = path("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                      "/apps/" + appId + ".png");
        unsigned w = 0, h = 0;
        ASSERT_TRUE(pngSize(file, w, h)) << file;
        EXPECT_EQ(w, size);
        EXPECT_EQ(h, size);
    }
}

TEST_F(Installed, DesktopEntryValidates) {
    const std::string entry = path("share/applications/" + appId + ".desktop");
    ASSERT_EQ(shell("test -f '" + entry + "'").exitCode, 0) << entry;
    if (!onPath("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
    const Output check = shell("desktop-file-validate '" + entry + "'");
    EXPECT_EQ(check.exitCode, 0) << check.text;
    EXPECT_EQ(check.text, "") << "no warnings either";
}

TEST_F(Installed, MetainfoValidates) {
    const std::string metainfo = path("share/metainfo/" + appId + ".metainfo.xml");
    ASSERT_EQ(shell("test -f '" + metainfo + "'").exitCode, 0) << metainfo;
    if (!onPath("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
    const Output check = shell("appstreamcli validate --no-net '" + metainfo + "'");
    EXPECT_EQ(check.exitCode, 0) << check.text;
    EXPECT_EQ(check.text.find("W:"), std::string::npos) << check.text;
    EXPECT_EQ(check.text.find("E:"), std::string::npos) << check.text;
}
