#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/Quad.h"

namespace vm {

class Texture2D;

// Many quads that share one texture, kept in one array and mirrored in one
// GL vertex buffer, drawn with one indexed draw call. Quads that changed
// since the last draw are uploaded by that draw, as one range; the index
// buffer is fixed (two triangles per quad) and changes only on resize.
// Retains its texture; owns its arrays and GL buffers, so it needs a
// current GL context from creation to destruction.
//
//   TextureAtlas* atlas = TextureAtlas::createWithTexture(sheet, 64);
//   atlas->updateQuad(quad, 0);   // slot 0, totalQuads becomes 1
//   atlas->drawQuads();           // uploads slot 0, draws one quad
class TextureAtlas : public Object {
public:
    // Indices are 16-bit and a quad uses four vertices.
    static constexpr uint32_t MaxCapacity = 16384;

    static TextureAtlas* create(const std::string& file, uint32_t capacity);
    static TextureAtlas* createWithTexture(Texture2D* texture, uint32_t capacity);

    TextureAtlas() = default;
    ~TextureAtlas() override;

    // The texture of an image file (through the texture cache).
    bool initWithFile(const std::string& file, uint32_t capacity);
    // False when capacity exceeds MaxCapacity or memory cannot be had.
    bool initWithTexture(Texture2D* texture, uint32_t capacity);

    virtual uint32_t getTotalQuads() const { return totalQuads_; }
    virtual uint32_t getCapacity() const { return capacity_; }
    virtual Texture2D* getTexture() const { return texture_; }
    virtual void setTexture(Texture2D* texture);
    // Writable access to all quads; marks the whole atlas for upload, since
    // the caller may change any of them.
    virtual Quad* getQuads();
    // Copies count quads (at most the capacity) to the start; they become
    // the quads in use.
    virtual void setQuads(const Quad* quads, uint32_t count);
    // Read-only access, which leaves the upload state alone.
    const Quad* quads() const { return quads_; }

    // Writes slot index (below the capacity); totalQuads grows to cover it.
    void updateQuad(const Quad& quad, uint32_t index);
    // Inserts at index (at most totalQuads), moving later quads up; needs a
    // free slot.
    void insertQuad(const Quad& quad, uint32_t index);
    void removeQuadAtIndex(uint32_t index);
    void removeAllQuads() { totalQuads_ = 0; }
    // Counts n more quads as in use (up to the capacity).
    void increaseTotalQuadsWith(uint32_t n);
    // Keeps the quads that fit. False when newCapacity exceeds MaxCapacity
    // (nothing changes) or memory runs out (the atlas is left empty).
    bool resizeCapacity(uint32_t newCapacity);

    void drawQuads() { drawNumberOfQuads(totalQuads_, 0); }
    // Draws n quads from start with one draw call, first uploading what
    // changed among them.
    void drawNumberOfQuads(uint32_t n, uint32_t start);

    // Makes and fills the GL buffers again, as after a lost GL context.
    void reloadBuffers();

    bool isDirty() const { return dirty_; }
    // Marks every quad (true) or none (false) for upload.
    void setDirty(bool dirty);
    // Vertex-buffer uploads made by draws so far and their total size.
    uint32_t uploadCount() const { return uploadCount_; }
    size_t uploadedBytes() const { return uploadedBytes_; }

private:
    void markDirty(uint32_t from, uint32_t to);
    void fillIndices();
    void setupBuffers();
    void freeArrays();

    uint16_t* indices_ = nullptr;
    uint32_t buffers_[2] = {0, 0};  // vertices, indices
    bool dirty_ = false;
    uint32_t dirtyFrom_ = 0;
    uint32_t dirtyTo_ = 0;
    uint32_t totalQuads_ = 0;
    uint32_t capacity_ = 0;
    Texture2D* texture_ = nullptr;
    Quad* quads_ = nullptr;
    uint32_t uploadCount_ = 0;
    size_t uploadedBytes_ = 0;
};

}  // namespace vm
