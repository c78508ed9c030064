/*
 * Builds a Scene that ignores its anchor and takes the director's window size on init.
 */
#include "engine/render/Scene.h"

#include "engine/core/Director.h"

namespace vm {

Scene* Scene::create() {
    return createWith(new Scene(), [](Scene& s) { return s.init(); });
}

Scene::Scene() { positionIgnoresAnchor_ = true; }

bool Scene::init() {
    setContentSize(Director::shared()->getWindowSize());
    return true;
}

}  // namespace vm
