#include "engine/render/Scene.h"

namespace vm {

Scene* Scene::create() {
    return createWith(new Scene(), [](Scene& s) { return s.init(); });
}

Scene::Scene() { positionIgnoresAnchor_ = true; }

bool Scene::init() {
    // Director hookup: contentSize = the director's window size.
    return true;
}

}  // namespace vm
