/*
 * Checks the engine's Application: it registers as the shared instance, turns an animation
 * interval and the clock's counter into ticks and seconds, maps locales to languages, and paces
 * its main loop. A manual Clock is advanced by hand, so each runOneIteration result (Message,
 * Frame, Idle or Quit) can be checked tick by tick. TestApp records the counter at the start of
 * every frame and passes frames to the director only when asked. Each test drains the shared
 * message pump before and after running and points XDG_CONFIG_HOME at its own folder, so run()
 * writes its settings there.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include "tests/support/PosixCompat.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/MessagePump.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestView.h"

using namespace vm;
using vm::test::ScopedEnvironment;
namespace fs = std::filesystem;

namespace {

constexpr int64_t Frequency = 1000000;       // manual clock: 1 tick = 1 µs
// Integer division: 1000000 / 60 is 16666.67, truncated to 16666.
constexpr int64_t Interval = Frequency / 60;  // 16666 ticks

// An application whose frames are recorded; it may pass them on to the
// director, and its window hooks stop and start the director as the game's
// delegate does.
struct TestApp : Application {
    // The value onLaunch returns; false makes run() end before its loop.
    bool launchResult = true;
    bool launched = false;
    // When false, frames are only recorded; when true, they also run the base frame, so the
    // director advances.
    bool realFrames = false;
    std::vector<int64_t> frameStarts;

    bool onLaunch() override {
        launched = true;
        return launchResult;
    }
    void onEnterBackground() override { Director::shared()->stopRunning(); }
    void onEnterForeground() override { Director::shared()->startRunning(); }
    void runFrame() override {
        // Records the counter at the moment the frame starts; the tests compare these against
        // expected tick counts.
        frameStarts.push_back(Clock::shared().counter());
        if (realFrames) Application::runFrame();
    }

    using Application::launch;
    using Application::runOneIteration;
    using Application::Step;

    // Handles whatever the window system queued meanwhile (a shown window
    // gets pointer motion under Xvfb, for instance).
    Step settle() {
        Step step;
        // Handles queued messages one per iteration and returns the first step that is not a
        // message: Idle, Frame or Quit.
        while ((step = runOneIteration()) == Step::Message) {
        }
        return step;
    }
    bool launchAndSettle() {
        if (!launch()) return false;
        settle();
        return true;
    }
};

// The pump is shared across tests, so anything left over, such as the quit message that one test
// never takes, would otherwise reach the next test.
void drainMessages() {
    Message m;
    while (MessagePump::shared().poll(m)) {
    }
}

// Manual clock, empty queue, and a private settings folder.
struct ApplicationTest : ::testing::Test {
    // One folder per process: ctest runs tests of this program side by side.
    fs::path config = fs::current_path() / ("app-config-" + std::to_string(getpid()));
    // The previous XDG_CONFIG_HOME; an empty value here means the variable is unset on teardown.
    std::string savedConfig;

    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig = old;
        fs::remove_all(config);
        setenv("XDG_CONFIG_HOME", config.string().c_str(), 1);
        // One million ticks a second, with the counter starting at 1000000, one second in.
        Clock::shared().useManual(Frequency, 1000000);
        drainMessages();
    }
    void TearDown() override {
        drainMessages();
        // Switches back to the real clock so that later tests do not run on manual time.
        Clock::shared().useReal();
        if (savedConfig.empty()) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        }
        fs::remove_all(config);
    }
};

}  // namespace

TEST_F(ApplicationTest, RegistersItselfAsTheSharedApplication) {
    // No application exists before the object is built. Construction registers it, and destruction
    // clears the registration again.
    EXPECT_EQ(Application::shared(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(Application::shared(), &app);
        EXPECT_EQ(app.targetPlatform(), 0);
    }
    EXPECT_EQ(Application::shared(), nullptr);
}

TEST_F(ApplicationTest, AnimationIntervalIsTruncatedToTicks) {
    TestApp app;
    app.setAnimationInterval(1.0 / 60);
    // (1/60) s × 1000000 ticks is 16666.67, truncated to 16666.
    EXPECT_EQ(app.getAnimationIntervalTicks(), 16666);
    app.setAnimationInterval(0.5);
    EXPECT_EQ(app.getAnimationIntervalTicks(), 500000);
    // At 3 ticks a second, an interval of 1 s is 3 ticks.
    Clock::shared().useManual(3);
    app.setAnimationInterval(1.0);
    EXPECT_EQ(app.getAnimationIntervalTicks(), 3);
}

TEST_F(ApplicationTest, CurrentTimeSplitsTheCounterIntoSecondsAndMicroseconds) {
    // For example, 10 ticks at 3 a second is 3.333 s, giving 3 s and 333333 µs. 16666666 ticks at
    // 1e9 a second is 0 s and 16666 µs.
    const struct {
        int64_t frequency, counter;
        int32_t seconds, microseconds;
    } cases[] = {
        {1000000, 5250000, 5, 250000},
        {3, 10, 3, 333333},       // truncated, not rounded
        {1000000000, 16666666, 0, 16666},
        {1000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Clock::shared().useManual(c.frequency, c.counter);
        Application::TimeValue t;
        EXPECT_EQ(Application::currentTime(&t), 0);
        EXPECT_EQ(t.seconds, c.seconds) << c.counter;
        EXPECT_EQ(t.microseconds, c.microseconds) << c.counter;
    }
    // A null result pointer is accepted and still returns 0.
    EXPECT_EQ(Application::currentTime(nullptr), 0);
}

TEST_F(ApplicationTest, LanguageComesFromTheLocale) {
    const struct {
        const char* locale;
        int32_t language;
    } cases[] = {
        {"zh_CN.UTF-8", Application::Chinese}, {"fr_FR.UTF-8", Application::French},
        {"it_IT", Application::Italian},       {"de_DE@euro", Application::German},
        {"es", Application::Spanish},          {"ru_RU.KOI8-R", Application::Russian},
        {"ko_KR", Application::Korean},        {"ja_JP.eucJP", Application::Japanese},
        {"hu_HU", Application::Hungarian},     {"pt_BR", Application::Portuguese},
        {"ar_EG", Application::Arabic},        {"nb_NO", Application::Norwegian},
        {"nn_NO", Application::Norwegian},     {"pl_PL", Application::Polish},
        {"en_GB.UTF-8", Application::English}, {"C", Application::English},
        {"POSIX", Application::English},       {"", Application::English},
        {"zhx", Application::English},         {nullptr, Application::English},
    };
    // The language code before '_', '.' or '@' picks the language; nb and nn both give Norwegian.
    // "C", "POSIX", an empty string, null and unknown codes give English. "zhx" is English, so the
    // whole code is compared, not just a prefix.
    for (const auto& c : cases) {
        EXPECT_EQ(Application::languageFromLocale(c.locale), c.language) << (c.locale ? c.locale : "(null)");
    }

    // LC_ALL, then LC_MESSAGES, then LANG.
    TestApp app;
    // LC_ALL set to an empty string is passed over as if unset, so LC_MESSAGES decides here.
    ScopedEnvironment all("LC_ALL", ""), messages("LC_MESSAGES", "ja_JP.UTF-8"), lang("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(app.currentLanguage(), Application::Japanese);
    all.set("de_DE.UTF-8");
    EXPECT_EQ(app.currentLanguage(), Application::German);
    all.set(nullptr);
    messages.set(nullptr);
    // With LC_ALL and LC_MESSAGES both unset, LANG decides.
    EXPECT_EQ(app.currentLanguage(), Application::French);
}

TEST_F(ApplicationTest, AFrameNeedsStrictlyMoreThanOneInterval) {
    TestApp app;
    app.setAnimationInterval(1.0 / 60);
    ASSERT_TRUE(app.launchAndSettle());
    const int64_t start = Clock::shared().counter();

    // Exactly one interval since the last frame is not enough. One tick more makes the frame due,
    // it starts at start + Interval + 1, and an immediate second iteration is idle.
    Clock::shared().advance(Interval);
    EXPECT_EQ(app.runOneIteration(), TestApp::Step::Idle);
    Clock::shared().advance(1);
    EXPECT_EQ(app.runOneIteration(), TestApp::Step::Frame);
    EXPECT_EQ(app.runOneIteration(), TestApp::Step::Idle);
    EXPECT_EQ(app.frameStarts, std::vector<int64_t>{start + Interval + 1});
}

TEST_F(ApplicationTest, ABurstOfMessagesDelaysTheFrameWhichThenRunsOnce) {
    TestApp app;
    app.setAnimationInterval(1.0 / 60);
    ASSERT_TRUE(app.launchAndSettle());
    const int64_t start = Clock::shared().counter();
    Clock::shared().advance(Interval + 1);  // a frame is due

    // Five messages, each taking a whole interval to handle.
    for (int i = 0; i < 5; ++i) MessagePump::shared().post(Message::character('a'));
    // Queued messages are handled before a due frame, one per iteration.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(app.runOneIteration(), TestApp::Step::Message);
        Clock::shared().advance(Interval);
    }
    // The frame finally runs at start + (Interval + 1) + 5 × Interval = start + 6 × Interval + 1.
    EXPECT_EQ(app.runOneIteration(), TestApp::Step::Frame);
    // Six intervals late, yet no frames are caught up: the next one is
    // paced from this one's start.
    EXPECT_EQ(app.runOneIteration(), TestApp::Step::Idle);
    Clock::shared().advance(Interval);
    // Pacing counts from the late frame's start, so again one whole interval is not enough and one
    // tick more is.
    EXPECT_EQ(app.runOneIteration(), TestApp::Step::Idle);
    Clock::shared().advance(1);
    EXPECT_EQ(app.runOneIteration(), TestApp::Step::Frame);
    const int64_t late = start + 6 * Interval + 1;
    EXPECT_EQ(app.frameStarts, (std::vector<int64_t>{late, late + Interval + 1}));
}

TEST_F(ApplicationTest, QuitIsHonouredEvenWhenAFrameIsDue) {
    TestApp app;
    app.setAnimationInterval(1.0 / 60);
    ASSERT_TRUE(app.launchAndSettle());
    Clock::shared().advance(10 * Interval);
    MessagePump::shared().postQuit(7);
    // Ten intervals have passed and a frame is due, yet the queued quit is returned first and no
    // frame runs.
    EXPECT_EQ(app.runOneIteration(), TestApp::Step::Quit);
    EXPECT_TRUE(app.frameStarts.empty());
}

TEST_F(ApplicationTest, RunWritesTheStartUpSettingAndStopsWhenLaunchFails) {
    EGLView* view = test::testView();
    ASSERT_NE(view, nullptr);
    // Hidden beforehand, so the check below shows that a failed launch never shows the window.
    SDL_HideWindow(view->getWindowHandle());
    TestApp app;
    app.launchResult = false;
    MessagePump::shared().postQuit(5);
    // run() returns 0 even though onLaunch failed.
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(app.launched);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(app.frameStarts.empty());
    // The quit message was never taken: run() ended before its loop.
    Message m;
    ASSERT_TRUE(MessagePump::shared().poll(m));
    EXPECT_EQ(m.kind, Message::Quit);

    // The file under the private XDG_CONFIG_HOME that run() writes before launching; its exact
    // text is compared.
    std::ifstream settings(config / "murkhollow" / "settings");
    std::stringstream text;
    text << settings.rdbuf();
    EXPECT_EQ(text.str(), "[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\nhide_gui=YES\n");
}

TEST_F(ApplicationTest, MinimisingStopsFramesAndRestoringResumesThem) {
    ASSERT_NE(test::testView(), nullptr);
    TestApp app;
    app.realFrames = true;
    Director* director = Director::shared();
    director->startRunning();
    ASSERT_TRUE(app.launchAndSettle());
    // Settles any pending messages first, then advances one interval plus one tick, so the next
    // settle must end in a frame.
    auto frame = [&] {
        app.settle();
        Clock::shared().advance(app.getAnimationIntervalTicks() + 1);
        EXPECT_EQ(app.settle(), TestApp::Step::Frame);
    };
    // Posts a window message and handles it, which runs the background and foreground hooks that
    // stop and start the director.
    auto handle = [&](Message m) {
        MessagePump::shared().post(m);
        app.settle();
    };

    uint32_t drawn = director->getTotalFrames();
    frame();
    EXPECT_EQ(director->getTotalFrames(), drawn + 1);

    // Minimising stops the director. Frames still run, but its total stays at drawn + 1 through
    // the next two frames.
    handle(Message::size(Message::Minimised));
    EXPECT_TRUE(static_cast<DisplayLinkDirector*>(director)->isStopped());
    frame();
    frame();
    EXPECT_EQ(director->getTotalFrames(), drawn + 1);

    // Restoring starts the director again, and one more frame adds exactly one to the total.
    handle(Message::size(Message::Restored));
    EXPECT_FALSE(static_cast<DisplayLinkDirector*>(director)->isStopped());
    frame();
    EXPECT_EQ(director->getTotalFrames(), drawn + 2);
    // Hidden again so that later tests start with the window not shown.
    SDL_HideWindow(test::testView()->getWindowHandle());
}

// Closing tears the director and the view down; later tests make new ones.
TEST_F(ApplicationTest, ClosingTheWindowEndsRunAtTheNextFrameWithCodeZero) {
    // The close request arrives after the second frame.
    struct ClosingApp : TestApp {
        // Set during the third frame, just before it runs.
        bool shownAtThirdFrame = false;
        void runFrame() override {
            // Two recorded frames before this call means this is the third frame. After the
            // record, a size of 2 means the second frame has just run, which is when the close is
            // posted.
            if (frameStarts.size() == 2) shownAtThirdFrame = EGLView::exists() && EGLView::shared()->isVisible();
            TestApp::runFrame();
            if (frameStarts.size() == 2) MessagePump::shared().post(Message::close());
        }
    };
    ASSERT_NE(test::testView(), nullptr);
    ClosingApp app;
    app.realFrames = true;
    Director::shared()->startRunning();

    // run() returns 0 once the close is handled, after exactly three frames.
    EXPECT_EQ(app.run(), 0);
    // The window outlived the request until the next frame tore it down.
    EXPECT_TRUE(app.shownAtThirdFrame);
    EXPECT_EQ(app.frameStarts.size(), 3u);
    // After run() returns, neither the view nor the director exists.
    EXPECT_FALSE(EGLView::exists());
    EXPECT_FALSE(Director::exists());
}
