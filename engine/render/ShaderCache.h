#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Object.h"

namespace vm {

class GLProgram;

// Builds the engine's eight built-in shader programs once, on first use,
// and hands them out by key. Retains every program it holds; a node that
// keeps a program retains it too. Needs a current GL context.
//
//   GLProgram* p = ShaderCache::shared()->programForKey(ShaderCache::PositionColor);
class ShaderCache : public Object {
public:
    static constexpr const char* PositionTextureColor = "ShaderPositionTextureColor";
    static constexpr const char* PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
    static constexpr const char* PositionColor = "ShaderPositionColor";
    static constexpr const char* PositionTexture = "ShaderPositionTexture";
    static constexpr const char* PositionTextureUColor = "ShaderPositionTexture_uColor";
    static constexpr const char* PositionTextureA8Color = "ShaderPositionTextureA8Color";
    static constexpr const char* PositionUColor = "ShaderPosition_uColor";
    static constexpr const char* PositionLengthTextureColor = "ShaderPositionLengthTextureColor";

    static ShaderCache* shared();
    static bool exists();
    // Releases the cache and its programs; the next shared() builds anew.
    static void purgeShared();

    // The program registered under key, or null.
    GLProgram* programForKey(const std::string& key) const;
    // Registers (retains) a program under key, replacing any other.
    void addProgram(GLProgram* program, const std::string& key);

private:
    ShaderCache() = default;
    ~ShaderCache() override;
    void loadDefaultPrograms();

    std::unordered_map<std::string, GLProgram*> programs_;
};

}  // namespace vm
