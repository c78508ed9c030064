#pragma once

#include <cstdint>

#include "engine/core/Director.h"

namespace vm {

// The interface of the application object: start-up and the hooks for the
// window being minimised and restored.
class ApplicationProtocol {
public:
    virtual ~ApplicationProtocol() = default;
    // The game's start-up; run() stops at once when it returns false.
    virtual bool onLaunch() = 0;
    // The window was minimised.
    virtual void onEnterBackground() = 0;
    // The window was restored (also after each start-up resize).
    virtual void onEnterForeground() = 0;
    virtual void setAnimationInterval(double seconds) = 0;
    virtual int32_t currentLanguage() = 0;
    virtual int32_t targetPlatform() = 0;
};

// The process's application object and its frame loop. Exactly one exists;
// constructing it registers it as the shared application, destroying it
// clears the registration. The game derives its delegate from it.
//
//   AppDelegate app;                       // registers itself
//   EGLView* view = EGLView::shared();     // ... set the view up ...
//   return Application::shared()->run();   // until the window is closed
//
// The loop paces frames with the shared Clock. While nothing is queued and
// no frame is due it blocks in the message queue until shortly before the
// next frame, so an idle game costs little processor time. Under a manual
// clock it never waits on real time: idle time jumps straight to the moment
// the next frame is due (one interval and one tick after the last frame
// started), and runOneIteration() drives the loop one step at a time.
class Application : public ApplicationProtocol {
public:
    enum Language : int32_t {
        English = 0, Chinese, French, Italian, German, Spanish, Russian, Korean, Japanese,
        Hungarian, Portuguese, Arabic, Norwegian, Polish,
    };
    // A moment of the clock, as seconds and microseconds.
    using TimeValue = Director::Time;
    // The settings section and value written at start-up: a setting of the
    // desktop OpenGL ES emulator of another vendor, kept for compatibility.
    static constexpr const char* EmulatorSettingsSection = "Software\\Imagination Technologies\\PVRVFRame\\STARTUP";

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* shared();

    // Stores the interval in clock ticks, truncated toward zero.
    void setAnimationInterval(double seconds) override;
    int64_t getAnimationIntervalTicks() const { return animationIntervalTicks_; }
    // From the POSIX locale of messages (LC_ALL, LC_MESSAGES, LANG).
    int32_t currentLanguage() override;
    int32_t targetPlatform() override { return 0; }

    // Launches the game and runs the frame loop; returns the exit code of
    // the quit message, or 0 when onLaunch() fails.
    int run();

    // Fills out with the clock's time; always returns 0. Null does nothing.
    static int currentTime(TimeValue* out);
    // The language code of a locale name such as "fr_FR.UTF-8".
    static int32_t languageFromLocale(const char* locale);

protected:
    enum class Step { Message, Frame, Idle, Quit };

    // run() up to the loop: the start-up setting, onLaunch, centring and
    // showing the window. False when onLaunch fails.
    bool launch();
    // One pass of the loop without waiting: handles one message, or starts a
    // frame when the queue is empty and more than one interval has passed
    // since the last frame started.
    Step runOneIteration();
    // Waits (or, on a manual clock, moves time) until a frame is due or a
    // message arrives.
    void waitForNextFrame();
    // The frame step: the director's runFrame.
    virtual void runFrame();

    int64_t lastFrameStart() const { return lastFrameStart_; }
    int exitCode() const { return exitCode_; }

private:
    int64_t animationIntervalTicks_ = 0;
    int64_t lastFrameStart_ = 0;
    int exitCode_ = 0;
};

}  // namespace vm
