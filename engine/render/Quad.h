#pragma once

#include <cstddef>

#include "engine/render/Color.h"

namespace vm {

// The vertex every textured quad is made of: position, colour, texture
// coordinates, 24 bytes. Sprites, batches, labels and tile layers all keep
// their quads in this layout and hand them to GL as they are.
struct QuadVertex {
    float x = 0, y = 0, z = 0;
    Color4B color;  // white
    float u = 0, v = 0;
};

// Four vertices drawn as a triangle strip, in the order top-left,
// bottom-left, top-right, bottom-right. Texture coordinates run 0..1 across
// the texture, v downward (v = 0 is the image's first row).
struct Quad {
    QuadVertex tl, bl, tr, br;
};

static_assert(sizeof(QuadVertex) == 24, "vertex layout is shared with GL");
static_assert(offsetof(QuadVertex, color) == 12, "colour follows the position");
static_assert(offsetof(QuadVertex, u) == 16, "texture coordinates follow the colour");
static_assert(sizeof(Quad) == 96, "quad layout is shared with GL");

}  // namespace vm
