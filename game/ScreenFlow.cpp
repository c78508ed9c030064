#include "game/ScreenFlow.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/render/Scene.h"
#include "game/BaseLayer.h"

using namespace vm;

void showScreen(BaseLayer* screen, const char* screenName) {
    if (!screen) {
        std::fprintf(stderr, "murkhollow: the %s screen could not be created; staying on this one\n", screenName);
        return;
    }
    Scene* scene = Scene::create();
    scene->addChild(screen);
    Director::shared()->replaceRunningScene(scene);
}
