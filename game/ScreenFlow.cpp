#include "game/ScreenFlow.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/render/Scene.h"
#include "game/BaseLayer.h"
#include "game/Trace.h"

using namespace vm;

void showScreen(BaseLayer* screen) {
    if (!screen) {
        std::fprintf(stderr, "murkhollow: the next screen could not be created; staying on this one\n");
        return;
    }
    Scene* scene = Scene::create();
    scene->addChild(screen);
    trace::event("screen %s", screen->traceName().c_str());
    Director::shared()->replaceRunningScene(scene);
}
