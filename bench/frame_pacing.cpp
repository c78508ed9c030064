// Timed run of the frame loop on the real clock: how closely frames start
// one interval apart, and how much processor time the waiting costs,
// against the reference loop that spins with zero-length yields.
//
//   bench_frame_pacing [frames]     (default 300, i.e. five seconds)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/MessagePump.h"

using namespace vm;

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double nowSeconds() {
    const Clock& clock = Clock::shared();
    return static_cast<double>(clock.counter()) / static_cast<double>(clock.frequency());
}

struct Figures {
    double median = 0, p5 = 0, p95 = 0, cpu = 0;
};

Figures summarise(std::vector<double> starts, double wall, double cpu) {
    std::vector<double> gaps;
    for (size_t i = 1; i < starts.size(); ++i) gaps.push_back((starts[i] - starts[i - 1]) * 1000);
    std::sort(gaps.begin(), gaps.end());
    Figures f;
    if (!gaps.empty()) {
        f.median = gaps[gaps.size() / 2];
        f.p5 = gaps[gaps.size() * 5 / 100];
        f.p95 = gaps[gaps.size() * 95 / 100];
    }
    f.cpu = wall > 0 ? 100 * cpu / wall : 0;
    return f;
}

// The loop under test; frames only record when they start.
struct PacedApp : Application {
    size_t frames = 0;
    std::vector<double> starts;
    bool onLaunch() override { return true; }
    void onEnterBackground() override {}
    void onEnterForeground() override {}
    void runFrame() override {
        starts.push_back(nowSeconds());
        if (starts.size() == frames) MessagePump::shared().postQuit(0);
    }
};

// The reference: the same rules, spinning with zero-length yields.
std::vector<double> spinLoop(size_t frames, int64_t interval) {
    std::vector<double> starts;
    MessagePump& pump = MessagePump::shared();
    Clock& clock = Clock::shared();
    int64_t last = clock.counter();
    while (starts.size() < frames) {
        Message m;
        if (pump.poll(m)) {
            pump.dispatch(m);
            continue;
        }
        int64_t now = clock.counter();
        if (now - last > interval) {
            last = now;
            starts.push_back(nowSeconds());
        } else {
            std::this_thread::yield();
        }
    }
    return starts;
}

void print(const char* name, const Figures& f) {
    std::printf("%-22s median %.3f ms  p5 %.3f ms  p95 %.3f ms  cpu %.1f %%\n", name, f.median, f.p5, f.p95, f.cpu);
}

}  // namespace

int main(int argc, char** argv) {
    size_t frames = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 300;
    if (frames < 2) frames = 2;
    MessageBox::setRecorder([](const std::string&, const std::string&) {});
    // The window makes the queue wait the way it does in the game.
    EGLView* view = EGLView::shared();
    if (!view) {
        std::fprintf(stderr, "no OpenGL window\n");
        return 1;
    }
    PacedApp app;
    app.frames = frames;
    app.setAnimationInterval(1.0 / 60);

    double wall0 = nowSeconds(), cpu0 = cpuSeconds();
    app.run();
    Figures paced = summarise(app.starts, nowSeconds() - wall0, cpuSeconds() - cpu0);

    wall0 = nowSeconds();
    cpu0 = cpuSeconds();
    std::vector<double> spun = spinLoop(frames, app.getAnimationIntervalTicks());
    Figures spin = summarise(spun, nowSeconds() - wall0, cpuSeconds() - cpu0);

    std::printf("frames %zu, interval %.3f ms\n", frames, 1000.0 / 60);
    print("waiting loop", paced);
    print("spinning reference", spin);
    std::printf("median error %.3f ms (reference %.3f ms); cpu ratio %.3f\n", paced.median - 1000.0 / 60,
                spin.median - 1000.0 / 60, spin.cpu > 0 ? paced.cpu / spin.cpu : 0.0);
    view->closeView();
    return 0;
}
