/*
 * Parses brace-delimited number pairs and nested rectangles from text with one parser that takes a
 * number reader as a parameter. The lenient reader turns any part into a number through atof. The
 * strict reader rejects any part that is not wholly a finite float. The *FromString functions use
 * the lenient path and fall back to default-constructed values. The read* functions use the strict
 * path and write out only on success.
 */
#include "engine/render/GeometryStrings.h"

#include <cmath>
#include <cstdlib>

namespace vm {

namespace {

using NumberReader = bool (*)(const std::string& text, float& out);

// Never fails: atof gives 0 for text it cannot read, so "{a,2}" parses as (0, 2).
bool lenientNumber(const std::string& text, float& out) {
    out = static_cast<float>(std::atof(text.c_str()));
    return true;
}

// The whole part, blanks around it allowed, is one finite number.
bool strictNumber(const std::string& text, float& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod skips leading whitespace, and only blanks and tabs may follow the number. " 2.5\t"
    // gives 2.5, while "2x" gives false, and so does "1e39" because it is above 3.4e38.
    double value = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > 3.4e38) return false;
    out = static_cast<float>(value);
    return true;
}

// "{a,b}": a '{', a later '}', no other brace between them, and exactly two
// non-empty parts separated by one comma.
bool parsePair(const std::string& text, float& first, float& second, NumberReader number = lenientNumber) {
    size_t open = text.find('{');
    if (open == std::string::npos) return false;
    size_t close = text.find('}', open + 1);
    if (close == std::string::npos) return false;
    // Only the text between the braces is parsed; anything before the '{' or after the '}' is not
    // looked at.
    std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.find('{') != std::string::npos) return false;
    size_t comma = inner.find(',');
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return false;
    std::string a = inner.substr(0, comma), b = inner.substr(comma + 1);
    if (a.empty() || b.empty()) return false;
    return number(a, first) && number(b, second);
}

bool parseRect(const std::string& text, Rect& out, NumberReader number) {
    // The outer braces: the first '{' and the third '}' (the point's and the
    // size's come before it).
    size_t open = text.find('{');
    size_t close = std::string::npos;
    // Each pass searches from just past the previous match. For "{{2,4},{10,20}}" the closes are
    // found at 5, 13 and 14, so inner becomes "{2,4},{10,20}".
    for (size_t i = 0, from = 0; i < 3; ++i, from = close + 1) {
        close = text.find('}', from);
        if (close == std::string::npos) return false;
    }
    if (open == std::string::npos || close <= open) return false;
    std::string inner = text.substr(open + 1, close - open - 1);
    // The point part ends at the first comma after its closing brace.
    size_t pointClose = inner.find('}');
    if (pointClose == std::string::npos) return false;
    // In "{2,4},{10,20}" the search starts at 4 and finds the comma at 5, giving "{2,4}" and
    // "{10,20}".
    size_t comma = inner.find(',', pointClose);
    if (comma == std::string::npos) return false;
    float x, y, w, h;
    if (!parsePair(inner.substr(0, comma), x, y, number) || !parsePair(inner.substr(comma + 1), w, h, number))
        return false;
    out = Rect(x, y, w, h);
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
    Rect rect;
    return parseRect(text, rect, lenientNumber) ? rect : Rect();
}

bool readNumber(const std::string& text, float& out) { return strictNumber(text, out); }

bool readPoint(const std::string& text, Point& out) {
    float x, y;
    // out is assigned only after both parts are read, so on failure the caller's value is left as
    // it was.
    if (!parsePair(text, x, y, strictNumber)) return false;
    out = Point(x, y);
    return true;
}

bool readSize(const std::string& text, Size& out) {
    float w, h;
    if (!parsePair(text, w, h, strictNumber)) return false;
    out = Size(w, h);
    return true;
}

bool readRect(const std::string& text, Rect& out) { return parseRect(text, out, strictNumber); }

}  // namespace vm
