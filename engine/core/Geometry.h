/*
 * Value types for positions in the design resolution. Point and Size combine into Rect, which
 * tests containment against its edges, and AffineTransform maps points, composes with another
 * transform and inverts. All but inversion are constexpr, so they can be evaluated at compile
 * time.
 */
#pragma once

namespace vm {

// Points of the design resolution: origin bottom left, y up, one point per
// logical pixel.
struct Point {
    float x = 0;
    float y = 0;
    constexpr Point() = default;
    constexpr Point(float x, float y) : x(x), y(y) {}
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(Point o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Point o) const { return !(*this == o); }
};

struct Size {
    float width = 0;
    float height = 0;
    constexpr Size() = default;
    constexpr Size(float width, float height) : width(width), height(height) {}
    constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(Size o) const { return !(*this == o); }
};

struct Rect {
    Point origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(Point origin, Size size) : origin(origin), size(size) {}
    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    // The edges count as inside: Rect(0, 0, 10, 10) contains (10, 10) and (0, 0).
    constexpr bool containsPoint(Point p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty
struct AffineTransform {
    // These defaults form the identity matrix, which is what identity() returns through its empty
    // braces; a default-constructed transform leaves every point unchanged.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after other: (this ∘ other)
    constexpr AffineTransform concat(const AffineTransform& t2) const {
        // Points go through this first and then t2. Example: this scales by 2 (a = d = 2) and t2
        // moves by tx = 5. The result has a = 2 and tx = 0·1 + 0·0 + 5 = 5, so (1, 0) maps to (7,
        // 0).
        return {a * t2.a + b * t2.c, a * t2.b + b * t2.d, c * t2.a + d * t2.c,
                c * t2.b + d * t2.d, tx * t2.a + ty * t2.c + t2.tx, tx * t2.b + ty * t2.d + t2.ty};
    }
    AffineTransform inverted() const {
        // det holds the reciprocal of the determinant. The linear part is the standard 2×2
        // inverse, and the new translation is the old one negated and mapped through that inverse.
        float det = 1.0f / (a * d - b * c);
        return {det * d, -det * b, -det * c, det * a, det * (c * ty - d * tx), det * (b * tx - a * ty)};
    }
};

}  // namespace vm
