/*
 * Builds GL programs whose vertex and fragment shaders are each compiled with the built-in uniform
 * header placed in front, links them, and feeds the built-in uniforms on every draw. The calls go
 * in order: initWithSources, bindAttribute, link, updateUniforms, then setUniformsForBuiltins per
 * draw. Every uniform setter passes through a byte cache keyed by location. Repeating the last
 * value therefore costs no GL call, and uniformUploads counts only real uploads.
 */
#include "engine/render/GLProgram.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/MatrixStack.h"

namespace vm {

// Indexed by BuiltinUniform, so the order must match the enum. VM_Texture0 is absent from the
// header, so a shader that samples it declares it itself.
const char* const GLProgram::UniformNames[BuiltinUniformCount] = {
    "VM_PMatrix", "VM_MVMatrix", "VM_MVPMatrix", "VM_Time",
    "VM_SinTime", "VM_CosTime", "VM_Random01", "VM_Texture0",
};

const char* const GLProgram::UniformHeader =
    "uniform mat4 VM_PMatrix;\n"
    "uniform mat4 VM_MVMatrix;\n"
    "uniform mat4 VM_MVPMatrix;\n"
    "uniform vec4 VM_Time;\n"
    "uniform vec4 VM_SinTime;\n"
    "uniform vec4 VM_CosTime;\n"
    "uniform vec4 VM_Random01;\n"
    "//VM INCLUDES END\n\n";

// Shaders are still held here only when link never ran, since link deletes and zeroes them.
GLProgram::~GLProgram() {
    if (vertexShader_) glDeleteShader(vertexShader_);
    if (fragmentShader_) glDeleteShader(fragmentShader_);
    if (program_) gl::deleteProgram(program_);
}

// A null source skips that stage. The uniform cache is emptied because remembered values belong to
// the locations of an earlier program.
bool GLProgram::initWithSources(const char* vertexSource, const char* fragmentSource) {
    program_ = glCreateProgram();
    if (vertexSource && !compileShader(&vertexShader_, GL_VERTEX_SHADER, vertexSource)) return false;
    if (fragmentSource && !compileShader(&fragmentShader_, GL_FRAGMENT_SHADER, fragmentSource)) return false;
    if (vertexShader_) glAttachShader(program_, vertexShader_);
    if (fragmentShader_) glAttachShader(program_, fragmentShader_);
    uniformCache_.clear();
    return true;
}

bool GLProgram::compileShader(uint32_t* shader, uint32_t type, const char* source) {
    // The header goes first, and the null lengths make GL read both strings up to their
    // terminators.
    const GLchar* sources[] = {UniformHeader, source};
    *shader = glCreateShader(type);
    glShaderSource(*shader, 2, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status) return true;

    // A failed compile is reported and refused rather than ending the
    // process: the caller decides whether it can do without the program.
    GLint logLength = 0;
    glGetShaderiv(*shader, GL_INFO_LOG_LENGTH, &logLength);
    // At least one byte, so a driver reporting an empty log still yields a valid, empty C string
    // to print.
    std::vector<char> log(static_cast<size_t>(logLength > 0 ? logLength : 1), '\0');
    glGetShaderInfoLog(*shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::fprintf(stderr, "GLProgram: %s shader does not compile:\n%s\n%s\n",
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data(), source);
    // Zeroed after deletion so the destructor does not delete it again.
    glDeleteShader(*shader);
    *shader = 0;
    return false;
}

// Bindings take effect at the next link, so call this between initWithSources and link.
void GLProgram::bindAttribute(const char* name, uint32_t slot) {
    glBindAttribLocation(program_, slot, name);
}

bool GLProgram::link() {
    glLinkProgram(program_);
    // Shaders are released right after linking, whether or not it succeeds. GL keeps attached
    // shader objects alive while the program holds them, and zeroing stops the destructor from
    // deleting them twice.
    if (vertexShader_) glDeleteShader(vertexShader_);
    if (fragmentShader_) glDeleteShader(fragmentShader_);
    vertexShader_ = fragmentShader_ = 0;
    GLint status = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &status);
    if (status) return true;
    GLint logLength = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<char> log(static_cast<size_t>(logLength > 0 ? logLength : 1), '\0');
    glGetProgramInfoLog(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::fprintf(stderr, "GLProgram: program %u does not link:\n%s\n", program_, log.data());
    return false;
}

// Locations are -1 for names the program lacks or the compiler dropped, and the setters ignore -1.
// use() comes before the sampler upload because glUniform writes to the current program.
void GLProgram::updateUniforms() {
    for (int i = 0; i < BuiltinUniformCount; ++i)
        uniformLocations_[i] = glGetUniformLocation(program_, UniformNames[i]);
    usesTime_ = uniformLocations_[UniformTime] != -1 || uniformLocations_[UniformSinTime] != -1 ||
                uniformLocations_[UniformCosTime] != -1;
    use();
    setUniformLocationWith1i(uniformLocations_[UniformSampler], 0);
}

void GLProgram::use() { gl::useProgram(program_); }

int32_t GLProgram::getUniformLocation(const char* name) const {
    return glGetUniformLocation(program_, name);
}

// Compares raw bytes. A float 0.5 sent twice to one location is inserted and returns true the
// first time, then returns false the second time, so no GL call is made. A different size, as when
// an array count changes, counts as a change.
bool GLProgram::updateUniformCache(int32_t location, const void* data, size_t size) {
    if (location < 0) return false;
    auto found = uniformCache_.find(location);
    if (found != uniformCache_.end()) {
        std::vector<uint8_t>& stored = found->second;
        if (stored.size() == size && std::memcmp(stored.data(), data, size) == 0) return false;
        stored.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return true;
    }
    uniformCache_.emplace(location, std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                                         static_cast<const uint8_t*>(data) + size));
    return true;
}

void GLProgram::setUniformLocationWith1i(int32_t location, int32_t value) {
    if (!updateUniformCache(location, &value, sizeof value)) return;
    glUniform1i(location, value);
    ++uniformUploads_;
}

void GLProgram::setUniformLocationWith1f(int32_t location, float value) {
    if (!updateUniformCache(location, &value, sizeof value)) return;
    glUniform1f(location, value);
    ++uniformUploads_;
}

void GLProgram::setUniformLocationWith4f(int32_t location, float x, float y, float z, float w) {
    // Goes through the 4fv path, so 4f and 4fv share one 16-byte cache entry per location.
    const float v[4] = {x, y, z, w};
    setUniformLocationWith4fv(location, v, 1);
}

void GLProgram::setUniformLocationWith4fv(int32_t location, const float* values, uint32_t count) {
    if (!updateUniformCache(location, values, sizeof(float) * 4 * count)) return;
    glUniform4fv(location, static_cast<GLsizei>(count), values);
    ++uniformUploads_;
}

void GLProgram::setUniformLocationWithMatrix4fv(int32_t location, const float* matrices, uint32_t count) {
    if (!updateUniformCache(location, matrices, sizeof(float) * 16 * count)) return;
    glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    ++uniformUploads_;
}

void GLProgram::setUniformsForBuiltins() {
    Mat4 projection, modelView;
    gl::getMatrix(gl::Projection, &projection);
    gl::getMatrix(gl::ModelView, &modelView);
    // Sent on every draw, but the cache skips GL while the stacks stay unchanged.
    Mat4 mvp = projection * modelView;
    setUniformLocationWithMatrix4fv(uniformLocations_[UniformPMatrix], projection.m, 1);
    setUniformLocationWithMatrix4fv(uniformLocations_[UniformMVMatrix], modelView.m, 1);
    setUniformLocationWithMatrix4fv(uniformLocations_[UniformMVPMatrix], mvp.m, 1);

    if (usesTime_) {
        // Time of the frames drawn, not of the wall clock: it stands still
        // while the director is stopped.
        Director* director = Director::shared();
        // With 120 frames at an interval of 1/60, t is 2: VM_Time becomes (0.2, 2, 4, 8) and
        // VM_SinTime (0.25, 0.5, 1, sin 2).
        float t = static_cast<float>(director->getTotalFrames() * director->getAnimationInterval());
        setUniformLocationWith4f(uniformLocations_[UniformTime], t / 10, t, 2 * t, 4 * t);
        setUniformLocationWith4f(uniformLocations_[UniformSinTime], t / 8, t / 4, t / 2, std::sin(t));
        setUniformLocationWith4f(uniformLocations_[UniformCosTime], t / 8, t / 4, t / 2, std::cos(t));
    }
    if (uniformLocations_[UniformRandom01] != -1) {
        // Divided by RAND_MAX, not a fixed 32767, so the values stay in 0..1
        // with any C library.
        const float scale = 1.0f / static_cast<float>(RAND_MAX);
        // Fresh values on each call, so this upload is rarely skipped by the cache; the draws
        // share std::rand's sequence with any other caller.
        float x = std::rand() * scale;
        float y = std::rand() * scale;
        float z = std::rand() * scale;
        float w = std::rand() * scale;
        setUniformLocationWith4f(uniformLocations_[UniformRandom01], x, y, z, w);
    }
}

}  // namespace vm
