/*
 * Holds the built-in GL shader programs and any added ones, keyed by name, in one lazily created
 * shared cache. On first use, shared() compiles each entry of the builtins table, binds its
 * attributes, links it and stores it through addProgram. The cache keeps one retain per stored
 * program and gives it back on replacement or destruction. purgeShared drops the cache so a later
 * shared() builds and compiles a fresh one.
 */
#include "engine/render/ShaderCache.h"

#include <cstdio>

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"

namespace vm {

namespace {

// Null until shared() first runs, and null again after purgeShared.
ShaderCache* sharedCache = nullptr;

// GLSL 1.10: the sources follow the uniform header, so they cannot carry a
// #version line. The precision lines matter only to GL ES.
#define VM_FRAGMENT_PRECISION "#ifdef GL_ES\nprecision lowp float;\n#endif\n"

const char* const PositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main() {
    gl_Position = VM_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const PositionTextureColorFrag = VM_FRAGMENT_PRECISION R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D VM_Texture0;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(VM_Texture0, v_texCoord);
}
)";

// Fragments whose texture alpha is at or below VM_alpha_value are discarded. The rest are tinted
// by the vertex colour.
const char* const PositionTextureColorAlphaTestFrag = VM_FRAGMENT_PRECISION R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D VM_Texture0;
uniform float VM_alpha_value;
void main() {
    vec4 texColor = texture2D(VM_Texture0, v_texCoord);
    if (texColor.a <= VM_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const PositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main() {
    gl_Position = VM_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const PositionColorFrag = VM_FRAGMENT_PRECISION R"(
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

const char* const PositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif
void main() {
    gl_Position = VM_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const PositionTextureFrag = VM_FRAGMENT_PRECISION R"(
varying vec2 v_texCoord;
uniform sampler2D VM_Texture0;
void main() {
    gl_FragColor = texture2D(VM_Texture0, v_texCoord);
}
)";

// The tint is one colour for the whole draw, taken from the u_color uniform, and there is no
// per-vertex colour.
const char* const PositionTextureUColorFrag = VM_FRAGMENT_PRECISION R"(
uniform vec4 u_color;
varying vec2 v_texCoord;
uniform sampler2D VM_Texture0;
void main() {
    gl_FragColor = texture2D(VM_Texture0, v_texCoord) * u_color;
}
)";

// The colour comes from the vertex alone. Only the texture's alpha is used, multiplied into the
// vertex alpha.
const char* const PositionTextureA8ColorFrag = VM_FRAGMENT_PRECISION R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D VM_Texture0;
void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(VM_Texture0, v_texCoord).a);
}
)";

// Both colour and point size come from uniforms, so only the position is a per-vertex attribute.
const char* const PositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main() {
    gl_Position = VM_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// The colour is premultiplied by its alpha here. Note that this source spells its texture
// attribute a_texcoord, in lower case.
const char* const PositionLengthTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif
void main() {
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = VM_MVPMatrix * a_position;
}
)";

