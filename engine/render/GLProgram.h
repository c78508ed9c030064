#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace vm {

// A compiled and linked GL shader program with the engine's built-in
// uniforms (matrices, time, random values, the texture sampler). Every
// shader source is compiled behind a fixed header that declares the
// built-in uniforms, so sources use them without declaring them. Uniform
// setters remember what they last sent and skip GL when nothing changed.
// Owns its GL program; needs a current GL context from creation to
// destruction.
//
//   GLProgram* p = new GLProgram();
//   p->initWithSources(vertexSource, fragmentSource);
//   p->bindAttribute("a_position", gl::AttribPosition);
//   p->link();
//   p->updateUniforms();
class GLProgram : public Object {
public:
    enum BuiltinUniform {
        UniformPMatrix,
        UniformMVMatrix,
        UniformMVPMatrix,
        UniformTime,
        UniformSinTime,
        UniformCosTime,
        UniformRandom01,
        UniformSampler,
        BuiltinUniformCount
    };

    static constexpr const char* AttributeNamePosition = "a_position";
    static constexpr const char* AttributeNameColor = "a_color";
    static constexpr const char* AttributeNameTexCoord = "a_texCoord";
    static const char* const UniformNames[BuiltinUniformCount];
    static const char* const UniformHeader;

    GLProgram() = default;
    ~GLProgram() override;

    // Compiles each non-null source behind the uniform header and attaches
    // the shaders. Returns false, after logging the compiler's messages,
    // when a shader does not compile.
    bool initWithSources(const char* vertexSource, const char* fragmentSource);
    void bindAttribute(const char* name, uint32_t slot);
    // Returns false, after logging the linker's messages, when linking fails.
    bool link();
    // Looks up the built-in uniforms, makes the program current and points
    // the sampler at texture unit 0.
    void updateUniforms();
    void use();
    // Sends the projection, model-view and their product from the matrix
    // stacks, plus time and random values when the program has them.
    void setUniformsForBuiltins();

    int32_t getUniformLocation(const char* name) const;
    int32_t builtinUniformLocation(BuiltinUniform u) const { return uniformLocations_[u]; }
    uint32_t getProgram() const { return program_; }
    bool usesTime() const { return usesTime_; }

    // Each setter sends to GL only when the value differs from the last one
    // sent for that location. Location -1 does nothing.
    void setUniformLocationWith1i(int32_t location, int32_t value);
    void setUniformLocationWith1f(int32_t location, float value);
    void setUniformLocationWith4f(int32_t location, float x, float y, float z, float w);
    void setUniformLocationWith4fv(int32_t location, const float* values, uint32_t count);
    void setUniformLocationWithMatrix4fv(int32_t location, const float* matrices, uint32_t count);

    // Offers bytes to the uniform cache; true when GL must be told.
    bool updateUniformCache(int32_t location, const void* data, size_t size);
    // Number of uniform-setting GL calls this program made; for tests.
    uint32_t uniformUploads() const { return uniformUploads_; }

private:
    bool compileShader(uint32_t* shader, uint32_t type, const char* source);

    uint32_t program_ = 0;
    uint32_t vertexShader_ = 0;
    uint32_t fragmentShader_ = 0;
    int32_t uniformLocations_[BuiltinUniformCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::unordered_map<int32_t, std::vector<uint8_t>> uniformCache_;
    bool usesTime_ = false;
    uint32_t uniformUploads_ = 0;
};

}  // namespace vm
