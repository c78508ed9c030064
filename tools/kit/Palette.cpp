/*
 * Clamps shade indices into 0..3, so -2 gives shade 0 and 9 gives shade 3, and matches colours
 * exactly against the shade table.
 */
#include "Palette.h"

namespace mkit::palette {

namespace {
const Rgba kShadeTable[kShades] = {
    {33, 32, 16, 255}, {107, 105, 49, 255}, {181, 174, 74, 255}, {255, 247, 123, 255}};
}

Rgba shade(int index) {
    if (index < 0) index = 0;
    if (index >= kShades) index = kShades - 1;
    return kShadeTable[index];
}

Rgba clear() { return Rgba{0, 0, 0, 0}; }
Rgba white() { return Rgba{255, 255, 255, 255}; }

bool isShade(const Rgba& c) {
    for (const Rgba& s : kShadeTable)
        if (c == s) return true;
    return false;
}

}  // namespace mkit::palette
