/*
 * Implements a matrix stack and the process-wide fixed-function-style stacks built on it. The
 * three stacks sit behind a lazily created static pointer, so every gl function reaches them
 * through stacks(). freeAll drops them, and the next call rebuilds fresh ones.
 */
#include "engine/render/MatrixStack.h"

#include <memory>

namespace vm {

MatrixStack::MatrixStack() {
    entries_.reserve(capacity_);
    entries_.push_back(Mat4::identity());
}

void MatrixStack::push() {
    // capacity_ is counted separately from the vector's own capacity. For example, a push onto 30
    // full entries raises it to 80 and reserves that much.
    if (count() == capacity_) {
        capacity_ += Growth;
        entries_.reserve(capacity_);
    }
    // Copying the top lets nested transforms start from the enclosing matrix.
    entries_.push_back(entries_.back());
}

void MatrixStack::pop() {
    if (entries_.size() > 1) entries_.pop_back();
}

namespace gl {

namespace {

struct Stacks {
    MatrixStack modelView;
    MatrixStack projection;
    MatrixStack texture;
    uint32_t mode = ModelView;

    MatrixStack& forMode(uint32_t m) {
        switch (m) {
        case Projection: return projection;
        case Texture: return texture;
        // Any mode other than Projection or Texture maps to model-view. matrixMode never stores
        // such a mode, but getMatrix and matrixStack pass their argument straight through.
        default: return modelView;
        }
    }
};

std::unique_ptr<Stacks>& stacksSlot() {
    static std::unique_ptr<Stacks> stacks;
    return stacks;
}

Stacks& stacks() {
    auto& slot = stacksSlot();
    if (!slot) slot = std::make_unique<Stacks>();
    return *slot;
}

MatrixStack& current() {
    Stacks& s = stacks();
    return s.forMode(s.mode);
}

}  // namespace

void matrixMode(uint32_t mode) {
    // An unknown mode is ignored, as GL would reject it.
    if (mode == ModelView || mode == Projection || mode == Texture) stacks().mode = mode;
}

uint32_t currentMatrixMode() { return stacks().mode; }
void pushMatrix() { current().push(); }
void popMatrix() { current().pop(); }
void loadIdentity() { current().top() = Mat4::identity(); }
void loadMatrix(const Mat4& m) { current().top() = m; }

void multMatrix(const Mat4& m) {
    Mat4& top = current().top();
    // Right-multiplying makes m act before the transforms already on the stack, so a child's
    // matrix applies inside its parent's.
    top = top * m;
}

void translate(float x, float y, float z) { multMatrix(Mat4::translation(x, y, z)); }

void getMatrix(uint32_t mode, Mat4* out) { *out = stacks().forMode(mode).top(); }

const MatrixStack& matrixStack(uint32_t mode) { return stacks().forMode(mode); }

void freeAll() { stacksSlot().reset(); }

}  // namespace gl
}  // namespace vm
