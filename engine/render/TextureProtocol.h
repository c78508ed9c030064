#pragma once

#include "engine/render/BlendProtocol.h"

namespace vm {

class Texture2D;

// A node that draws from one texture, with the blend factors it uses.
class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

}  // namespace vm
