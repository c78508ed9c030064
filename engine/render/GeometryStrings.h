#pragma once

#include <string>

#include "engine/core/Geometry.h"

namespace vm {

// The text forms of points, sizes and rectangles in sprite sheets:
// "{x,y}", "{w,h}" and "{{x,y},{w,h}}", numbers read as C decimals.
// The plain forms give zeros for malformed text; the sheet loader uses the
// strict read* forms below and refuses the sheet instead.
//
//   Rect r = rectFromString("{{2,4},{10,20}}");   // (2, 4, 10, 20)
Point pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

// The same forms read strictly: false when the text is malformed or a part
// is not wholly a finite number, so a loader can refuse instead of guessing.
bool readNumber(const std::string& text, float& out);
bool readPoint(const std::string& text, Point& out);
bool readSize(const std::string& text, Size& out);
bool readRect(const std::string& text, Rect& out);

}  // namespace vm
