/*
 * Runs the engine's per-frame work and owns what it needs: the scheduler, action manager, input
 * dispatchers, scene stack and optional statistics labels. shared() makes a single
 * DisplayLinkDirector and initialises it, and Application's loop calls its runFrame. A frame
 * measures elapsed time, updates the scheduler, switches to a pending scene, visits the running
 * scene and the statistics, swaps buffers and then drains the autorelease pool. tearDown, taken
 * when endRequested_ is set, unwinds the scenes and shared caches in a fixed order and ends by
 * releasing the director.
 */
#include "engine/core/Director.h"

#include <GL/glew.h>

#include <cstdio>

#include <cstdint>

#include "engine/actions/ActionManager.h"
#include "engine/actions/AnimationCache.h"
#include "engine/core/Application.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Scheduler.h"
#include "engine/data/Array.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/platform/input/KeypadDispatcher.h"
#include "engine/platform/input/TouchDispatcher.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Configuration.h"
#include "engine/render/Image.h"
#include "engine/render/LabelAtlas.h"
#include "engine/render/StatsDigits.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Scene.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace vm {

namespace {
DisplayLinkDirector* sharedDirector = nullptr;

Director::Time now() {
    Director::Time time;
    Application::currentTime(&time);
    return time;
}

// Seconds from one clock reading to another: the differences are taken as
// 32-bit integers and summed in float.
float secondsBetween(const Director::Time& from, const Director::Time& to) {
    // Example: from {5 s, 900000 µs} to {6 s, 100000 µs} gives -0.8 + 1 = 0.2 seconds. A negative
    // microsecond difference is made up by the seconds part.
    return static_cast<float>(to.microseconds - from.microseconds) / 1e6f +
           static_cast<float>(to.seconds - from.seconds);
}
}  // namespace

Director* Director::shared() {
    if (!sharedDirector) {
        sharedDirector = new DisplayLinkDirector();
        // init() also pushes the autorelease pool that each frame's popPool later drains.
        sharedDirector->init();
    }
    return sharedDirector;
}

bool Director::exists() { return sharedDirector != nullptr; }

Director::Director() = default;

bool Director::init() {
    // No configuration file is read, so these are the registry's defaults:
    // 60 frames per second, statistics off, 3D projection.
    Configuration* config = Configuration::shared();
    // With the default of 60, the interval is 1/60 ≈ 0.0167 seconds.
    animationInterval_ = 1.0 / config->getNumber("velmora.x.fps", 60);
    displayStats_ = config->getBool("velmora.x.display_fps", false);
    const std::string projection = config->getCString("velmora.x.gl.projection", "3d");
    // Any other string leaves projection_ as it was; likewise, an unknown pixel format below keeps
    // the current default.
    if (projection == "3d") projection_ = Projection3D;
    else if (projection == "2d") projection_ = Projection2D;
    else if (projection == "custom") projection_ = ProjectionCustom;
    const std::string pixelFormat = config->getCString("velmora.x.texture.pixel_format_for_png", "rgba8888");
    if (pixelFormat == "rgba8888") Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    else if (pixelFormat == "rgba4444") Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    else if (pixelFormat == "rgba5551") Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB5A1);
    Texture2D::setPVRImagesHavePremultipliedAlpha(
        config->getBool("velmora.x.texture.pvrv2_has_alpha_premultiplied", false));

    sceneStack_ = new Array(1);
    scheduler_ = new Scheduler();
    // Actions advance before every other per-frame update.
    actionManager_ = new ActionManager();
    scheduler_->scheduleUpdate(actionManager_, INT32_MIN, false);
    touchDispatcher_ = new TouchDispatcher();
    touchDispatcher_->init();
    keyboardDispatcher_ = new KeyboardDispatcher();
    keypadDispatcher_ = new KeypadDispatcher();

    // Everything autoreleased until the first frame lands in this second pool.
    AutoreleasePoolStack::shared().pushPool();
    return true;
}

Director::~Director() {
    releaseStatsLabels();
    releaseAndNull(runningScene_);
    releaseAndNull(sceneStack_);
    releaseAndNull(scheduler_);
    releaseAndNull(actionManager_);
    // A view that outlives the director must not keep the dying dispatcher.
    if (view_ && touchDispatcher_ && view_->getTouchReceiver() == touchDispatcher_) view_->setTouchReceiver(nullptr);
    if (view_) view_->setKeyReceivers(nullptr, nullptr);
    releaseAndNull(touchDispatcher_);
    releaseAndNull(keyboardDispatcher_);
    releaseAndNull(keypadDispatcher_);
    // popPool drains and drops the pool pushed by init(); destroyShared then drains what remains
    // and deletes the stack.
    AutoreleasePoolStack::shared().popPool();
    AutoreleasePoolStack::destroyShared();
    if (sharedDirector == this) sharedDirector = nullptr;
}

