#pragma once

#include "engine/render/Color.h"

namespace vm {

// Access to the GL blend factors a drawable node draws with.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

}  // namespace vm
