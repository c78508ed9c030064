#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/render/PixelFormat.h"

namespace vm {

class GLProgram;
class Image;

// An OpenGL texture with its size and pixel format. Images are converted to
// the default pixel format for images with alpha (RGB888 without alpha) and
// uploaded at their exact size. Owns its GL texture name and retains its
// shader program; needs a current GL context to be made and destroyed.
//
//   Texture2D* texture = new Texture2D();
//   if (texture->initWithImage(image)) texture->setAliasTexParameters();
//   ...
//   texture->release();
class Texture2D : public Object {
public:
    Texture2D() = default;
    ~Texture2D() override;

    // Uploads pixels (rows bottom to top in GL terms, top to bottom as
    // decoded) in the given format. Always true.
    bool initWithData(const void* pixels, PixelFormat format, uint32_t pixelsWide, uint32_t pixelsHigh,
                      const Size& contentSize);
    // False for a null image, one larger than the driver's maximum texture
    // size, or a default format that images cannot be converted to.
    bool initWithImage(Image* image);
    // A PVR file (version 2 or 3), plain, gzip-wrapped (".gz" in the name)
    // or in a ".ccz" container. The path is used as given.
    bool initWithPVRFile(const std::string& path);
    // ETC textures are not supported on this platform: always false.
    bool initWithETCFile(const std::string& path);

    // Nearest-neighbour sampling, for pixel art.
    void setAliasTexParameters();
    // Linear sampling (the default after an upload).
    void setAntiAliasTexParameters();

    virtual PixelFormat getPixelFormat() const { return pixelFormat_; }
    virtual uint32_t getPixelsWide() const { return pixelsWide_; }
    virtual uint32_t getPixelsHigh() const { return pixelsHigh_; }
    virtual uint32_t getName() const { return name_; }
    virtual float getMaxS() const { return maxS_; }
    virtual void setMaxS(float value) { maxS_ = value; }
    virtual float getMaxT() const { return maxT_; }
    virtual void setMaxT(float value) { maxT_ = value; }
    // Content size in points (pixels divided by the content scale factor, 1).
    virtual Size getContentSize() const { return contentSizeInPixels_; }
    virtual GLProgram* getShaderProgram() const { return shaderProgram_; }
    virtual void setShaderProgram(GLProgram* program);

    Size getContentSizeInPixels() const { return contentSizeInPixels_; }
    bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
    bool hasMipmaps() const { return hasMipmaps_; }

    static int32_t bitsPerPixelForFormat(PixelFormat format) { return vm::bitsPerPixelForFormat(format); }
    // The format images with alpha are converted to (RGBA8888 at start).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    // Whether version 2 PVR files hold premultiplied colours (they cannot say).
    static void setPVRImagesHavePremultipliedAlpha(bool premultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

private:
    bool initWithPVRData(const uint8_t* bytes, size_t size);
    void createName();
    void setFilters(int minFilter, int magFilter);

    bool pvrAlphaPremultiplied_ = true;
    PixelFormat pixelFormat_ = PixelFormat::RGBA8888;
    uint32_t pixelsWide_ = 0;
    uint32_t pixelsHigh_ = 0;
    uint32_t name_ = 0;
    float maxS_ = 0;
    float maxT_ = 0;
    Size contentSizeInPixels_;
    bool hasPremultipliedAlpha_ = false;
    bool hasMipmaps_ = false;
    GLProgram* shaderProgram_ = nullptr;
};

}  // namespace vm
