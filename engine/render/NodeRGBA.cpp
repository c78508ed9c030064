/*
 * Builds a NodeRGBA through createWith, which runs init on it.
 */
#include "engine/render/NodeRGBA.h"

namespace vm {

NodeRGBA* NodeRGBA::create() {
    return createWith(new NodeRGBA(), [](NodeRGBA& n) { return n.init(); });
}

}  // namespace vm
