#pragma once
#include <cstdint>

namespace mkit {

// One RGBA pixel of the content tools' images.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};

// The game's four shades, dark (0) to light (3), and the colours the tools
// may write besides them: full transparency everywhere, and pure white for
// font pages, which the game tints with a shade at run time.
namespace palette {
constexpr int kShades = 4;
Rgba shade(int index);         // index 0..3
Rgba clear();
Rgba white();
bool isShade(const Rgba& c);   // opaque and one of the four shades
}  // namespace palette

}  // namespace mkit
