#include "engine/core/Application.h"

#include <time.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/SettingsStore.h"

namespace vm {

namespace {
Application* sharedApplication = nullptr;
}

Application::Application() { sharedApplication = this; }

Application::~Application() {
    if (sharedApplication == this) sharedApplication = nullptr;
    // The queue outlives the window it serves; once both are gone, so is
    // SDL's event system.
    if (!EGLView::exists()) MessagePump::destroyShared();
}

Application* Application::shared() { return sharedApplication; }

void Application::setAnimationInterval(double seconds) {
    double ticks = static_cast<double>(Clock::shared().frequency()) * seconds;
    animationIntervalTicks_ = static_cast<int64_t>(ticks);
}

int Application::currentTime(TimeValue* out) {
    if (!out) return 0;
    const Clock& clock = Clock::shared();
    int64_t counter = clock.counter();
    int64_t frequency = clock.frequency();
    out->seconds = static_cast<int32_t>(static_cast<uint32_t>(counter / frequency));
    double micro = static_cast<double>(counter) * 1e6 / static_cast<double>(frequency) -
                   static_cast<double>(out->seconds) * 1e6;
    out->microseconds = static_cast<int32_t>(micro);
    return 0;
}

int32_t Application::languageFromLocale(const char* locale) {
    if (!locale) return English;
    std::string language;
    for (const char* p = locale; *p && *p != '_' && *p != '.' && *p != '@' && *p != '-'; ++p) {
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    static const struct {
        const char* code;
        Language language;
    } table[] = {
        {"zh", Chinese}, {"fr", French},     {"it", Italian}, {"de", German},    {"es", Spanish},
        {"ru", Russian}, {"ko", Korean},     {"ja", Japanese}, {"hu", Hungarian}, {"pt", Portuguese},
        {"ar", Arabic},  {"nb", Norwegian}, {"nn", Norwegian}, {"no", Norwegian}, {"pl", Polish},
    };
    for (const auto& entry : table) {
        if (language == entry.code) return entry.language;
    }
    return English;
}

int32_t Application::currentLanguage() {
    // POSIX precedence for the language of messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageFromLocale(value);
    }
    return English;
}

bool Application::launch() {
    SettingsStore settings(SettingsStore::defaultPath());
    // Any failure here is skipped silently: the setting is a courtesy.
    if (settings.open()) settings.ensureValue(EmulatorSettingsSection, "hide_gui", "YES");

    lastFrameStart_ = Clock::shared().counter();
    if (!onLaunch()) return false;
    if (EGLView::exists()) {
        EGLView* view = EGLView::shared();
        view->centerWindow();
        view->show();
    }
    return true;
}

int Application::run() {
    if (!launch()) return 0;
    for (;;) {
        switch (runOneIteration()) {
        case Step::Quit: return exitCode_;
        case Step::Idle: waitForNextFrame(); break;
        case Step::Message:
        case Step::Frame: break;
        }
    }
}

Application::Step Application::runOneIteration() {
    MessagePump& pump = MessagePump::shared();
    Message message;
    if (pump.poll(message)) {
        if (message.kind == Message::Quit) {
            exitCode_ = message.code;
            return Step::Quit;
        }
        pump.dispatch(message);
        return Step::Message;
    }
    int64_t now = Clock::shared().counter();
    // Strictly more than one interval; the next frame is paced from this
    // one's start, so late frames are never caught up.
    if (now - lastFrameStart_ > animationIntervalTicks_) {
        lastFrameStart_ = now;
        runFrame();
        return Step::Frame;
    }
    return Step::Idle;
}

void Application::waitForNextFrame() {
    Clock& clock = Clock::shared();
    MessagePump& pump = MessagePump::shared();
    const int64_t due = lastFrameStart_ + animationIntervalTicks_ + 1;
    if (clock.isManual()) {
        // Manual time only moves when nothing else is waiting.
        if (!pump.waitForMessage(0)) clock.advanceTo(due);
        return;
    }
    // Block in the queue until about a millisecond before the frame is due,
    // waking at once for messages; then sleep in short steps and yield for
    // the last stretch, so frames start on time without spinning a core.
    const int64_t frequency = clock.frequency();
    const int64_t millisecond = frequency / 1000;
    const int64_t spinTicks = frequency / 5000;
    int64_t remaining = due - clock.counter();
    if (remaining <= 0) return;
    if (remaining > 2 * millisecond) {
        int64_t ms = clock.ticksToMilliseconds(remaining - millisecond);
        pump.waitForMessage(static_cast<int>(ms));
        return;
    }
    if (remaining > spinTicks) {
        int64_t sleepNs = (remaining - spinTicks) * 1000000000 / frequency;
        struct timespec pause = {0, static_cast<long>(sleepNs)};
        nanosleep(&pause, nullptr);
        return;
    }
    std::this_thread::yield();
}

void Application::runFrame() { Director::shared()->runFrame(); }

}  // namespace vm
