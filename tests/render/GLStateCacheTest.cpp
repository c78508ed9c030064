/*
 * Tests the gl:: state cache, which sits in front of GL calls and counts the calls it lets through
 * in stateCacheCounters. Each case drives a wrapper such as useProgram, bindTexture2D, blendFunc
 * or enableVertexAttribs, checks the counter to see whether GL was reached, and reads the real
 * state back with glGet calls. invalidateStateCache forgets all cached state, so the next call
 * reaches GL again. The delete wrappers forget a name, so a newly created object that reuses the
 * name is still bound.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "engine/render/GLStateCache.h"
#include "engine/render/GLProgram.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/ShaderCache.h"
#include "tests/support/GLTestContext.h"

using namespace vm;

namespace {

using StateCache = test::GLTest;

// Reads the program GL really has bound, not the cached one.
GLuint currentProgram() {
    GLint p = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return static_cast<GLuint>(p);
}

bool attribEnabled(GLuint slot) {
    GLint on = 0;
    glGetVertexAttribiv(slot, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    return on != 0;
}

}  // namespace

TEST_F(StateCache, SameProgramTwiceIssuesOneCallUntilTheCacheIsInvalidated) {
    GLuint a = ShaderCache::shared()->programForKey(ShaderCache::PositionColor)->getProgram();
    GLuint b = ShaderCache::shared()->programForKey(ShaderCache::PositionTexture)->getProgram();
    // Invalidating and resetting here stops the programForKey calls above from affecting the
    // counts.
    gl::invalidateStateCache();
    gl::resetStateCacheCounters();

    gl::useProgram(a);
    gl::useProgram(a);
    // The second identical call is absorbed by the cache.
    EXPECT_EQ(gl::stateCacheCounters().useProgram, 1u);
    EXPECT_EQ(currentProgram(), a);
    gl::useProgram(b);
    gl::useProgram(a);
    // Switching to b and back to a reaches GL twice, so the count goes from 1 to 3.
    EXPECT_EQ(gl::stateCacheCounters().useProgram, 3u);

    gl::invalidateStateCache();
    gl::useProgram(a);
    // After invalidation even an unchanged program is sent again.
    EXPECT_EQ(gl::stateCacheCounters().useProgram, 4u);
    EXPECT_EQ(currentProgram(), a);
}

TEST_F(StateCache, DeletingTheCurrentProgramMakesTheNextUseReachGL) {
    GLuint doomed = glCreateProgram();
    gl::useProgram(doomed);
    // The wrapper also forgets that the deleted program was current.
    gl::deleteProgram(doomed);
    gl::resetStateCacheCounters();
    // A new program may reuse the deleted name; it must still be bound.
    GLuint fresh = glCreateProgram();
    gl::useProgram(fresh);
    // One call reaches GL even if fresh received the same name as the deleted program.
    EXPECT_EQ(gl::stateCacheCounters().useProgram, 1u);
    gl::useProgram(0);
    gl::deleteProgram(fresh);
}

TEST_F(StateCache, TextureBindingsAreCachedPerUnitAndForgottenOnDelete) {
    GLuint textures[2];
    glGenTextures(2, textures);
    gl::bindTexture2D(textures[0]);
    gl::bindTexture2D(textures[0]);
    // Two identical binds on the same unit reach GL once.
    EXPECT_EQ(gl::stateCacheCounters().bindTexture, 1u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), textures[0]);

    gl::bindTexture2DN(1, textures[0]);  // another unit is another cache entry
    EXPECT_EQ(gl::stateCacheCounters().bindTexture, 2u);
    gl::bindTexture2D(textures[1]);
    // Unit 0 changes from textures[0] to textures[1], so GL is reached.
    EXPECT_EQ(gl::stateCacheCounters().bindTexture, 3u);

    // The wrapper forgets textures[1] as the unit's binding, so a reused name is not mistaken for
    // already bound.
    gl::deleteTexture(textures[1]);
    GLuint again;
    glGenTextures(1, &again);  // may reuse the name just freed
    gl::bindTexture2D(again);
    EXPECT_EQ(gl::stateCacheCounters().bindTexture, 4u);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), again);
    gl::deleteTexture(again);
    gl::deleteTexture(textures[0]);
}

TEST_F(StateCache, BlendOneZeroDisablesBlendingAndAnyOtherPairEnablesIt) {
    // This pair turns blending off instead of setting a function.
    gl::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    gl::resetStateCacheCounters();

    gl::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    gl::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Repeating the same pair is absorbed, so only the first call counts.
    EXPECT_EQ(gl::stateCacheCounters().blendFunc, 1u);

    gl::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // only the source differs
    // A change in either factor alone is enough to reach GL.
    EXPECT_EQ(gl::stateCacheCounters().blendFunc, 2u);
    gl::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Returning to GL_ONE, GL_ZERO only disables blending; no blendFunc call is counted.
    EXPECT_EQ(gl::stateCacheCounters().blendFunc, 2u);
}

TEST_F(StateCache, VertexAttribFlagsToggleOnlyTheSlotsThatChange) {
    gl::enableVertexAttribs(gl::AttribFlagPosition | gl::AttribFlagColor);
    // Two slots go from off to on, so two toggles are counted.
    EXPECT_EQ(gl::stateCacheCounters().attribToggle, 2u);
    EXPECT_TRUE(attribEnabled(gl::AttribPosition));
    EXPECT_TRUE(attribEnabled(gl::AttribColor));
    EXPECT_FALSE(attribEnabled(gl::AttribTexCoords));

    gl::enableVertexAttribs(gl::AttribFlagPosition | gl::AttribFlagColor);
    // The same mask again changes no slot and counts nothing.
    EXPECT_EQ(gl::stateCacheCounters().attribToggle, 2u);

    // Colour off, texture coordinates on: two toggles, position untouched.
    gl::enableVertexAttribs(gl::AttribFlagPosition | gl::AttribFlagTexCoords);
    EXPECT_EQ(gl::stateCacheCounters().attribToggle, 4u);
    EXPECT_TRUE(attribEnabled(gl::AttribPosition));
    EXPECT_FALSE(attribEnabled(gl::AttribColor));
    EXPECT_TRUE(attribEnabled(gl::AttribTexCoords));

    gl::enableVertexAttribs(gl::AttribFlagNone);
    // Position and texture coordinates are both switched off, adding two toggles to reach 6.
    EXPECT_EQ(gl::stateCacheCounters().attribToggle, 6u);
    EXPECT_FALSE(attribEnabled(gl::AttribPosition));
}

TEST_F(StateCache, InvalidationForgetsEverythingAndFreesTheMatrixStacks) {
    gl::useProgram(0);
    gl::bindTexture2D(0);
    gl::blendFunc(GL_SRC_ALPHA, GL_ONE);
    gl::enableVertexAttribs(gl::AttribFlagPosition);
    gl::pushMatrix();
    // Clears the flag, so the true read after invalidation shows that invalidation set it.
    gl::clearProjectionDirty();
    gl::resetStateCacheCounters();

    gl::invalidateStateCache();
    EXPECT_TRUE(gl::isProjectionDirty());
    // pushMatrix left two model-view entries; invalidation cuts the stack back to one.
    EXPECT_EQ(gl::matrixStack(gl::ModelView).count(), 1u);
    gl::useProgram(0);
    gl::bindTexture2D(0);
    gl::blendFunc(GL_SRC_ALPHA, GL_ONE);
    gl::enableVertexAttribs(gl::AttribFlagPosition);  // cached as disabled, so enabled again
    const gl::StateCacheCounters& c = gl::stateCacheCounters();
    EXPECT_EQ(c.useProgram, 1u);
    EXPECT_EQ(c.bindTexture, 1u);
    EXPECT_EQ(c.blendFunc, 1u);
    EXPECT_EQ(c.attribToggle, 1u);
    // Leaves every attribute slot disabled for the next case.
    gl::enableVertexAttribs(gl::AttribFlagNone);
}
