/*
 * Tests GLProgram and ShaderCache against a live GL context from the GLTest fixture. It covers
 * linking of the built-in programs and their fixed attribute slots, the uniform cache that skips
 * unchanged uploads, the built-in matrix and time uniforms, and refusal of a shader that does not
 * compile. Programs built with the build helper are autoreleased, so a case that runs director
 * frames retains its program first. Results are checked by reading back from GL with
 * glGetUniformfv, glGetAttribLocation and glGetProgramiv.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>

#include "engine/core/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/ShaderCache.h"
#include "tests/support/GLTestContext.h"

using namespace vm;

namespace {

using ShaderPrograms = test::GLTest;

// VM_MVPMatrix is used but declared nowhere in this source, so its declaration must come from what
// initWithSources adds.
const char* const plainVertex = "attribute vec4 a_position;\nvoid main() { gl_Position = VM_MVPMatrix * a_position; }\n";
const char* const plainFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

// Attribute bindings only take effect at the next link, so bindAttribute must come between
// initWithSources and link. updateUniforms runs after the link and before the cases query
// locations.
GLProgram* build(const char* vertex, const char* fragment) {
    auto* p = new GLProgram();
    // Autoreleased at once, so the early null returns leave nothing for the caller to release.
    p->autorelease();
    if (!p->initWithSources(vertex, fragment)) return nullptr;
    p->bindAttribute("a_position", gl::AttribPosition);
    if (!p->link()) return nullptr;
    p->updateUniforms();
    return p;
}

}  // namespace

TEST_F(ShaderPrograms, EveryBuiltInProgramLinksWithItsAttributesInTheFixedSlots) {
    struct Case {
        const char* key;
        // -1 is what glGetAttribLocation returns for an attribute the program lacks or does not
        // use.
        int position, color, texCoord;  // expected slot, -1 when absent
        const char* texCoordName;
        bool sampler;
    } cases[] = {
        {ShaderCache::PositionTextureColor, 0, 1, 2, "a_texCoord", true},
        {ShaderCache::PositionTextureColorAlphaTest, 0, 1, 2, "a_texCoord", true},
        {ShaderCache::PositionColor, 0, 1, -1, "a_texCoord", false},
        {ShaderCache::PositionTexture, 0, -1, 2, "a_texCoord", true},
        {ShaderCache::PositionTextureUColor, 0, -1, 2, "a_texCoord", true},
        {ShaderCache::PositionTextureA8Color, 0, 1, 2, "a_texCoord", true},
        {ShaderCache::PositionUColor, 0, -1, -1, "a_texCoord", false},
        {ShaderCache::PositionLengthTextureColor, 0, 1, 2, "a_texcoord", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        GLProgram* p = ShaderCache::shared()->programForKey(c.key);
        ASSERT_NE(p, nullptr);
        GLuint name = p->getProgram();
        GLint linked = 0;
        glGetProgramiv(name, GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
        EXPECT_EQ(glGetAttribLocation(name, "a_position"), c.position);
        EXPECT_EQ(glGetAttribLocation(name, "a_color"), c.color);
        EXPECT_EQ(glGetAttribLocation(name, c.texCoordName), c.texCoord);
        EXPECT_NE(p->builtinUniformLocation(GLProgram::UniformMVPMatrix), -1);
        EXPECT_EQ(p->builtinUniformLocation(GLProgram::UniformSampler) != -1, c.sampler);
        // None of the built-in programs refers to the time uniforms.
        EXPECT_FALSE(p->usesTime());
    }
    EXPECT_EQ(ShaderCache::shared()->programForKey("NoSuchShader"), nullptr);
}

TEST_F(ShaderPrograms, UniformsAreSentOnlyWhenTheirValueChanges) {
    GLProgram* p = build(plainVertex, plainFragment);
    ASSERT_NE(p, nullptr);
    GLint mvp = p->builtinUniformLocation(GLProgram::UniformMVPMatrix);
    ASSERT_NE(mvp, -1);
    // Snapshot taken after build, since updateUniforms may already have uploaded values.
    uint32_t start = p->uniformUploads();

    Mat4 m = Mat4::translation(1, 2, 3);
    p->setUniformLocationWithMatrix4fv(mvp, m.m, 1);
    // The repeat carries the same sixteen floats, so only one upload is counted.
    p->setUniformLocationWithMatrix4fv(mvp, m.m, 1);
    EXPECT_EQ(p->uniformUploads(), start + 1);
    // Changing a single element is enough for the cache to see a new value and upload it.
    m.m[13] = 5;
    p->setUniformLocationWithMatrix4fv(mvp, m.m, 1);
    EXPECT_EQ(p->uniformUploads(), start + 2);
    GLfloat sent[16];
    // Reads the value back from GL to confirm the new value was really sent.
    glGetUniformfv(p->getProgram(), mvp, sent);
    EXPECT_EQ(sent[13], 5);

    // A uniform the program lacks is ignored and never cached.
    p->setUniformLocationWith1f(-1, 2.0f);
    p->setUniformLocationWith4f(-1, 1, 2, 3, 4);
    // updateUniformCache reports whether an upload is needed; for location -1 it answers false and
    // stores nothing.
    EXPECT_FALSE(p->updateUniformCache(-1, &m, sizeof m));
    EXPECT_EQ(p->uniformUploads(), start + 2);
}

TEST_F(ShaderPrograms, BuiltinMatricesFollowTheStacksAndSkipUnchangedOnes) {
    // Uses all three matrices, so none is optimised away.
    GLProgram* p = build("attribute vec4 a_position;\nvarying vec4 v_mix;\n"
                         "void main() {\n"
                         "    v_mix = VM_PMatrix[0] + VM_MVMatrix[1];\n"
                         "    gl_Position = VM_MVPMatrix * a_position;\n"
                         "}\n",
                         "varying vec4 v_mix;\nvoid main() { gl_FragColor = v_mix; }\n");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->builtinUniformLocation(GLProgram::UniformPMatrix), -1);
    ASSERT_NE(p->builtinUniformLocation(GLProgram::UniformMVMatrix), -1);
    p->use();
    // Makes model-view differ from any value sent earlier, so the first call below uploads.
    gl::translate(0.5f, 0, 0);  // differs from anything sent before
    p->setUniformsForBuiltins();
    uint32_t afterFirst = p->uniformUploads();
    // Nothing changed since the last call, so no uploads are counted.
    p->setUniformsForBuiltins();
    EXPECT_EQ(p->uniformUploads(), afterFirst);

    gl::translate(10, 20, 0);  // model-view and the product change, projection does not
    p->setUniformsForBuiltins();
    // The count rises by two: model-view and the product changed, projection did not.
    EXPECT_EQ(p->uniformUploads(), afterFirst + 2);

    Mat4 projection, modelView;
    gl::getMatrix(gl::Projection, &projection);
    gl::getMatrix(gl::ModelView, &modelView);
    // The expected MVP is projection times model-view, compared element by element.
    Mat4 want = projection * modelView;
    GLfloat sent[16];
    glGetUniformfv(p->getProgram(), p->builtinUniformLocation(GLProgram::UniformMVPMatrix), sent);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(sent[i], want.m[i]) << i;
}

TEST_F(ShaderPrograms, TimeUniformsAreDetectedFromTheSource) {
    // usesTime is true here because the fragment source mentions VM_SinTime.
    GLProgram* timed = build(plainVertex, "void main() { gl_FragColor = vec4(VM_SinTime.w); }\n");
    ASSERT_NE(timed, nullptr);
    EXPECT_TRUE(timed->usesTime());
    GLProgram* plain = build(plainVertex, plainFragment);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->usesTime());
}

TEST_F(ShaderPrograms, ShaderThatDoesNotCompileIsRefusedWithoutEndingTheProcess) {
    testing::internal::CaptureStderr();
    auto* broken = new GLProgram();
    // The compile failure is reported through a false return and a log line, without ending the
    // process.
    EXPECT_FALSE(broken->initWithSources(plainVertex, "void main() { gl_FragColor = nonsense; }\n"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("fragment shader does not compile"), std::string::npos) << log;
    // Created with new and never autoreleased, so it is released directly.
    broken->release();
}

TEST_F(ShaderPrograms, CacheRetainsItsProgramsUntilPurged) {
    GLProgram* p = ShaderCache::shared()->programForKey(ShaderCache::PositionTexture);
    ASSERT_NE(p, nullptr);
    p->retain();
    // held includes the cache's own reference.
    int32_t held = p->retainCount();
    ShaderCache::purgeShared();
    EXPECT_FALSE(ShaderCache::exists());
    // Purging drops exactly the cache's reference, leaving ours.
    EXPECT_EQ(p->retainCount(), held - 1);
    p->release();
    // The next request builds a fresh set.
    EXPECT_NE(ShaderCache::shared()->programForKey(ShaderCache::PositionTexture), nullptr);
}

TEST_F(ShaderPrograms, TimeUniformsCountTheFramesTheDirectorDrew) {
    GLProgram* p = build(plainVertex,
                         "void main() { gl_FragColor = VM_Time + VM_SinTime + VM_CosTime; }\n");
    ASSERT_NE(p, nullptr);
    p->retain();  // each frame drains the pool
    Director* director = Director::shared();
    for (int i = 0; i < 30; ++i) director->runFrame();
    // Time is frames drawn times the animation interval: 30 frames at 1/60 each would give 0.5,
    // just above the bound checked next.
    const float t = static_cast<float>(director->getTotalFrames() * director->getAnimationInterval());
    ASSERT_GT(t, 0.49f);
    p->use();
    // Uploads the time uniforms from the director's clock, to be read back below.
    p->setUniformsForBuiltins();

    struct Case {
        GLProgram::BuiltinUniform uniform;
        float want[4];
    } cases[] = {
        {GLProgram::UniformTime, {t / 10, t, 2 * t, 4 * t}},
        {GLProgram::UniformSinTime, {t / 8, t / 4, t / 2, std::sin(t)}},
        {GLProgram::UniformCosTime, {t / 8, t / 4, t / 2, std::cos(t)}},
    };
    for (const Case& c : cases) {
        GLfloat sent[4];
        glGetUniformfv(p->getProgram(), p->builtinUniformLocation(c.uniform), sent);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(sent[i], c.want[i]) << GLProgram::UniformNames[c.uniform] << i;
    }
    p->release();
}
