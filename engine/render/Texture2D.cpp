/*
 * Makes OpenGL 2D textures from raw pixels, decoded images or PVR files. Each init path calls
 * createName, which deletes any earlier texture, generates a name and binds it. The path then
 * uploads, sets linear filtering with clamped edges, records the size and format, and attaches the
 * position-texture shader. Two file-wide settings shape later loads: the format that images with
 * alpha are converted to, and whether PVR files that do not say are taken as premultiplied. The
 * alias and anti-alias setters rebind the texture before changing its filters.
 */
#include "engine/render/Texture2D.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/data/Compression.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Configuration.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/PVRData.h"
#include "engine/render/ShaderCache.h"

namespace vm {

namespace {

// Read by initWithImage for every image with alpha.
PixelFormat defaultAlphaPixelFormat = PixelFormat::RGBA8888;
// Used only when a PVR file's header does not state premultiplication.
bool pvrImagesHavePremultipliedAlpha = false;

// Picks the largest of 8, 4, 2 and 1 that divides the row length, so GL reads rows without
// padding. A 30-pixel RGB888 row is 90 bytes, which gives 2.
int unpackAlignment(size_t bytesPerRow) {
    if (bytesPerRow % 8 == 0) return 8;
    if (bytesPerRow % 4 == 0) return 4;
    if (bytesPerRow % 2 == 0) return 2;
    return 1;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Drops errors left by earlier calls so the check after an upload sees its own.
void clearGLErrors() {
    // Stops after 16 reads so the loop ends even if errors keep coming.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// GPU limits are gathered on first need and reused after that.
Configuration* gatheredConfiguration() {
    Configuration* config = Configuration::shared();
    if (!config->hasGatheredGPUInfo()) config->gatherGPUInfo();
    return config;
}

}  // namespace

Texture2D::~Texture2D() {
    releaseAndNull(shaderProgram_);
    // A name of 0 means no texture was ever created.
    if (name_) gl::deleteTexture(name_);
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { defaultAlphaPixelFormat = format; }
PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return defaultAlphaPixelFormat; }
void Texture2D::setPVRImagesHavePremultipliedAlpha(bool premultiplied) {
    pvrImagesHavePremultipliedAlpha = premultiplied;
}
bool Texture2D::getPVRImagesHavePremultipliedAlpha() { return pvrImagesHavePremultipliedAlpha; }

void Texture2D::setShaderProgram(GLProgram* program) { assignRetained(shaderProgram_, program); }

void Texture2D::createName() {
    // A second init drops the texture made by the first.
    if (name_) gl::deleteTexture(name_);
    GLuint name = 0;
    glGenTextures(1, &name);
    name_ = name;
    // The parameter and upload calls that follow act on the bound texture, so the bind must come
    // first.
    gl::bindTexture2D(name_);
}

void Texture2D::setFilters(int minFilter, int magFilter) {
    // Binds first, since glTexParameteri changes the bound texture and not necessarily this one.
    gl::bindTexture2D(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}

bool Texture2D::initWithData(const void* pixels, PixelFormat format, uint32_t pixelsWide, uint32_t pixelsHigh,
                             const Size& contentSize) {
    int32_t bits = format == PixelFormat::RGB888 ? 24 : bitsPerPixelForFormat(format);
    // A format with no positive bit count gives 1 byte, which makes the alignment 1. A 17-pixel
    // RGBA8888 row is 68 bytes, which gives 4.
    size_t bytesPerRow = bits > 0 ? size_t(pixelsWide) * size_t(bits) / 8 : 1;
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(bytesPerRow));

    createName();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    uint32_t glFormat = 0, glType = 0;
    // When glUploadFormat gives no GL format, the texture keeps its name and parameters but gets
    // no image, and the method still returns true.
    if (glUploadFormat(format, glFormat, glType))
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), GLsizei(pixelsWide), GLsizei(pixelsHigh), 0, glFormat,
                     glType, pixels);

    contentSizeInPixels_ = contentSize;
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    pixelFormat_ = format;
    // The fraction of the texture width that the content covers: content 100 wide in a 128-pixel
    // texture gives 0.78125. A zero width gives 0 instead of a division by zero.
    maxS_ = pixelsWide ? contentSize.width / float(pixelsWide) : 0;
    maxT_ = pixelsHigh ? contentSize.height / float(pixelsHigh) : 0;
    // Reset here, and initWithImage sets the real value after this call.
    hasPremultipliedAlpha_ = false;
    hasMipmaps_ = false;
    setShaderProgram(ShaderCache::shared()->programForKey(ShaderCache::PositionTexture));
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || !image->getData()) return false;
    uint32_t width = image->getWidth(), height = image->getHeight();
    int32_t maxSize = gatheredConfiguration()->getMaxTextureSize();
    // A missing or non-positive limit rejects every image.
    if (maxSize <= 0 || width > uint32_t(maxSize) || height > uint32_t(maxSize)) return false;

