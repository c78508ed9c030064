/*
 * Keeps a shadow copy of GL binding state in one State and passes each setter on to GL only when
 * the requested value differs from the copy, counting every call it lets through. Deleting a
 * program or texture drops the matching entries, so a later bind of a reused id reaches GL again.
 * invalidateStateCache resets every entry to Unknown, so the next call of each setter goes
 * through.
 */
#include "engine/render/GLStateCache.h"

#include <GL/glew.h>

#include "engine/render/MatrixStack.h"

namespace vm {
namespace gl {

namespace {

// Marks a slot whose GL value is not known, so a first call with any ordinary id differs from it
// and reaches GL.
constexpr uint32_t Unknown = 0xFFFFFFFFu;
constexpr uint32_t MaxTextureUnits = 16;

struct State {
    uint32_t program = Unknown;
    uint32_t textures[MaxTextureUnits];
    uint32_t blendSrc = Unknown;
    uint32_t blendDst = Unknown;
    bool attribEnabled[3] = {false, false, false};
    bool projectionDirty = true;

    State() { forgetBindings(); }
    void forgetBindings() {
        program = Unknown;
        for (uint32_t& t : textures) t = Unknown;
        blendSrc = blendDst = Unknown;
        for (bool& a : attribEnabled) a = false;
    }
};

// The function-local static is built on first use, so forgetBindings has filled every texture slot
// before any setter compares against it.
State& state() {
    static State s;
    return s;
}

StateCacheCounters counters;
uint32_t drawCallCount = 0;

}  // namespace

void useProgram(uint32_t program) {
    State& s = state();
    if (program == s.program) return;
    s.program = program;
    glUseProgram(program);
    ++counters.useProgram;
}

void deleteProgram(uint32_t program) {
    State& s = state();
    if (program == s.program) s.program = Unknown;
    glDeleteProgram(program);
    ++counters.deleteProgram;
}

void bindTexture2D(uint32_t texture) { bindTexture2DN(0, texture); }

void bindTexture2DN(uint32_t unit, uint32_t texture) {
    State& s = state();
    // Units past the textures array are ignored with no GL call. glActiveTexture is sent on every
    // bind that gets through, because the active unit itself is not cached.
    if (unit >= MaxTextureUnits) return;
    if (s.textures[unit] == texture) return;
    s.textures[unit] = texture;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    ++counters.bindTexture;
}

void deleteTexture(uint32_t texture) {
    State& s = state();
    for (uint32_t& t : s.textures)
        if (t == texture) t = Unknown;
    glDeleteTextures(1, &texture);
    ++counters.deleteTexture;
}

void blendFunc(uint32_t src, uint32_t dst) {
    State& s = state();
    if (src == s.blendSrc && dst == s.blendDst) return;
    s.blendSrc = src;
    s.blendDst = dst;
    // GL_ONE, GL_ZERO counts as no blending: GL_BLEND is disabled and glBlendFunc is not sent. A
    // second blendFunc(GL_ONE, GL_ZERO) then returns early with no GL call.
    if (src == GL_ONE && dst == GL_ZERO) {
        glDisable(GL_BLEND);
        ++counters.blendEnable;
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(src, dst);
        ++counters.blendEnable;
        ++counters.blendFunc;
    }
}

void enableVertexAttribs(uint32_t flags) {
    State& s = state();
    for (uint32_t slot = 0; slot < 3; ++slot) {
        // Only bits 0 to 2 are read. With flags 0b101, slots 0 and 2 are enabled, and slot 1 is
        // disabled if it was on.
        bool wanted = (flags & (1u << slot)) != 0;
        if (wanted == s.attribEnabled[slot]) continue;
        if (wanted)
            glEnableVertexAttribArray(slot);
        else
            glDisableVertexAttribArray(slot);
        s.attribEnabled[slot] = wanted;
        ++counters.attribToggle;
    }
}

void invalidateStateCache() {
    freeAll();
    State& s = state();
    s.forgetBindings();
    s.projectionDirty = true;
}

void setProjectionDirty() { state().projectionDirty = true; }
bool isProjectionDirty() { return state().projectionDirty; }
void clearProjectionDirty() { state().projectionDirty = false; }

const StateCacheCounters& stateCacheCounters() { return counters; }
void resetStateCacheCounters() { counters = StateCacheCounters{}; }

void incrementDrawCalls(uint32_t count) { drawCallCount += count; }
uint32_t drawCalls() { return drawCallCount; }
void resetDrawCalls() { drawCallCount = 0; }

}  // namespace gl
}  // namespace vm
