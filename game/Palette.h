#pragma once

#include "engine/render/Color.h"

// The four shades of the handheld screen, dark to light. Every colour the
// game sets itself comes from here.
namespace palette {

constexpr vm::Color3B darkest{33, 32, 16};
constexpr vm::Color3B dark{107, 105, 49};
constexpr vm::Color3B light{181, 174, 74};
constexpr vm::Color3B lightest{255, 247, 123};

constexpr vm::Color4B opaque(vm::Color3B shade) { return {shade.r, shade.g, shade.b, 255}; }

}  // namespace palette