    // An image without alpha always becomes RGB888, whatever the default is.
    PixelFormat format = image->hasAlpha() ? defaultAlphaPixelFormat : PixelFormat::RGB888;
    const uint8_t* pixels = image->getData();
    std::vector<uint8_t> converted;
    // Decoded images with alpha hold RGBA8888, so a conversion is needed only when the default is
    // another format.
    if (image->hasAlpha() && format != PixelFormat::RGBA8888) {
        converted = convertRGBA8888(pixels, size_t(width) * height, format);
        // An empty result means the format cannot be produced from RGBA8888.
        if (converted.empty()) return false;
        pixels = converted.data();
    }
    // The content size equals the pixel size, so maxS and maxT both become 1.
    initWithData(pixels, format, width, height, Size(float(width), float(height)));
    // Must follow initWithData, which clears this flag.
    hasPremultipliedAlpha_ = image->isPremultipliedAlpha();
    return true;
}

bool Texture2D::initWithETCFile(const std::string&) { return false; }

bool Texture2D::initWithPVRFile(const std::string& path) {
    std::string lower = lowerCase(path);
    unsigned char* bytes = nullptr;
    size_t size = 0;
    // Tests the lower-cased copy but reads the original path. ".ccz" is checked before ".gz", so a
    // name holding both is read as a container.
    if (lower.find(".ccz") != std::string::npos) {
        int length = inflateContainerFile(path.c_str(), &bytes);
        // A zero or negative length leaves size 0, and the load fails below.
        size = length > 0 ? size_t(length) : 0;
    } else if (lower.find(".gz") != std::string::npos) {
        int length = inflateGzipFile(path.c_str(), &bytes);
        size = length > 0 ? size_t(length) : 0;
    } else {
        bytes = FileUtils::shared()->readFile(path, "rb", &size);
    }
    bool ok = bytes && size > 0 && initWithPVRData(bytes, size);
    // The buffer is freed on every branch, including a failed parse.
    delete[] bytes;
    return ok;
}

bool Texture2D::initWithPVRData(const uint8_t* bytes, size_t size) {
    Configuration* config = gatheredConfiguration();
    PVRData pvr;
    // The parser is told which GPU formats exist so it can refuse or choose a format for the data.
    if (!pvr.parse(bytes, size, config->supportsPVRTC(), config->supportsBGRA8888())) return false;
    int32_t maxSize = config->getMaxTextureSize();
    if (maxSize <= 0 || pvr.width > uint32_t(maxSize) || pvr.height > uint32_t(maxSize)) return false;

    // Clearing first means the single check after the loop sees only errors from these uploads.
    clearGLErrors();
    createName();
    // Mip levels can have rows of any byte length, so no alignment is assumed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint level = 0;
    // Level 0 is the full size, and each further entry is uploaded at the next mip level.
    for (const PVRData::Level& l : pvr.levels) {
        if (pvr.compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, level, pvr.glInternalFormat, GLsizei(l.width), GLsizei(l.height),
                                   0, GLsizei(l.length), l.data);
        else
            glTexImage2D(GL_TEXTURE_2D, level, GLint(pvr.glInternalFormat), GLsizei(l.width), GLsizei(l.height), 0,
                         pvr.glFormat, pvr.glType, l.data);
        ++level;
    }
    // One failed level discards the whole texture and leaves name_ at 0.
    if (glGetError() != GL_NO_ERROR) {
        gl::deleteTexture(name_);
        name_ = 0;
        return false;
    }
    bool several = pvr.levels.size() > 1;
    // Mipmap filtering is used only when the file supplied more than one level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, several ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    pixelFormat_ = pvr.format;
    pixelsWide_ = pvr.width;
    pixelsHigh_ = pvr.height;
    contentSizeInPixels_ = Size(float(pvr.width), float(pvr.height));
    // A PVR texture is uploaded at its own size, so the content fills it.
    maxS_ = maxT_ = 1;
    // Version 3 headers can state premultiplication; otherwise the class-wide setting decides.
    pvrAlphaPremultiplied_ = pvr.premultipliedKnown ? pvr.premultiplied : pvrImagesHavePremultipliedAlpha;
    hasPremultipliedAlpha_ = pvrAlphaPremultiplied_;
    hasMipmaps_ = several;
    setShaderProgram(ShaderCache::shared()->programForKey(ShaderCache::PositionTexture));
    return true;
}

void Texture2D::setAliasTexParameters() {
    // Keeps using the mip levels when the texture has them.
    setFilters(hasMipmaps_ ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST, GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters() {
    setFilters(hasMipmaps_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR, GL_LINEAR);
}

}  // namespace vm