void Director::setScheduler(Scheduler* scheduler) {
    if (scheduler != scheduler_) assignRetained(scheduler_, scheduler);
}

void Director::setActionManager(ActionManager* manager) {
    if (manager != actionManager_) assignRetained(actionManager_, manager);
}

void Director::setKeyboardDispatcher(KeyboardDispatcher* dispatcher) {
    assignRetained(keyboardDispatcher_, dispatcher);
    // The view is handed both key receivers again, so it never keeps the dispatcher just replaced.
    if (view_) view_->setKeyReceivers(keyboardDispatcher_, keypadDispatcher_);
}

void Director::setTouchDispatcher(TouchDispatcher* dispatcher) {
    if (dispatcher == touchDispatcher_) return;
    // The view keeps a plain pointer: it must never outlive its dispatcher.
    if (view_ && view_->getTouchReceiver() == touchDispatcher_) view_->setTouchReceiver(dispatcher);
    assignRetained(touchDispatcher_, dispatcher);
}

void Director::setKeypadDispatcher(KeypadDispatcher* dispatcher) {
    assignRetained(keypadDispatcher_, dispatcher);
    if (view_) view_->setKeyReceivers(keyboardDispatcher_, keypadDispatcher_);
}

void Director::setView(EGLView* view) {
    if (view == view_) return;
    // GPU information is gathered before any GL setup below uses the new view.
    if (view) Configuration::shared()->gatherGPUInfo();
    // The old view is cut off from the key dispatchers and closed before the pointer moves on.
    if (view_) view_->setKeyReceivers(nullptr, nullptr);
    if (view_) view_->closeView();
    view_ = view;
    // A null view only detaches; windowSize_ keeps its last value.
    if (!view_) return;
    // Set first: both the statistics labels and setProjection read windowSize_.
    windowSize_ = view_->getDesignResolution();
    if (displayStats_) createStatsLabels();
    applyGLDefaults();
    view_->setTouchReceiver(touchDispatcher_);
    // The view is handed its receivers; it never reaches up for them.
    view_->setKeyReceivers(keyboardDispatcher_, keypadDispatcher_);
    // Touch delivery is switched on only after the view has its receiver.
    if (touchDispatcher_) touchDispatcher_->setDispatchEvents(true);
}

Size Director::getWindowSizeInPixels() const {
    // Example: a 480×320 design resolution at factor 2 gives 960×640 pixels.
    return {windowSize_.width * contentScaleFactor_, windowSize_.height * contentScaleFactor_};
}

void Director::designResolutionChanged(Size designResolution) {
    windowSize_ = designResolution;
    if (displayStats_) createStatsLabels();
    applyGLDefaults();
}

void Director::setProjection(int32_t kind) {
    const Size size = windowSize_;
    if (view_) view_->setViewportInPoints(0, 0, size.width, size.height);
    switch (kind) {
        case Projection2D:
            gl::matrixMode(gl::Projection);
            gl::loadIdentity();
            // Points map one to one onto the viewport from the bottom left, with depth from -1024
            // to 1024.
            gl::multMatrix(Mat4::orthographic(0, size.width, 0, size.height, -1024, 1024));
            gl::matrixMode(gl::ModelView);
            gl::loadIdentity();
            break;
        case Projection3D: {
            // Example: height 320 gives zEye ≈ 276.7 and a far plane at ≈ 553.3. The eye sits on
            // the z axis through the window's centre, looking at z = 0.
            const float zEye = size.height / 1.1566f;
            gl::matrixMode(gl::Projection);
            gl::loadIdentity();
            gl::multMatrix(Mat4::perspective(60, size.width / size.height, 0.1f, zEye * 2));
            gl::matrixMode(gl::ModelView);
            gl::loadIdentity();
            gl::multMatrix(Mat4::lookAt({size.width / 2, size.height / 2, zEye},
                                        {size.width / 2, size.height / 2, 0}, {0, 1, 0}));
            break;
        }
        default:
            break;  // no custom projection hook is installed
    }
    // The kind is recorded even for a custom projection, whose matrices are left as they were.
    projection_ = kind;
    gl::setProjectionDirty();
}

