/*
 * Launch and lifecycle hooks of the game's application. onLaunch gives the director the shared
 * view and the 2D projection, builds the first screen and runs it inside a new scene. The
 * background and foreground hooks stop and restart the director's clock, and pause and resume the
 * music with it.
 */
#include "game/AppDelegate.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/EGLView.h"
#include "engine/render/Scene.h"
#include "game/screens/SplashScreen.h"
#include "game/Trace.h"
#include "game/level/Cave.h"

using namespace vm;

bool AppDelegate::onLaunch() {
    Director* director = Director::shared();
    director->setView(EGLView::shared());
    director->setProjection(Director::Projection2D);
    // A positive first level starts directly in that cave; zero or a negative value goes to the
    // splash screen.
    BaseLayer* first = firstLevel_ > 0 ? static_cast<BaseLayer*>(Cave::create(firstLevel_))
                                       : static_cast<BaseLayer*>(SplashScreen::create());
    // A screen that could not be built sets launchFailed_ and ends the launch before any scene is
    // run.
    if (!first) {
        launchFailed_ = true;
        return false;
    }
    Scene* scene = Scene::create();
    scene->addChild(first);
    trace::event("screen %s", first->traceName().c_str());
    director->runFirstScene(scene);
    return true;
}

void AppDelegate::onEnterBackground() {
    // Stopping the director halts frames, so nothing advances while the window is in the
    // background.
    Director::shared()->stopRunning();
    SimpleAudioEngine::shared()->pauseMusic();
}

void AppDelegate::onEnterForeground() {
    // Also reached by the start-up resizes, before any scene or music
    // exists: then this only starts the director's clock.
    Director::shared()->startRunning();
    SimpleAudioEngine::shared()->resumeMusic();
}
