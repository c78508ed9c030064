#pragma once

#include "engine/render/CascadingRGBA.h"
#include "engine/render/Node.h"

namespace vm {

// A node with a colour and an opacity that can cascade to its children.
// With cascading off (the default) displayed values equal real ones.
//
//   NodeRGBA* group = NodeRGBA::create();
//   group->setCascadeOpacityEnabled(true);
//   group->setOpacity(128);   // RGBA children now show at half their opacity
class NodeRGBA : public CascadingRGBA<Node> {
public:
    static NodeRGBA* create();
};

}  // namespace vm
