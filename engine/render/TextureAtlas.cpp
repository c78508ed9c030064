/*
 * Keeps up to a fixed capacity of quads that share one texture, in a CPU array mirrored by a GL
 * vertex buffer, alongside a fixed index buffer of two triangles per quad. Each change to the
 * array widens a single dirty range [dirtyFrom_, dirtyTo_). drawNumberOfQuads uploads the part of
 * that range it is about to draw, clears the dirty state and issues one indexed draw. Changing the
 * capacity reallocates both arrays, rebuilds the indices and rebuilds both GL buffers, marking
 * everything for upload.
 */
#include "engine/render/TextureAtlas.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/render/GLStateCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace vm {

TextureAtlas* TextureAtlas::create(const std::string& file, uint32_t capacity) {
    return createWith(new TextureAtlas(), [&](TextureAtlas& a) { return a.initWithFile(file, capacity); });
}

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, uint32_t capacity) {
    return createWith(new TextureAtlas(), [&](TextureAtlas& a) { return a.initWithTexture(texture, capacity); });
}

TextureAtlas::~TextureAtlas() {
    freeArrays();
    // Buffers exist only after setupBuffers, and a pair of zeros means none were generated.
    if (buffers_[0] || buffers_[1]) glDeleteBuffers(2, buffers_);
    releaseAndNull(texture_);
}

bool TextureAtlas::initWithFile(const std::string& file, uint32_t capacity) {
    Texture2D* texture = TextureCache::shared()->addImage(file);
    return texture && initWithTexture(texture, capacity);
}

bool TextureAtlas::initWithTexture(Texture2D* texture, uint32_t capacity) {
    // 16384 quads of four vertices is 65536 vertices, the most that 16-bit indices can reach.
    if (capacity > MaxCapacity) return false;
    assignRetained(texture_, texture);
    capacity_ = capacity;
    totalQuads_ = 0;
    // calloc zeroes the quads, so slots never written hold zero vertices.
    quads_ = static_cast<Quad*>(std::calloc(capacity, sizeof(Quad)));
    indices_ = static_cast<uint16_t*>(std::calloc(size_t(capacity) * 6, sizeof(uint16_t)));
    // With capacity 0, a null block is accepted; otherwise any failed allocation undoes
    // everything, including the texture reference.
    if (capacity > 0 && (!quads_ || !indices_)) {
        freeArrays();
        capacity_ = 0;
        releaseAndNull(texture_);
        return false;
    }
    fillIndices();
    // The vertex buffer is sized for the full capacity up front.
    setupBuffers();
    // Marks everything, so the first draw uploads the whole array.
    setDirty(true);
    return true;
}

void TextureAtlas::freeArrays() {
    std::free(quads_);
    std::free(indices_);
    quads_ = nullptr;
    indices_ = nullptr;
}

void TextureAtlas::fillIndices() {
    for (uint32_t i = 0; i < capacity_; ++i) {
        // Quad i uses vertices 4i to 4i+3. Quad 2 gets indices 8, 9, 10, 11, 10, 9, and at
        // capacity 16384 the largest v is 65532, which still fits in 16 bits.
        const auto v = static_cast<uint16_t>(i * 4);
        uint16_t* q = indices_ + i * 6;
        // (top-left, bottom-left, top-right) and (bottom-right, top-right, bottom-left)
        q[0] = v;
        q[1] = v + 1;
        q[2] = v + 2;
        q[3] = v + 3;
        q[4] = v + 2;
        q[5] = v + 1;
    }
}

