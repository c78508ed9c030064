#include "game/ScreenFlow.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/render/Scene.h"
#include "game/BaseLayer.h"
#include "game/Trace.h"

using namespace vm;

namespace {

// The failed screen took the keyboard in its initialiser and let it go when
// it was destroyed; the screen that stays must have it back, or it would
// show but never answer a key.
void keepCurrentScreen() {
    Scene* scene = Director::shared()->getRunningScene();
    Array* children = scene ? scene->getChildren() : nullptr;
    if (!children || children->count() == 0) return;
    if (auto* current = dynamic_cast<BaseLayer*>(children->at(0))) {
        current->setKeyboardEnabled(false);
        current->setKeyboardEnabled(true);
    }
}

}  // namespace

void showScreen(BaseLayer* screen) {
    if (!screen) {
        std::fprintf(stderr, "murkhollow: the next screen could not be created; staying on this one\n");
        keepCurrentScreen();
        return;
    }
    Scene* scene = Scene::create();
    scene->addChild(screen);
    trace::event("screen %s", screen->traceName().c_str());
    Director::shared()->replaceRunningScene(scene);
}
