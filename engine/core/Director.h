#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace vm {

class Scheduler;
class ActionManager;
class KeyboardDispatcher;
class KeypadDispatcher;
class TouchDispatcher;
class EGLView;
class Scene;
class Array;
class LabelAtlas;

// The process-wide owner of the running scene and of everything a frame
// needs: scheduler, action manager, input dispatchers, view, projection.
// The frame loop calls runFrame() whenever a frame is due; one frame advances
// the scheduler, switches to a pending scene, draws, presents and drains the
// autorelease pool.
//
//   Director* director = Director::shared();
//   director->setView(EGLView::shared());
//   director->setProjection(Director::Projection2D);
//   director->runFirstScene(scene);
class Director : public Object {
public:
    enum Projection : int32_t { Projection2D = 0, Projection3D = 1, ProjectionCustom = 2 };
    // A moment of the application clock.
    struct Time {
        int32_t seconds = 0;
        int32_t microseconds = 0;
    };

    static Director* shared();
    static bool exists();

    virtual bool init();
    virtual void setAnimationInterval(double seconds) = 0;
    virtual void stopRunning() = 0;
    virtual void startRunning() = 0;
    virtual void runFrame() = 0;

    virtual Scheduler* getScheduler() const { return scheduler_; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual ActionManager* getActionManager() const { return actionManager_; }
    virtual void setActionManager(ActionManager* manager);
    virtual TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_; }
    // Also becomes the view's touch receiver when a view is set.
    virtual void setTouchDispatcher(TouchDispatcher* dispatcher);
    virtual KeyboardDispatcher* getKeyboardDispatcher() const { return keyboardDispatcher_; }
    virtual void setKeyboardDispatcher(KeyboardDispatcher* dispatcher);
    virtual KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_; }
    virtual void setKeypadDispatcher(KeypadDispatcher* dispatcher);
    virtual float getDeltaTime() const { return deltaTime_; }

    void setView(EGLView* view);
    EGLView* getView() const { return view_; }
    Size getWindowSize() const { return windowSize_; }
    Size getWindowSizeInPixels() const;
    float getContentScaleFactor() const { return contentScaleFactor_; }
    int32_t getProjection() const { return projection_; }
    void setProjection(int32_t kind);
    // Called when the view's design resolution changes.
    void designResolutionChanged(Size designResolution);

    void runFirstScene(Scene* scene);
    void replaceRunningScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    Scene* getNextScene() const { return nextScene_; }
    const Array& sceneStack() const { return *sceneStack_; }

    void requestEnd() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    // Drops caches that can be rebuilt: font configurations, unused
    // textures, remembered file paths.
    void trimCaches();

    // Called after each frame has been drawn and before it is presented,
    // with the number of frames drawn so far: screenshots and replays hook
    // in here.
    void setFrameDrawnObserver(std::function<void(uint32_t frame)> observer) {
        frameDrawnObserver_ = std::move(observer);
    }

    double getAnimationInterval() const { return animationInterval_; }
    uint32_t getTotalFrames() const { return totalFrames_; }
    bool isDisplayingStats() const { return displayStats_; }
    // The labels are built when the statistics are first switched on, so a
    // start-up without them does not pay for them.
    void setDisplayStats(bool on);
    float getSecondsPerFrame() const { return secondsPerFrame_; }
    // The statistics labels: frames per second, seconds per frame, draw calls.
    LabelAtlas* getFpsLabel() const { return fpsLabel_; }
    LabelAtlas* getSpfLabel() const { return spfLabel_; }
    LabelAtlas* getDrawsLabel() const { return drawsLabel_; }

protected:
    Director();
    ~Director() override;

    void drawFrame();
    void computeDeltaTime();
    void switchScene();
    void tearDown();
    void applyGLDefaults();
    void createStatsLabels();
    void releaseStatsLabels();
    void drawStats();

    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    TouchDispatcher* touchDispatcher_ = nullptr;
    KeyboardDispatcher* keyboardDispatcher_ = nullptr;
    KeypadDispatcher* keypadDispatcher_ = nullptr;
    float deltaTime_ = 0;
    bool endRequested_ = false;
    EGLView* view_ = nullptr;
    double animationInterval_ = 1.0 / 60;
    bool displayStats_ = false;
    float accumulatedTime_ = 0;
    float frameRate_ = 0;
    LabelAtlas* fpsLabel_ = nullptr;
    LabelAtlas* spfLabel_ = nullptr;
    LabelAtlas* drawsLabel_ = nullptr;
    uint32_t totalFrames_ = 0;
    uint32_t framesSinceStats_ = 0;
    float secondsPerFrame_ = 0;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    bool cleanupOutgoing_ = false;
    Array* sceneStack_ = nullptr;
    Time lastUpdate_;
    int32_t projection_ = Projection3D;
    Size windowSize_;
    float contentScaleFactor_ = 1.0f;
    std::function<void(uint32_t)> frameDrawnObserver_;
};

// The director that is actually created: frames run while not stopped.
class DisplayLinkDirector : public Director {
public:
    void setAnimationInterval(double seconds) override;
    void stopRunning() override { stopped_ = true; }
    void startRunning() override;
    void runFrame() override;
    bool isStopped() const { return stopped_; }

private:
    friend class Director;
    DisplayLinkDirector() = default;

    bool stopped_ = false;
};

}  // namespace vm
