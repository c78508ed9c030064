#pragma once

#include <algorithm>
#include <functional>
#include <ostream>

#include "engine/render/Color.h"
#include "engine/render/FrameCapture.h"

namespace murk::test {

// A rectangle of window pixels, rows counted from the top; right and bottom
// are one past the last pixel. Empty when nothing matched.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelBox& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

inline std::ostream& operator<<(std::ostream& out, const PixelBox& b) {
    return out << "[" << b.left << "," << b.right << ")x[" << b.top << "," << b.bottom << ")";
}

// The window pixels of a rectangle given in points (origin bottom left, as
// the game places nodes) at the window's zoom (2 unless told otherwise).
inline PixelBox pixelsOfPoints(float left, float bottom, float width, float height, int zoom = 2) {
    const float z = static_cast<float>(zoom);
    return {static_cast<int>(left * z), static_cast<int>(144 * z - (bottom + height) * z),
            static_cast<int>((left + width) * z), static_cast<int>(144 * z - bottom * z)};
}

// The smallest box around the pixels of frame within area that match.
inline PixelBox boxOf(const vm::FrameCapture& frame, const PixelBox& area,
                      const std::function<bool(const uint8_t* rgba, int x, int y)>& match) {
    PixelBox box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (!match(frame.pixelAt(x, y), x, y)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x + 1);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
}

inline bool sameColour(const uint8_t* rgba, vm::Color3B c) {
    return rgba[0] == c.r && rgba[1] == c.g && rgba[2] == c.b;
}

}  // namespace murk::test
