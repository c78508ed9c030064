/*
 * Loads encoded or raw pixels into an Image that owns one malloc'd buffer. The file entry points
 * check the size through os::status, read the bytes and pass them to initWithImageData. That
 * function picks a decoder by the named or sniffed format and hands the decoder's buffer to adopt.
 * initWithRawData copies the caller's pixels instead. Every init starts with clear, so a failed
 * init leaves an empty image rather than the previous one.
 */
#include "engine/render/Image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/data/FileUtils.h"
#include "engine/platform/FileSystem.h"
#include "engine/render/ImageDecoders.h"

namespace vm {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

Image::~Image() { clear(); }

// Also run by the destructor; free of a null data_ does nothing, so clearing twice costs nothing.
void Image::clear() {
    std::free(data_);
    data_ = nullptr;
    dataLength_ = 0;
    width_ = height_ = 0;
    bitsPerComponent_ = 0;
    hasAlpha_ = isPremultipliedAlpha_ = false;
}

// Takes ownership of a malloc'd buffer without freeing any previous one, so callers clear first.
// The uint16_t casts keep the sizes because every path bounds each side by kMaxSide, 16384. A 10 x
// 20 RGBA image records 800 bytes.
void Image::adopt(uint8_t* pixels, uint32_t width, uint32_t height, bool hasAlpha, bool premultiplied) {
    data_ = pixels;
    dataLength_ = size_t(width) * height * (hasAlpha ? 4 : 3);
    width_ = uint16_t(width);
    height_ = uint16_t(height);
    bitsPerComponent_ = 8;
    hasAlpha_ = hasAlpha;
    isPremultipliedAlpha_ = premultiplied;
}

ImageFormat Image::detectFormat(const uint8_t* bytes, size_t length) {
    if (!bytes) return ImageFormat::Unknown;
    // PNG needs more bytes than its eight-byte signature. TIFF is recognised by its byte-order
    // mark and JPEG by its start marker. WebP is not sniffed and is decoded only when named.
    if (length > 8 && std::memcmp(bytes, kPngSignature, 8) == 0) return ImageFormat::PNG;
    if (length >= 3) {
        if ((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')) return ImageFormat::TIFF;
        if (bytes[0] == 0xFF && bytes[1] == 0xD8) return ImageFormat::JPG;
    }
    return ImageFormat::Unknown;
}

bool Image::initWithImageData(const void* bytes, int64_t length, ImageFormat format, uint32_t width,
                              uint32_t height, int32_t bitsPerComponent) {
    clear();
    if (!bytes || length <= 0) return false;
    const auto* data = static_cast<const uint8_t*>(bytes);
    const auto size = size_t(length);
    if (format == ImageFormat::RawData)
        return initWithRawData(bytes, length, width, height, bitsPerComponent, false);
    // width and height are forwarded only for RawData; decoded formats take their dimensions from
    // the stream.
    if (format == ImageFormat::Unknown) format = detectFormat(data, size);

    DecodeLimits limits{kMaxSide, kMaxPixels};
    DecodedPixels decoded;
    bool ok = false;
    switch (format) {
    case ImageFormat::PNG: ok = decodePng(data, size, limits, decoded); break;
    case ImageFormat::JPG: ok = decodeJpeg(data, size, limits, decoded); break;
    case ImageFormat::TIFF: ok = decodeTiff(data, size, limits, decoded); break;
    case ImageFormat::WEBP: ok = decodeWebp(data, size, limits, decoded); break;
    default: break;
    }
    // An unrecognised or failing format returns false and leaves the image cleared.
    if (!ok) return false;
    adopt(decoded.pixels, decoded.width, decoded.height, decoded.hasAlpha, decoded.premultiplied);
    return true;
}

bool Image::initWithRawData(const void* bytes, int64_t length, uint32_t width, uint32_t height,
                            int32_t bitsPerComponent, bool premultiplied) {
    clear();
    if (!bytes || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    // Always four bytes per pixel: a 2 x 3 image needs 24 bytes, so a 20-byte buffer is refused.
    // Sides of at most 16384 keep the product well within size_t.
    size_t needed = size_t(width) * height * 4;
    // The caller's length bounds the copy: a short buffer is refused, not overread.
    if (length < 0 || uint64_t(length) < needed) return false;
    auto* pixels = static_cast<uint8_t*>(std::malloc(needed));
    if (!pixels) return false;
    std::memcpy(pixels, bytes, needed);
    adopt(pixels, width, height, true, premultiplied);
    // Set after adopt, which writes 8, so getBitsPerComponent reports the caller's value.
    bitsPerComponent_ = bitsPerComponent;
    return true;
}

bool Image::initWithImageFile(const std::string& name, ImageFormat format) {
    clear();
    FileUtils* files = FileUtils::shared();
    size_t size = 0;
    const std::string path = files->resolvePath(name);
    // An oversized file is refused before readFile runs.
    if (os::status(path).size > kMaxFileSize) return false;
    unsigned char* bytes = files->readFile(path, "rb", &size);
    bool ok = bytes && size > 0 && initWithImageData(bytes, int64_t(size), format, 0, 0, 8);
    // The file buffer is released whether or not decoding worked; the decoded pixels are a
    // separate allocation.
    delete[] bytes;
    return ok;
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath, ImageFormat format) {
    clear();
    // Plain stdio rather than FileUtils: the shared file access keeps a
    // path cache that only the main thread may touch. Regular files only:
    // a pipe would block the open, a device such as /dev/zero never end.
    const os::Status info = os::status(fullPath);
    if (info.kind != os::Kind::File || info.size > kMaxFileSize) return false;
    FILE* file = os::open(fullPath, "rb");
    if (!file) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t count;
    // Stops once the buffer exceeds kMaxFileSize. A file that grew after the status check
    // therefore costs at most kMaxFileSize plus one 64 KiB chunk before it is refused.
    while (bytes.size() <= kMaxFileSize && (count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + count);
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    // A read error or an empty file is refused before any decoder is tried.
    if (readError || bytes.empty() || bytes.size() > kMaxFileSize) return false;
    return initWithImageData(bytes.data(), int64_t(bytes.size()), format, 0, 0, 8);
}

}  // namespace vm
