/*
 * Creates and initialises a Layer whose colour cascade restarts from default-constructed values.
 */
#include "engine/render/LayerRGBA.h"

namespace vm {

LayerRGBA* LayerRGBA::create() {
    return createWith(new LayerRGBA(), [](LayerRGBA& l) { return l.init(); });
}

bool LayerRGBA::init() {
    if (!Layer::init()) return false;
    colors_ = ColorCascade{};
    return true;
}

}  // namespace vm
