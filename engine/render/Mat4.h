#pragma once

#include "engine/core/Geometry.h"

namespace vm {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// A 4×4 float matrix stored column-major: element (row r, column c) is
// m[c * 4 + r], the layout glUniformMatrix4fv takes without transposing.
// Products act on column vectors, so A * B applies B first.
//
//   Mat4 mvp = Mat4::orthographic(0, 160, 0, 144, -1024, 1024) * modelView;
struct Mat4 {
    float m[16];

    static Mat4 identity();
    static Mat4 translation(float x, float y, float z);
    static Mat4 scaling(float x, float y, float z);
    // Counter-clockwise about +z, in radians.
    static Mat4 rotationZ(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    // Field of view in degrees, as the usual OpenGL utility perspective.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Mat4 lookAt(Vec3 eye, Vec3 centre, Vec3 up);

    // The 2D transform as a 4×4 matrix acting on x and y, z kept.
    static Mat4 fromAffine(const AffineTransform& t);

    static Mat4 multiply(const Mat4& a, const Mat4& b);
    Mat4 operator*(const Mat4& b) const { return multiply(*this, b); }
    bool operator==(const Mat4& o) const;
    bool operator!=(const Mat4& o) const { return !(*this == o); }

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    // Applies the matrix to (x, y, z, 1) and divides by w.
    Vec3 transformPoint(Vec3 p) const;
};

}  // namespace vm
