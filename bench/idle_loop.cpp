// Runs the game loop with an empty scene for a few seconds of real time and
// prints how many frames ran, how much CPU the process used per wall second
// (software GL included), and the median and 99th percentile of the interval
// between frame starts. Usage: bench_idle_loop [seconds]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/Message.h"
#include "engine/platform/MessagePump.h"
#include "engine/render/Scene.h"

using namespace vm;

namespace {

// Measures processor time of the whole process across all its threads, so work done by the
// software GL's threads is counted too.
double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Notes the clock counter at the start of each frame and asks the loop to close once the requested
// seconds have passed since the first frame.
class IdleApplication : public Application {
public:
    explicit IdleApplication(double seconds) : seconds_(seconds) {}

    // Runs an empty scene, so each frame costs little beyond the loop itself and the view.
    bool onLaunch() override {
        Director* director = Director::shared();
        director->setView(EGLView::shared());
        director->setProjection(Director::Projection2D);
        director->runFirstScene(Scene::create());
        return true;
    }
    void onEnterBackground() override { Director::shared()->stopRunning(); }
    void onEnterForeground() override { Director::shared()->startRunning(); }

    std::vector<int64_t> frameStarts;
    double cpuAtFirstFrame = 0;

protected:
    void runFrame() override {
        // Reads the counter before the base frame runs, so the recorded intervals are between
        // frame starts and exclude that frame's own work.
        const int64_t now = Clock::shared().counter();
        // The processor time is sampled at the first frame, so window creation and launch before
        // it are not counted.
        if (frameStarts.empty()) cpuAtFirstFrame = cpuSeconds();
        frameStarts.push_back(now);
        Application::runFrame();
        // Time is measured from the first frame start. At 60 frames per second and 5 s, the close
        // is posted at about the 301st frame.
        const double elapsed = static_cast<double>(now - frameStarts.front()) / Clock::shared().frequency();
        // closing_ makes sure the close message is posted only once, since frames may keep running
        // until the pump handles it.
        if (elapsed >= seconds_ && !closing_) {
            closing_ = true;
            MessagePump::shared().post(Message::close());
        }
    }

private:
    double seconds_;
    bool closing_ = false;
};

// Nearest-rank percentile on a sorted copy, which leaves the caller's vector untouched. The index
// is p·(size−1) rounded: with 300 values, p = 0.99 gives 296.51, truncated to 296.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults to 5 seconds when no argument is given.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    IdleApplication app(seconds);
    EGLView* view = EGLView::shared();
    if (!view) return 1;
    view->setViewName("Murkhollow idle loop");
    view->setFrameSize(160, 144);
    view->setFrameZoomFactor(2);
    app.run();

    const double cpuUsed = cpuSeconds() - app.cpuAtFirstFrame;
    const std::vector<int64_t>& starts = app.frameStarts;
    // Three starts give at least two intervals, enough for both percentiles.
    if (starts.size() < 3) {
        std::fprintf(stderr, "too few frames ran\n");
        return 1;
    }
    const double frequency = static_cast<double>(Clock::shared().frequency());
    // Wall time spans the first to the last frame start. The rate divides the size−1 intervals in
    // that span by it.
    const double wall = static_cast<double>(starts.back() - starts.front()) / frequency;
    std::vector<double> intervals;
    for (size_t i = 1; i < starts.size(); ++i)
        intervals.push_back(static_cast<double>(starts[i] - starts[i - 1]) / frequency * 1000.0);
    std::printf("frames:                  %zu in %.2f s (%.2f per second)\n", starts.size(), wall,
                static_cast<double>(starts.size() - 1) / wall);
    // This can exceed 100% when several threads are busy at once.
    std::printf("cpu per wall second:     %.1f%% of one core\n", cpuUsed / wall * 100.0);
    std::printf("frame-start interval:    median %.3f ms, p99 %.3f ms (target %.3f ms)\n",
                percentile(intervals, 0.5), percentile(intervals, 0.99), 1000.0 / 60.0);
    return 0;
}
