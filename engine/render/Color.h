#pragma once

#include <cstdint>

namespace vm {

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(Color3B o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(Color3B o) const { return !(*this == o); }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(Color4B o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Floats 0..1, for GL uniforms and solid-colour layers.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
};

// A pair of GL blend factors (GL_ONE, GL_SRC_ALPHA, ...).
struct BlendFunc {
    uint32_t src = 1;            // GL_ONE
    uint32_t dst = 0x0303;       // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(BlendFunc o) const { return src == o.src && dst == o.dst; }
};

}  // namespace vm
