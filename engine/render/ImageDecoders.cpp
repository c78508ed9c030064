/*
 * Decodes PNG, JPEG, TIFF and WebP bytes from memory into a malloc'd, top-to-bottom,
 * 8-bit-per-component buffer returned through DecodedPixels; on success the caller owns it. Each
 * decoder first resets out, then checks the width and height against DecodeLimits through
 * sizeAllowed before it allocates pixels. Callbacks feed each library from the in-memory buffer
 * and drop its messages. PNG and JPEG failures jump back to a setjmp point in their decoder, which
 * frees what was allocated.
 */
#include "engine/render/ImageDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

// libpng and libjpeg report errors by longjmp. The functions that call
// setjmp below therefore hold no object with a destructor, and every local
// changed after setjmp and read after the jump is volatile.

namespace vm {

namespace {

// The sides are widened to 64 bits so the product cannot overflow. A 16384 x 16384 image passes
// the side test but fails a 2^24 pixel limit at 2^28 pixels; a zero side is refused.
bool sizeAllowed(uint64_t width, uint64_t height, const DecodeLimits& limits) {
    return width > 0 && height > 0 && width <= limits.maxSide && height <= limits.maxSide &&
           width * height <= limits.maxPixels;
}

// ---- PNG

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // offset never exceeds size, so the subtraction cannot wrap. A read past the end raises
    // png_error, which leaves through pngFail instead of copying.
    if (length > source->size - source->offset) png_error(png, "pngReaderCallback failed");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// Must not return, or libpng would carry on after the error; png_longjmp lands at the setjmp in
// decodePng.
[[noreturn]] void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngIgnoreWarning(png_structp, png_const_charp) {}

// ---- JPEG

struct JpegErrors {
    // Placed first so the jpeg_error_mgr pointer that libjpeg keeps in info->err is also the
    // address of the whole struct, which jpegFail casts back to reach jump.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// A progressive stream may announce any number of scans, each a full pass
// over the image; real encoders stay far below this.
constexpr int kMaxJpegScans = 500;

[[noreturn]] void jpegFail(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
void jpegIgnoreMessage(j_common_ptr, int) {}
void jpegIgnoreOutput(j_common_ptr) {}

void jpegCheckProgress(j_common_ptr info) {
    // The monitor receives the common struct, and only a decompressor has a scan number to check.
    if (!info->is_decompressor) return;
    // A stream reaching its 501st scan is abandoned through the same jump as any other error.
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) jpegFail(info);
}

// ---- TIFF

struct TiffSource {
    const uint8_t* data;
    uint64_t size;
    uint64_t offset;
};

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t length) {
    auto* source = static_cast<TiffSource*>(handle);
    // A non-positive request, or a read at or past the end, reports zero bytes.
    if (length <= 0 || source->offset >= source->size) return 0;
    uint64_t count = source->size - source->offset;
    // Copies the smaller of the request and the remainder: with 100 bytes left, a request for 4096
    // returns 100.
    if (uint64_t(length) < count) count = uint64_t(length);
    std::memcpy(buffer, source->data + source->offset, size_t(count));
    source->offset += count;
    return tmsize_t(count);
}

// The source is read-only, so every write fails.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = source->offset;
    else if (whence == SEEK_END) base = source->size;
    else if (whence != SEEK_SET) return toff_t(-1);
    // libtiff seeks relative positions with wrapped unsigned offsets; anything
    // past the end is clamped there, and later reads simply return nothing.
    uint64_t target = base + offset;
    // At offset 100, a SEEK_CUR by 2^64 - 10 wraps to 90; a target of size + 5 becomes size.
    if (target > source->size) target = source->size;
    source->offset = target;
    return target;
}

// The buffer belongs to the caller, so closing releases nothing.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }
// Not mapped: libtiff then copies through tiffRead and never touches our
// buffer in place.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

// Drops libtiff's error and warning messages.
int tiffSilence(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

void premultiplyAlpha(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        // Multiplying by a + 1 and shifting by 8 approximates c * a / 255. a = 255 leaves c
        // unchanged, a = 0 gives 0, and c = 200 with a = 128 gives 200 * 129 >> 8 = 100.
        unsigned a = rgba[3] + 1u;
        rgba[0] = uint8_t((rgba[0] * a) >> 8);
        rgba[1] = uint8_t((rgba[1] * a) >> 8);
        rgba[2] = uint8_t((rgba[2] * a) >> 8);
    }
}

bool decodePng(const uint8_t* data, size_t size, const DecodeLimits& limits, DecodedPixels& out) {
    out = DecodedPixels();
    // The signature is checked before libpng is set up, so non-PNG data costs no allocation.
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngIgnoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }

