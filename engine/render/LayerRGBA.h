#pragma once

#include "engine/render/CascadingRGBA.h"
#include "engine/render/Layer.h"

namespace vm {

// A Layer with a colour and an opacity that can cascade to its children,
// by the same rules as NodeRGBA.
class LayerRGBA : public CascadingRGBA<Layer> {
public:
    static LayerRGBA* create();

    bool init() override;
};

}  // namespace vm