void Director::applyGLDefaults() {
    // Source colour is added unscaled, which suits colours already multiplied by their alpha.
    gl::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    setProjection(projection_);
    glClearColor(0, 0, 0, 1);
}

void Director::runFirstScene(Scene* scene) {
    // No scene is running yet, so there is nothing to clean up; the scene becomes current at the
    // next drawFrame.
    cleanupOutgoing_ = false;
    sceneStack_->append(scene);
    nextScene_ = scene;
    startRunning();
}

void Director::replaceRunningScene(Scene* scene) {
    // Expects a scene already on the stack, as runFirstScene leaves it; the top entry is replaced.
    const uint32_t n = sceneStack_->count();
    cleanupOutgoing_ = true;
    sceneStack_->replaceAt(n - 1, scene);
    nextScene_ = scene;
}

void Director::trimCaches() {
    BMFontConfiguration::purgeCachedData();
    if (view_) TextureCache::shared()->removeUnusedTextures();
    FileUtils::shared()->forgetResolvedPaths();
}

void Director::drawFrame() {
    computeDeltaTime();
    // The scheduler runs before drawing, with the action manager first, so this frame's updates
    // are what gets drawn.
    scheduler_->update(deltaTime_);
    // Only colour: nothing enables the depth test, so the depth buffer is
    // never read and clearing it would only cost time.
    glClear(GL_COLOR_BUFFER_BIT);
    // The switch comes before the visit, so a newly requested scene is drawn in the same frame.
    if (nextScene_) switchScene();
    gl::pushMatrix();
    if (runningScene_) runningScene_->visit();
    if (displayStats_) drawStats();
    gl::popMatrix();
    ++totalFrames_;
    if (frameDrawnObserver_) frameDrawnObserver_(totalFrames_);
    if (view_) view_->swapBuffers();
    if (displayStats_) {
        // From the frame's start to after the swap; drawStats shows it from a later frame.
        secondsPerFrame_ = secondsBetween(lastUpdate_, now());
    }
}

void Director::computeDeltaTime() {
    Director::Time time = now();
    deltaTime_ = secondsBetween(lastUpdate_, time);
    // No upper limit: a long stall gives one large step, never extra frames.
    if (deltaTime_ < 0) deltaTime_ = 0;
    lastUpdate_ = time;
}

void Director::switchScene() {
    // The outgoing scene gets cleanup() only when it was replaced, not when the first scene took
    // over.
    if (runningScene_) {
        runningScene_->onExitBegin();
        runningScene_->onExit();
        if (cleanupOutgoing_) runningScene_->cleanup();
    }
    releaseAndNull(runningScene_);
    runningScene_ = nextScene_;
    // The director keeps its own reference, apart from the scene stack's.
    runningScene_->retain();
    nextScene_ = nullptr;
    runningScene_->onEnter();
    runningScene_->onEnterComplete();
}

void Director::tearDown() {
    // Done first so no scheduled callback fires while the scenes below are taken apart.
    scheduler_->unscheduleAll();
    if (touchDispatcher_) touchDispatcher_->removeAllTouchDelegates();
    if (runningScene_) {
        runningScene_->onExitBegin();
        runningScene_->onExit();
        runningScene_->cleanup();
        releaseAndNull(runningScene_);
    }
    // A scene that was asked for but never shown still has actions holding
    // its nodes; clean it up so they let go.
    if (nextScene_ && nextScene_ != runningScene_) nextScene_->cleanup();
    nextScene_ = nullptr;
    sceneStack_->clear();
    stopRunning();
    releaseStatsLabels();
    // Shared registries go in a fixed order: caches of things built from
    // files first, then file access and the settings behind them.
    BMFontConfiguration::purgeCachedData();
    AnimationCache::destroyShared();
    // Sprite frames hold textures, so they go before the textures do.
    SpriteFrameCache::destroyShared();
    TextureCache::destroyShared();
    ShaderCache::purgeShared();
    FileUtils::destroyShared();
    Configuration::destroyShared();
    UserDefault::destroyShared();
    gl::invalidateStateCache();
    if (view_) view_->setKeyReceivers(nullptr, nullptr);
    if (view_) view_->closeView();
    view_ = nullptr;
    // Kept last: this may drop the final reference and destroy the director.
    release();
}

