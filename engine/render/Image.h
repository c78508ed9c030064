#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace vm {

// How the bytes handed to Image are encoded. Unknown means: look at the
// first bytes (PNG, TIFF and JPEG are recognised; WebP must be named).
enum class ImageFormat : int32_t {
    JPG = 0,
    PNG = 1,
    TIFF = 2,
    WEBP = 3,
    RawData = 4,
    Unknown = 5,
};

// Decoded pixels in memory: rows top to bottom, 8 bits per component,
// R G B A when hasAlpha() and R G B otherwise. The image owns its pixel
// buffer; textures copy from it, so it can be dropped once uploaded.
//
//   Image* image = new Image();
//   if (image->initWithImageFile("chars.png")) texture->initWithImage(image);
//   image->release();
//
// Every decoder rejects malformed input by returning false, and refuses
// images larger than kMaxSide on a side or kMaxPixels in total, so hostile
// files cannot make it allocate without bound. Files are read only when
// they are regular files of at most kMaxFileSize bytes.
class Image : public Object {
public:
    static constexpr uint32_t kMaxSide = 16384;
    // 4096 x 4096: 64 MiB decoded, the largest texture every OpenGL 2
    // driver of the last decade takes; the game's pictures are a few
    // hundred pixels on a side.
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 24;
    // A picture within kMaxPixels needs no more in any format read here
    // (PNG and the others compress; an uncompressed TIFF of the largest
    // picture is 64 MiB).
    static constexpr uint64_t kMaxFileSize = uint64_t(64) << 20;

    Image() = default;
    ~Image() override;

    // Resolves the name through FileUtils, then reads and decodes the file.
    bool initWithImageFile(const std::string& name, ImageFormat format = ImageFormat::Unknown);
    // The same for a path that is already resolved; touches no shared cache,
    // so it is safe on the texture loader's thread.
    bool initWithImageFileThreadSafe(const std::string& fullPath,
                                     ImageFormat format = ImageFormat::Unknown);
    // width, height and bitsPerComponent are used for RawData only.
    bool initWithImageData(const void* bytes, int64_t length, ImageFormat format = ImageFormat::Unknown,
                           uint32_t width = 0, uint32_t height = 0, int32_t bitsPerComponent = 8);
    // Copies width × height RGBA pixels; fails when length is too short.
    bool initWithRawData(const void* bytes, int64_t length, uint32_t width, uint32_t height,
                         int32_t bitsPerComponent, bool premultiplied);

    virtual uint16_t getWidth() const { return width_; }
    virtual uint16_t getHeight() const { return height_; }
    virtual int32_t getBitsPerComponent() const { return bitsPerComponent_; }

    const uint8_t* getData() const { return data_; }
    size_t getDataLength() const { return dataLength_; }
    bool hasAlpha() const { return hasAlpha_; }
    bool isPremultipliedAlpha() const { return isPremultipliedAlpha_; }

    // The format the first bytes announce, or Unknown.
    static ImageFormat detectFormat(const uint8_t* bytes, size_t length);

private:
    void adopt(uint8_t* pixels, uint32_t width, uint32_t height, bool hasAlpha, bool premultiplied);
    void clear();

    uint16_t width_ = 0;
    uint16_t height_ = 0;
    int32_t bitsPerComponent_ = 0;
    uint8_t* data_ = nullptr;  // malloc'd, owned
    size_t dataLength_ = 0;
    bool hasAlpha_ = false;
    bool isPremultipliedAlpha_ = false;
};

}  // namespace vm
