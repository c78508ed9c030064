#include "game/AppDelegate.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/EGLView.h"
#include "engine/render/Scene.h"
#include "game/SplashScreen.h"

using namespace vm;

bool AppDelegate::onLaunch() {
    Director* director = Director::shared();
    director->setView(EGLView::shared());
    director->setProjection(Director::Projection2D);
    Scene* scene = Scene::create();
    SplashScreen* splash = SplashScreen::create();
    if (!splash) return false;
    scene->addChild(splash);
    director->runFirstScene(scene);
    return true;
}

void AppDelegate::onEnterBackground() {
    Director::shared()->stopRunning();
    SimpleAudioEngine::shared()->pauseMusic();
}

void AppDelegate::onEnterForeground() {
    // Also reached by the start-up resizes, before any scene or music
    // exists: then this only starts the director's clock.
    Director::shared()->startRunning();
    SimpleAudioEngine::shared()->resumeMusic();
}