    PngSource source{data, size, 0};
    // Both start as null, so the jump path can free them at any point, even before they are
    // allocated.
    uint8_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;

    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    png_set_read_fn(png, &source, pngRead);
    // libpng then rejects an oversized side itself inside png_read_info; sizeAllowed below adds
    // the total-pixel bound.
    png_set_user_limits(png, limits.maxSide, limits.maxSide);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!sizeAllowed(width, height, limits)) png_error(png, "image too large");

    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // These transforms bring every colour type to 8-bit RGB, or to RGBA when the image has alpha
    // or a tRNS chunk.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Makes png_read_image fill whole rows of an interlaced image across all its passes.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    size_t channels = png_get_channels(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    // Once the layout is fixed, rowBytes * height is exactly the buffer that the row pointers
    // below cover.
    if ((channels != 3 && channels != 4) || png_get_bit_depth(png, info) != 8 || rowBytes != width * channels)
        png_error(png, "unexpected pixel layout");

    pixels = static_cast<uint8_t*>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + y * rowBytes;
    // The chunks after the pixels are not read: damage there should not
    // cost an image that decoded completely.
    png_read_image(png, rows);

    // On success only rows is freed; pixels passes to out.
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);

    // Only four-channel output is premultiplied; RGB is left as decoded.
    if (channels == 4) premultiplyAlpha(pixels, size_t(width) * height);
    out.pixels = pixels;
    out.length = rowBytes * height;
    out.width = width;
    out.height = height;
    out.hasAlpha = channels == 4;
    out.premultiplied = channels == 4;
    return true;
}

bool decodeJpeg(const uint8_t* data, size_t size, const DecodeLimits& limits, DecodedPixels& out) {
    out = DecodedPixels();
    if (!data || size == 0) return false;

    jpeg_decompress_struct info;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    // The error manager is in place before the setjmp and jpeg_create_decompress, so any libjpeg
    // error from then on reaches the jump path.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegIgnoreMessage;
    errors.manager.output_message = jpegIgnoreOutput;
    uint8_t* volatile pixels = nullptr;

    if (setjmp(errors.jump)) {
        std::free(pixels);
        jpeg_destroy_decompress(&info);
        return false;
    }

    jpeg_create_decompress(&info);
    // Attached before the header is read, so the scan limit covers the whole decode.
    progress.progress_monitor = jpegCheckProgress;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);

    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        // Grayscale, YCbCr and RGB input are all converted to three-component RGB.
        info.out_color_space = JCS_RGB;
        break;
    default:  // CMYK and YCCK would come out with four components
        jpegFail(reinterpret_cast<j_common_ptr>(&info));
    }
    // Checked after the header and before decompression starts or pixels are allocated.
    if (!sizeAllowed(info.image_width, info.image_height, limits)) jpegFail(reinterpret_cast<j_common_ptr>(&info));

    jpeg_start_decompress(&info);
    // Guards the 3-byte row size used below.
    if (info.output_components != 3) jpegFail(reinterpret_cast<j_common_ptr>(&info));
    size_t rowBytes = size_t(info.output_width) * 3;
    size_t height = info.output_height;
    pixels = static_cast<uint8_t*>(std::malloc(rowBytes * height));
    if (!pixels) jpegFail(reinterpret_cast<j_common_ptr>(&info));
    // Each call reads one scanline straight into its own row, placed by output_scanline.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);

    // The dimensions are copied out before jpeg_destroy_decompress releases the decoder.
    out.width = info.output_width;
    out.height = info.output_height;
    jpeg_destroy_decompress(&info);
    out.pixels = pixels;
    out.length = rowBytes * height;
    return true;
}

