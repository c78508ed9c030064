#pragma once

#include <string>

#include "engine/core/Geometry.h"

namespace vm {

// The text forms of points, sizes and rectangles in sprite sheets:
// "{x,y}", "{w,h}" and "{{x,y},{w,h}}", numbers read as C decimals.
// Malformed text gives zeros rather than a failure, so a damaged frame
// shows as empty instead of stopping the sheet from loading.
//
//   Rect r = rectFromString("{{2,4},{10,20}}");   // (2, 4, 10, 20)
Point pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

}  // namespace vm
