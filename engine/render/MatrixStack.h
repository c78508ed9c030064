#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Mat4.h"

namespace vm {

// One stack of matrices in the manner of fixed-function OpenGL. It starts
// with a single identity entry, which pop never removes, and room for 30
// entries; a push that finds it full makes room for 50 more.
class MatrixStack {
public:
    static constexpr uint32_t InitialCapacity = 30;
    static constexpr uint32_t Growth = 50;

    MatrixStack();

    void push();  // pushes a copy of the top
    void pop();   // keeps the base entry
    Mat4& top() { return entries_.back(); }
    const Mat4& top() const { return entries_.back(); }
    uint32_t count() const { return static_cast<uint32_t>(entries_.size()); }
    uint32_t capacity() const { return capacity_; }
    const Mat4& at(uint32_t index) const { return entries_[index]; }

private:
    std::vector<Mat4> entries_;
    uint32_t capacity_ = InitialCapacity;
};

namespace gl {

// Values equal the GL constants GL_MODELVIEW, GL_PROJECTION and GL_TEXTURE,
// so callers may pass either.
enum MatrixMode : uint32_t { ModelView = 0x1700, Projection = 0x1701, Texture = 0x1702 };

// The process-wide model-view, projection and texture stacks. Every call
// acts on the stack of the current mode and first creates the stacks (each
// with one identity, mode model-view) if they do not exist.
//
//   gl::pushMatrix();
//   gl::multMatrix(nodeMatrix);
//   ... draw ...
//   gl::popMatrix();
void matrixMode(uint32_t mode);
uint32_t currentMatrixMode();
void pushMatrix();
void popMatrix();
void loadIdentity();
void loadMatrix(const Mat4& m);
void multMatrix(const Mat4& m);  // top = top × m
void translate(float x, float y, float z);
void getMatrix(uint32_t mode, Mat4* out);
const MatrixStack& matrixStack(uint32_t mode);
// Frees the stacks; the next call rebuilds them fresh.
void freeAll();

}  // namespace gl
}  // namespace vm
