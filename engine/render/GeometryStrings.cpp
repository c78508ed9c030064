#include "engine/render/GeometryStrings.h"

#include <cstdlib>

namespace vm {

namespace {

// "{a,b}": a '{', a later '}', no other brace between them, and exactly two
// non-empty parts separated by one comma.
bool parsePair(const std::string& text, float& first, float& second) {
    size_t open = text.find('{');
    if (open == std::string::npos) return false;
    size_t close = text.find('}', open + 1);
    if (close == std::string::npos) return false;
    std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.find('{') != std::string::npos) return false;
    size_t comma = inner.find(',');
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return false;
    std::string a = inner.substr(0, comma), b = inner.substr(comma + 1);
    if (a.empty() || b.empty()) return false;
    first = static_cast<float>(std::atof(a.c_str()));
    second = static_cast<float>(std::atof(b.c_str()));
    return true;
}

}  // namespace

Point pointFromString(const std::string& text) {
    float x = 0, y = 0;
    if (!parsePair(text, x, y)) return Point();
    return Point(x, y);
}

Size sizeFromString(const std::string& text) {
    float w = 0, h = 0;
    if (!parsePair(text, w, h)) return Size();
    return Size(w, h);
}

Rect rectFromString(const std::string& text) {
    // The outer braces: the first '{' and the third '}' (the point's and the
    // size's come before it).
    size_t open = text.find('{');
    size_t close = std::string::npos;
    for (size_t i = 0, from = 0; i < 3; ++i, from = close + 1) {
        close = text.find('}', from);
        if (close == std::string::npos) return Rect();
    }
    if (open == std::string::npos || close <= open) return Rect();
    std::string inner = text.substr(open + 1, close - open - 1);
    // The point part ends at the first comma after its closing brace.
    size_t pointClose = inner.find('}');
    if (pointClose == std::string::npos) return Rect();
    size_t comma = inner.find(',', pointClose);
    if (comma == std::string::npos) return Rect();
    float x, y, w, h;
    if (!parsePair(inner.substr(0, comma), x, y) || !parsePair(inner.substr(comma + 1), w, h)) return Rect();
    return Rect(x, y, w, h);
}

}  // namespace vm
