#pragma once

#include <cstdint>

namespace vm {
namespace gl {

// Fixed attribute slots shared by every program.
enum VertexAttrib : uint32_t { AttribPosition = 0, AttribColor = 1, AttribTexCoords = 2 };

// Flags for enableVertexAttribs.
enum VertexAttribFlag : uint32_t {
    AttribFlagNone = 0,
    AttribFlagPosition = 1 << 0,
    AttribFlagColor = 1 << 1,
    AttribFlagTexCoords = 1 << 2,
    AttribFlagPosColorTex = AttribFlagPosition | AttribFlagColor | AttribFlagTexCoords,
};

// The process-wide GL state cache: remembers the current program, the bound
// textures, the blend factors and which attribute arrays are enabled, and
// lets a GL call through only when it would change something. One GL
// thread only.
//
//   gl::useProgram(program->getProgram());    // no GL call if already current
//   gl::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
//   gl::enableVertexAttribs(gl::AttribFlagPosition | gl::AttribFlagColor);
void useProgram(uint32_t program);
void deleteProgram(uint32_t program);
void bindTexture2D(uint32_t texture);
void bindTexture2DN(uint32_t unit, uint32_t texture);
void deleteTexture(uint32_t texture);
void blendFunc(uint32_t src, uint32_t dst);
// Flags not given are disabled.
void enableVertexAttribs(uint32_t flags);
// Forgets everything cached (and frees the matrix stacks), so the next call
// of each function reaches GL. Used when the context is lost or torn down.
void invalidateStateCache();
void setProjectionDirty();
bool isProjectionDirty();
void clearProjectionDirty();

// How many GL calls the cache let through since the last reset, by kind.
// Tests and benchmarks read these to see redundant calls being skipped.
struct StateCacheCounters {
    uint32_t useProgram = 0;
    uint32_t deleteProgram = 0;
    uint32_t bindTexture = 0;
    uint32_t deleteTexture = 0;
    uint32_t blendFunc = 0;     // glBlendFunc
    uint32_t blendEnable = 0;   // glEnable / glDisable (GL_BLEND)
    uint32_t attribToggle = 0;  // glEnable- / glDisableVertexAttribArray
};
const StateCacheCounters& stateCacheCounters();
void resetStateCacheCounters();

// The frame's draw-call counter: every draw adds to it; the director reads
// and resets it when it shows statistics.
void incrementDrawCalls(uint32_t count = 1);
uint32_t drawCalls();
void resetDrawCalls();

}  // namespace gl
}  // namespace vm