void Director::setDisplayStats(bool on) {
    displayStats_ = on;
    // Turning statistics off keeps the labels; turning them on builds them only if they are
    // missing.
    if (on && !fpsLabel_) createStatsLabels();
}

void Director::releaseStatsLabels() {
    releaseAndNull(fpsLabel_);
    releaseAndNull(spfLabel_);
    releaseAndNull(drawsLabel_);
}

void Director::createStatsLabels() {
    if (!view_) return;  // the labels are laid out on the view
    // Earlier labels and their texture are dropped, so the new ones match the current design
    // resolution.
    if (fpsLabel_ && spfLabel_) {
        releaseStatsLabels();
        TextureCache::shared()->removeTextureForKey("vm_fps_images");
        FileUtils::shared()->forgetResolvedPaths();
    }
    // The digits are drawn in a 16-bit format: they only need white and clear.
    const PixelFormat previousFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    Texture2D* texture = nullptr;
    if (Image* digits = makeStatsDigitsImage()) {
        texture = TextureCache::shared()->addUIImage(digits, "vm_fps_images");
        digits->release();
    }
    Texture2D::setDefaultAlphaPixelFormat(previousFormat);
    // Without the texture no labels exist, and drawStats draws none.
    if (!texture) return;

    // Example: a design height of 640 gives scale 2, placing the three labels 0, 34 and 68 points
    // above the visible origin.
    const float scale = view_->getDesignResolution().height / 320.0f;
    const Point origin = view_->getVisibleOrigin();
    auto makeLabel = [&](const char* text, float y) {
        auto* label = new LabelAtlas();
        label->setIgnoreContentScaleFactor(true);
        if (!label->initWithString(text, texture, 12, 32, '.')) {
            label->release();
            // A failed label leaves its field null, and drawStats then shows none of the three.
            return static_cast<LabelAtlas*>(nullptr);
        }
        label->setScale(scale);
        label->setPosition(origin.x, origin.y + y * scale);
        return label;
    };
    fpsLabel_ = makeLabel("00.0", 0);
    spfLabel_ = makeLabel("0.000", 17);
    drawsLabel_ = makeLabel("000", 34);
}

void Director::drawStats() {
    ++framesSinceStats_;
    accumulatedTime_ += deltaTime_;
    if (displayStats_ && fpsLabel_ && spfLabel_ && drawsLabel_) {
        // The labels are refreshed about twice a second. Example: 31 frames over 0.516 s give 60.1
        // frames per second.
        if (accumulatedTime_ > 0.5f) {
            char text[16];
            std::snprintf(text, sizeof text, "%.3f", secondsPerFrame_);
            spfLabel_->setString(text);
            frameRate_ = static_cast<float>(framesSinceStats_) / accumulatedTime_;
            framesSinceStats_ = 0;
            accumulatedTime_ = 0;
            std::snprintf(text, sizeof text, "%.1f", frameRate_);
            fpsLabel_->setString(text);
            // The counter was reset after the previous frame's labels, so this counts only this
            // frame's scene draws.
            std::snprintf(text, sizeof text, "%4lu", static_cast<unsigned long>(gl::drawCalls()));
            drawsLabel_->setString(text);
        }
        drawsLabel_->visit();
        fpsLabel_->visit();
        spfLabel_->visit();
    }
    gl::resetDrawCalls();
}

void DisplayLinkDirector::setAnimationInterval(double seconds) {
    animationInterval_ = seconds;
    // A running director restarts so the Application gets the new interval; a stopped one only
    // stores it.
    if (!stopped_) {
        stopRunning();
        startRunning();
    }
}

void DisplayLinkDirector::startRunning() {
    // The timer restarts here, so the first delta leaves out the time spent stopped or starting
    // up.
    lastUpdate_ = now();
    stopped_ = false;
    if (Application* app = Application::shared()) app->setAnimationInterval(animationInterval_);
}

void DisplayLinkDirector::runFrame() {
    // An end request is taken at the start of a frame; tearDown runs in place of drawing.
    if (endRequested_) {
        endRequested_ = false;
        tearDown();
        return;
    }
    if (!stopped_) {
        drawFrame();
        // Each drawn frame ends by draining the current pool; a stopped director neither draws nor
        // drains.
        AutoreleasePoolStack::shared().popPool();
    }
}

}  // namespace vm