void TextureAtlas::setupBuffers() {
    // Names survive resizes and are generated only when both are still zero.
    if (!buffers_[0] && !buffers_[1]) glGenBuffers(2, buffers_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    // glBufferData reallocates the buffer at the capacity size and fills it from the array.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Quad)) * capacity_, quads_, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t) * 6) * capacity_, indices_, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::reloadBuffers() {
    buffers_[0] = buffers_[1] = 0;  // the old names died with the old context
    setupBuffers();
    setDirty(true);
}

void TextureAtlas::setTexture(Texture2D* texture) { assignRetained(texture_, texture); }

Quad* TextureAtlas::getQuads() {
    setDirty(true);
    return quads_;
}

void TextureAtlas::setQuads(const Quad* quads, uint32_t count) {
    // Clipped to the capacity: with capacity 64, a count of 100 copies 64.
    count = std::min(count, capacity_);
    if (count && quads) std::memcpy(quads_, quads, sizeof(Quad) * count);
    totalQuads_ = count;
    // A count of 0 marks nothing, since markDirty ignores empty ranges.
    markDirty(0, count);
}

void TextureAtlas::setDirty(bool dirty) {
    dirty_ = dirty;
    dirtyFrom_ = 0;
    // dirtyTo_ is an exclusive end, so true covers slots 0 to capacity_-1.
    dirtyTo_ = dirty ? capacity_ : 0;
}

void TextureAtlas::markDirty(uint32_t from, uint32_t to) {
    // Empty or reversed ranges are ignored.
    if (from >= to) return;
    if (!dirty_) {
        dirty_ = true;
        dirtyFrom_ = from;
        dirtyTo_ = to;
        return;
    }
    // Keeps one span: marking [2,3) and then [10,11) gives [2,11), so the quads between them are
    // uploaded too.
    dirtyFrom_ = std::min(dirtyFrom_, from);
    dirtyTo_ = std::max(dirtyTo_, to);
}

void TextureAtlas::updateQuad(const Quad& quad, uint32_t index) {
    if (index >= capacity_) return;
    // Writing slot 5 of an atlas holding 2 quads makes the total 6, and slots 2 to 4 keep whatever
    // they held.
    totalQuads_ = std::max(totalQuads_, index + 1);
    quads_[index] = quad;
    markDirty(index, index + 1);
}

void TextureAtlas::insertQuad(const Quad& quad, uint32_t index) {
    // An index equal to totalQuads_ appends; a full atlas or a gap refuses the quad silently.
    if (totalQuads_ >= capacity_ || index > totalQuads_) return;
    if (index < totalQuads_)
        std::memmove(quads_ + index + 1, quads_ + index, sizeof(Quad) * (totalQuads_ - index));
    ++totalQuads_;
    quads_[index] = quad;
    // Every quad that moved changed, so the range runs to the new end.
    markDirty(index, totalQuads_);
}

void TextureAtlas::removeQuadAtIndex(uint32_t index) {
    if (index >= totalQuads_) return;
    const uint32_t after = totalQuads_ - index - 1;
    if (after) std::memmove(quads_ + index, quads_ + index + 1, sizeof(Quad) * after);
    --totalQuads_;
    // The range runs from index to the new total.
    markDirty(index, totalQuads_);
}

void TextureAtlas::increaseTotalQuadsWith(uint32_t n) {
    // Adds in 64 bits so a large n cannot wrap, and clamps the result to the capacity.
    totalQuads_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(totalQuads_) + n, capacity_));
}

bool TextureAtlas::resizeCapacity(uint32_t newCapacity) {
    if (newCapacity == capacity_) return true;
    if (newCapacity > MaxCapacity) return false;

    // When realloc fails, the old block stays in quads_, so freeArrays below can still free it.
    auto* quads = static_cast<Quad*>(std::realloc(quads_, sizeof(Quad) * newCapacity));
    if (quads || newCapacity == 0) quads_ = quads;
    auto* indices = static_cast<uint16_t*>(std::realloc(indices_, sizeof(uint16_t) * 6 * newCapacity));
    if (indices || newCapacity == 0) indices_ = indices;
    if (newCapacity > 0 && (!quads || !indices)) {
        freeArrays();
        totalQuads_ = capacity_ = 0;
        setupBuffers();
        return false;
    }

    // New slots are zeroed to match the state calloc gives at init.
    if (newCapacity > capacity_)
        std::memset(static_cast<void*>(quads_ + capacity_), 0, sizeof(Quad) * (newCapacity - capacity_));
    // Shrinking drops the quads past the new capacity.
    totalQuads_ = std::min(totalQuads_, newCapacity);
    capacity_ = newCapacity;
    fillIndices();
    setupBuffers();
    setDirty(true);
    return true;
}

void TextureAtlas::drawNumberOfQuads(uint32_t n, uint32_t start) {
    // A start at or past the capacity draws nothing.
    if (n == 0 || start >= capacity_) return;
    // Clipped to the slots that exist: capacity 64, start 60 and n 10 draw 4 quads.
    n = std::min(n, capacity_ - start);

    gl::bindTexture2D(texture_ ? texture_->getName() : 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    if (dirty_) {
        // Uploads only the overlap with the drawn slots: dirty [0,64) and a draw of 5 quads from
        // 10 upload [10,15).
        const uint32_t from = std::max(dirtyFrom_, start), to = std::min(dirtyTo_, start + n);
        if (from < to) {
            const size_t bytes = sizeof(Quad) * (to - from);
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(sizeof(Quad) * from), GLsizeiptr(bytes), quads_ + from);
            ++uploadCount_;
            uploadedBytes_ += bytes;
        }
        // The dirty state is cleared whether or not anything overlapped.
        setDirty(false);
    }

    // With the vertex buffer bound, each pointer is a byte offset into one QuadVertex.
    gl::enableVertexAttribs(gl::AttribFlagPosColorTex);
    glVertexAttribPointer(gl::AttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
    glVertexAttribPointer(gl::AttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                          reinterpret_cast<const void*>(offsetof(QuadVertex, color)));
    glVertexAttribPointer(gl::AttribTexCoords, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    // The last argument is the byte offset of quad start's first index in the index buffer.
    glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(sizeof(uint16_t) * 6 * size_t(start)));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl::incrementDrawCalls();
}

}  // namespace vm