bool decodeTiff(const uint8_t* data, size_t size, const DecodeLimits& limits, DecodedPixels& out) {
    out = DecodedPixels();
    if (!data || size == 0) return false;

    // The options carry the silent handlers and the allocation cap into the open.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffSilence, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffSilence, nullptr);
    // Strip and tile buffers are bounded by what a maximal image needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(limits.maxPixels * 4 + 65536));

    TiffSource source{data, size, 0};
    TIFF* tiff = TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                   tiffSize, tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) return false;

    // Zero-initialised, so a missing size tag fails sizeAllowed.
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!sizeAllowed(width, height, limits)) {
        TIFFClose(tiff);
        return false;
    }

    size_t pixelCount = size_t(width) * height;
    // One 32-bit word per pixel, so sizeAllowed bounds this at maxPixels * 4 bytes.
    auto* raster = static_cast<uint32_t*>(std::malloc(pixelCount * sizeof(uint32_t)));
    if (!raster) {
        TIFFClose(tiff);
        return false;
    }
    // ORIENTATION_TOPLEFT yields rows top to bottom; the final 0 lets libtiff continue past errors
    // instead of stopping.
    int ok = TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 0);
    // Closed before conversion, because raster no longer depends on the handle.
    TIFFClose(tiff);
    if (!ok) {
        std::free(raster);
        return false;
    }

    // libtiff packs each pixel as a host-order word; spell it out as bytes.
    auto* bytes = reinterpret_cast<uint8_t*>(raster);
    // Converted in place: step i reads word i before overwriting bytes 4i to 4i+3, which belong to
    // that same word, so no unread pixel is touched.
    for (size_t i = 0; i < pixelCount; ++i) {
        uint32_t abgr = raster[i];
        bytes[i * 4 + 0] = uint8_t(TIFFGetR(abgr));
        bytes[i * 4 + 1] = uint8_t(TIFFGetG(abgr));
        bytes[i * 4 + 2] = uint8_t(TIFFGetB(abgr));
        bytes[i * 4 + 3] = uint8_t(TIFFGetA(abgr));
    }
    out.pixels = bytes;
    out.length = pixelCount * 4;
    out.width = width;
    out.height = height;
    out.hasAlpha = true;
    out.premultiplied = true;
    return true;
}

bool decodeWebp(const uint8_t* data, size_t size, const DecodeLimits& limits, DecodedPixels& out) {
    out = DecodedPixels();
    if (!data || size == 0) return false;

    WebPBitstreamFeatures features;
    // Only the header is parsed here, to learn the size before allocating.
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return false;
    // Zero or negative sides are refused before the cast to uint32_t.
    if (features.width <= 0 || features.height <= 0 ||
        !sizeAllowed(uint32_t(features.width), uint32_t(features.height), limits))
        return false;

    size_t stride = size_t(features.width) * 4;
    size_t length = stride * size_t(features.height);
    auto* pixels = static_cast<uint8_t*>(std::malloc(length));
    if (!pixels) return false;
    // length and stride describe the packed buffer, so the decoder writes within it; on failure
    // the buffer is freed here.
    if (!WebPDecodeRGBAInto(data, size, pixels, length, int(stride))) {
        std::free(pixels);
        return false;
    }
    out.pixels = pixels;
    out.length = length;
    out.width = uint32_t(features.width);
    out.height = uint32_t(features.height);
    // The output is RGBA even for streams without alpha, so hasAlpha is set unconditionally.
    out.hasAlpha = true;
    return true;
}

}  // namespace vm