// The step function keeps the colour where the texture coordinate lies within unit length of the
// origin. (0.6, 0.8) has length 1, so step(0, 0) = 1 and the colour is kept. (1, 1) has length
// about 1.41 and is cleared to transparent.
const char* const PositionLengthTextureColorFrag = VM_FRAGMENT_PRECISION R"(
varying vec4 v_color;
varying vec2 v_texcoord;
void main() {
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// An attribute name in the shader source and the fixed slot it is bound to.
struct Binding {
    const char* name;
    uint32_t slot;
};

// Only the first attributeCount of the three bindings are used.
struct Builtin {
    const char* key;
    const char* vertex;
    const char* fragment;
    Binding attributes[3];
    int attributeCount;
};

// Each attribute name must match the spelling in its vertex source. Several programs share a
// vertex source and differ only in the fragment source.
const Builtin builtins[] = {
    {ShaderCache::PositionTextureColor, PositionTextureColorVert, PositionTextureColorFrag,
     {{"a_position", gl::AttribPosition}, {"a_color", gl::AttribColor}, {"a_texCoord", gl::AttribTexCoords}}, 3},
    {ShaderCache::PositionTextureColorAlphaTest, PositionTextureColorVert, PositionTextureColorAlphaTestFrag,
     {{"a_position", gl::AttribPosition}, {"a_color", gl::AttribColor}, {"a_texCoord", gl::AttribTexCoords}}, 3},
    {ShaderCache::PositionColor, PositionColorVert, PositionColorFrag,
     {{"a_position", gl::AttribPosition}, {"a_color", gl::AttribColor}}, 2},
    {ShaderCache::PositionTexture, PositionTextureVert, PositionTextureFrag,
     {{"a_position", gl::AttribPosition}, {"a_texCoord", gl::AttribTexCoords}}, 2},
    {ShaderCache::PositionTextureUColor, PositionTextureVert, PositionTextureUColorFrag,
     {{"a_position", gl::AttribPosition}, {"a_texCoord", gl::AttribTexCoords}}, 2},
    {ShaderCache::PositionTextureA8Color, PositionTextureColorVert, PositionTextureA8ColorFrag,
     {{"a_position", gl::AttribPosition}, {"a_color", gl::AttribColor}, {"a_texCoord", gl::AttribTexCoords}}, 3},
    {ShaderCache::PositionUColor, PositionUColorVert, PositionColorFrag,
     {{"a_position", gl::AttribPosition}}, 1},
    {ShaderCache::PositionLengthTextureColor, PositionLengthTextureColorVert, PositionLengthTextureColorFrag,
     {{"a_position", gl::AttribPosition}, {"a_texcoord", gl::AttribTexCoords}, {"a_color", gl::AttribColor}}, 3},
};

}  // namespace

// The first call creates the cache and compiles all built-in programs. This assumes a GL context
// is already current.
ShaderCache* ShaderCache::shared() {
    if (!sharedCache) {
        sharedCache = new ShaderCache();
        sharedCache->loadDefaultPrograms();
    }
    return sharedCache;
}

// This reports whether the cache is there, without creating it.
bool ShaderCache::exists() { return sharedCache != nullptr; }

// The shared pointer is cleared before release, so nothing reached through release sees a cache
// that is being torn down. A later shared() then starts over.
void ShaderCache::purgeShared() {
    ShaderCache* cache = sharedCache;
    sharedCache = nullptr;
    if (cache) cache->release();
}

// Each stored program holds one retain taken in addProgram, which is given back here.
ShaderCache::~ShaderCache() {
    for (auto& entry : programs_) entry.second->release();
}

// Attributes are bound between compiling and linking, because GL applies attribute bindings at
// link time.
void ShaderCache::loadDefaultPrograms() {
    for (const Builtin& b : builtins) {
        auto* program = new GLProgram();
        bool ok = program->initWithSources(b.vertex, b.fragment);
        if (ok) {
            for (int i = 0; i < b.attributeCount; ++i)
                program->bindAttribute(b.attributes[i].name, b.attributes[i].slot);
            ok = program->link();
        }
        if (ok) {
            // Uniform locations are looked up only after a successful link.
            program->updateUniforms();
            addProgram(program, b.key);
        } else {
            // Left out: whoever asks for it gets null and draws nothing.
            std::fprintf(stderr, "ShaderCache: built-in program \"%s\" is unavailable\n", b.key);
        }
        // This drops the reference from new. A stored program stays alive through the retain that
        // addProgram took.
        program->release();
    }
}

// Returns null for an unknown key, and also for a built-in that failed to build.
GLProgram* ShaderCache::programForKey(const std::string& key) const {
    auto found = programs_.find(key);
    return found == programs_.end() ? nullptr : found->second;
}

// The new program is retained before the old one is released. Re-adding the same program under the
// same key therefore never drops it to zero references. A null program is ignored.
void ShaderCache::addProgram(GLProgram* program, const std::string& key) {
    if (!program) return;
    program->retain();
    auto found = programs_.find(key);
    if (found != programs_.end()) {
        found->second->release();
        found->second = program;
    } else {
        programs_.emplace(key, program);
    }
}

}  // namespace vm
