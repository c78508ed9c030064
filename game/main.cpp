#include <cstdio>
#include <string>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/platform/Clock.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/Image.h"
#include "game/AppDelegate.h"
#include "game/ContentCheck.h"
#include "game/ContentFolders.h"
#include "game/LaunchOptions.h"
#include "game/Palette.h"
#include "game/RandomSeed.h"
#include "game/ReplayHarness.h"
#include "game/Trace.h"

using namespace vm;

namespace {

// The window's icon, from the content; a window without one still works.
void setWindowIcon(EGLView* view) {
    auto* icon = new Image();
    if (icon->initWithImageFile("icon.png") && icon->getBitsPerComponent() == 8 && icon->hasAlpha()) {
        view->setIcon(icon->getData(), icon->getWidth(), icon->getHeight());
    }
    icon->release();
}

}  // namespace

int main(int argc, char** argv) {
    LaunchOptions options;
    std::string error;
    if (!LaunchOptions::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "murkhollow: %s\n%s", error.c_str(), LaunchOptions::usage());
        return 2;
    }
    if (options.helpRequested) {
        std::fputs(LaunchOptions::usage(), stdout);
        return 0;
    }
    if (options.versionRequested) {
        std::fputs(LaunchOptions::versionText(), stdout);
        return 0;
    }
    InputScript script;
    if (!options.inputPath.empty() && !InputScript::load(options.inputPath, script, error)) {
        std::fprintf(stderr, "murkhollow: %s\n", error.c_str());
        return 2;
    }
    // Checked now rather than after every frame has run.
    if (!options.screenshotPath.empty() && !FrameCapture::canWrite(options.screenshotPath, error)) {
        std::fprintf(stderr, "murkhollow: --screenshot %s\n", error.c_str());
        return 2;
    }
    std::string dataDir;
    if (!options.dataDir.empty()) {
        // The folder is searched first, so its files replace the game's own.
        dataDir = os::absolutePath(options.dataDir);
        if (dataDir.empty() || os::status(dataDir).kind != os::Kind::Folder) {
            std::fprintf(stderr, "murkhollow: --data-dir %s: not a readable folder\n", options.dataDir.c_str());
            return 2;
        }
    }
    FileUtils* files = FileUtils::shared();
    files->setSearchRoots(contentFolders(dataDir, files->resourceRoot(), os::executablePath()));
    // Before any window: without its content the game says which file is
    // wrong and where it looked, and ends.
    std::vector<ContentProblem> problems = checkContent();
    if (!problems.empty()) {
        MessageBox::show("Murkhollow cannot start", contentProblemText(problems, files->searchRoots()));
        return 1;
    }
    if (!options.tracePath.empty() && !trace::open(options.tracePath, error)) {
        std::fprintf(stderr, "murkhollow: --trace %s\n", error.c_str());
        return 2;
    }
    // A trace on standard output is read by programs: the log keeps out of it.
    if (options.tracePath == "-") logToStandardError(true);
    // A damaged save set aside, or progress that cannot be saved, is told
    // once in a box: the player would otherwise find out only next time.
    UserDefault::setNotifier([](const std::string& message) { MessageBox::show("Murkhollow: saved game", message); });
    if (options.seeded) setFixedRandomSeed(options.seed);
    // Nanosecond ticks: a fixed step is one frame interval plus one tick.
    if (options.fixedStep) Clock::shared().useManual(1000000000);

    AppDelegate app(options.level);
    EGLView* view = EGLView::shared();
    if (!view) return 1;  // the reason has been shown in a message box
    view->setViewName("Murkhollow");
    view->setFrameSize(160, 144);
    // A window taller or wider than the screen cannot be seen whole.
    const int fits = view->largestFittingZoom();
    int zoom = options.zoom;
    if (zoom > fits) {
        std::fprintf(stderr, "murkhollow: a zoom of %d does not fit the screen; using %d\n", zoom, fits);
        zoom = fits;
    }
    view->setFrameZoomFactor(static_cast<float>(zoom));
    setWindowIcon(view);
    view->setLetterboxColor(palette::darkest.r, palette::darkest.g, palette::darkest.b);
    if (options.fullscreen) view->setFullscreen(true);
    // Virtual time: frames follow each other as fast as they are drawn.
    if (options.fixedStep) view->setWaitForRefresh(false);
    if (options.stats) Director::shared()->setDisplayStats(true);

    ReplayHarness harness(options, std::move(script));
    harness.install();
    int result = app.run();
    if (app.launchFailed()) result = 1;
    // The sound device's mixing thread stops here, not while the process
    // is already being torn down around it.
    SimpleAudioEngine::end();
    if (!harness.finish(error)) {
        std::fprintf(stderr, "murkhollow: %s\n", error.c_str());
        if (result == 0) result = 1;
    }
    if (!trace::close(error)) {
        // Already said when it happened; a run whose trace is incomplete
        // must not look like a good one.
        if (result == 0) result = 1;
    }
    return result;
}
