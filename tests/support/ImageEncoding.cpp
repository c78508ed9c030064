/*
 * Builds encoded image and container files in memory for decoder tests. PNG output goes through a
 * write callback that appends to a byte vector, TIFF through a TiffSink used as a seekable
 * in-memory file, JPEG through libjpeg's memory destination and WebP through libwebp's one-call
 * encoders; the PVR and CCZ makers lay out little- or big-endian header words by hand before the
 * payload. Encoders copy their input pixels before giving rows to libraries that take non-const
 * pointers.
 */
#include "tests/support/ImageEncoding.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

namespace vm::test {

namespace {

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void pngFlush(png_structp) {}

// A growable file image with a cursor; libtiff reads, writes and seeks through it by the callbacks
// below.
struct TiffSink {
    Bytes bytes;
    uint64_t offset = 0;
};

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t length) {
    auto* sink = static_cast<TiffSink*>(handle);
    // Reads at or past the end return 0 bytes; otherwise at most what remains after offset is
    // copied.
    if (sink->offset >= sink->bytes.size()) return 0;
    size_t count = std::min<size_t>(size_t(length), sink->bytes.size() - size_t(sink->offset));
    std::memcpy(buffer, sink->bytes.data() + sink->offset, count);
    sink->offset += count;
    return tmsize_t(count);
}

tmsize_t tiffWrite(thandle_t handle, void* buffer, tmsize_t length) {
    auto* sink = static_cast<TiffSink*>(handle);
    // Since seeks can move the cursor back, a write may overwrite earlier bytes; the vector only
    // grows when end passes its size.
    size_t end = size_t(sink->offset) + size_t(length);
    if (end > sink->bytes.size()) sink->bytes.resize(end);
    std::memcpy(sink->bytes.data() + sink->offset, buffer, size_t(length));
    sink->offset = end;
    return length;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* sink = static_cast<TiffSink*>(handle);
    // Any whence other than SEEK_SET or SEEK_CUR is treated as SEEK_END.
    if (whence == SEEK_SET) sink->offset = offset;
    else if (whence == SEEK_CUR) sink->offset += offset;
    else sink->offset = sink->bytes.size() + offset;
    return sink->offset;
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffSink*>(handle)->bytes.size(); }
// Returning 0 tells libtiff the data cannot be mapped, so all access goes through tiffRead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

void put32le(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put32be(Bytes& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

Bytes encodePng(const PngPicture& picture) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on an error, and the result is an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty()) {
        // Each palette entry takes three bytes; a trailing one or two bytes are ignored.
        std::vector<png_color> colors(picture.palette.size() / 3);
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = png_color{picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
        png_set_PLTE(png, info, colors.data(), int(colors.size()));
    }
    // Palette images take one alpha per entry; the grey form below gives a single transparent
    // value instead.
    if (!picture.transparency.empty())
        png_set_tRNS(png, info, picture.transparency.data(), int(picture.transparency.size()), nullptr);
    if (!picture.transparentGrey.empty()) {
        png_color_16 grey{};
        grey.gray = picture.transparentGrey[0];
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    if (picture.bitDepth == 16) png_set_swap(png);  // rows are given little-endian
    // Each row in picture.rows must be packed to exactly this length; for example 8-bit RGB 5
    // pixels wide is 15 bytes per row.
    size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(picture.height);
    Bytes copy = picture.rows;
    for (uint32_t y = 0; y < picture.height; ++y) rows[y] = copy.data() + y * rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeJpeg(uint32_t width, uint32_t height, int components, const Bytes& pixels, int quality,
                 bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // Errors go to libjpeg's standard handler, which does not return to this function.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates buffer and sets size as compression runs; the buffer is released
    // with free after copying.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality is set after jpeg_set_defaults, which would otherwise reset it.
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    Bytes copy = pixels;
    while (info.next_scanline < height) {
        // Rows are packed with no padding: row y starts at y × width × components.
        JSAMPROW row = copy.data() + size_t(info.next_scanline) * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

Bytes encodeTiff(uint32_t width, uint32_t height, int samplesPerPixel, const Bytes& pixels, int compression) {
    TiffSink sink;
    TIFF* tiff = TIFFClientOpen("memory.tif", "w", &sink, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                tiffMap, tiffUnmap);
    if (!tiff) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    if (samplesPerPixel == 4) {
        // The fourth sample is declared as alpha not premultiplied into the colour.
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    Bytes copy = pixels;
    size_t rowBytes = size_t(width) * samplesPerPixel;
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) ok = TIFFWriteScanline(tiff, copy.data() + y * rowBytes, y, 0) >= 0;
    // TIFFClose writes the remaining data through the callbacks, so sink.bytes is only complete
    // after it.
    TIFFClose(tiff);
    if (!ok) return {};
    return sink.bytes;
}

Bytes encodeWebp(uint32_t width, uint32_t height, const Bytes& rgba, bool lossless) {
    uint8_t* output = nullptr;
    // Rows are tightly packed at width × 4 bytes and lossy output uses quality 90; on failure size
    // is 0 and the result is empty.
    size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), int(width), int(height), int(width * 4), &output)
                           : WebPEncodeRGBA(rgba.data(), int(width), int(height), int(width * 4), 90, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

Bytes makePvr2(uint32_t width, uint32_t height, uint32_t formatType, uint32_t bitsPerPixel, uint32_t mipmaps,
               const Bytes& levelData) {
    Bytes out;
    // The eleven 4-byte words before the tag take 44 bytes, the tag 4 and the surface count 4,
    // giving the 52 written as the first word.
    put32le(out, 52);
    put32le(out, height);
    put32le(out, width);
    put32le(out, mipmaps);
    // Bit 0x100 is added to the format word only when there are extra levels.
    put32le(out, formatType | (mipmaps ? 0x100u : 0u));
    put32le(out, uint32_t(levelData.size()));
    put32le(out, bitsPerPixel);
    for (int i = 0; i < 4; ++i) put32le(out, 0);  // channel masks
    out.insert(out.end(), {'P', 'V', 'R', '!'});
    put32le(out, 1);  // surfaces
    out.insert(out.end(), levelData.begin(), levelData.end());
    return out;
}

Bytes makePvr3(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t mipmapCount, const Bytes& levelData,
               uint32_t flags, const Bytes& metadata) {
    Bytes out{'P', 'V', 'R', 3};
    put32le(out, flags);
    // The 64-bit pixel format is split into two words, low word first.
    put32le(out, uint32_t(pixelFormat));
    put32le(out, uint32_t(pixelFormat >> 32));
    put32le(out, 0);  // colour space
    put32le(out, 0);  // channel type
    put32le(out, height);
    put32le(out, width);
    put32le(out, 1);  // depth
    put32le(out, 1);  // surfaces
    put32le(out, 1);  // faces
    put32le(out, mipmapCount);
    // The magic plus twelve words make a 52-byte header; metadata follows it and the level data
    // comes last.
    put32le(out, uint32_t(metadata.size()));
    out.insert(out.end(), metadata.begin(), metadata.end());
    out.insert(out.end(), levelData.begin(), levelData.end());
    return out;
}

Bytes makeCcz(const Bytes& payload) {
    uLongf size = compressBound(uLong(payload.size()));
    Bytes compressed(size);
    // size enters as the bound and leaves as the compressed length, which limits what is copied
    // below.
    if (compress2(compressed.data(), &size, payload.data(), uLong(payload.size()), 9) != Z_OK) return {};
    // Twelve fixed bytes and the big-endian payload length make a 16-byte header ahead of the zlib
    // stream.
    Bytes out{'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    put32be(out, uint32_t(payload.size()));
    out.insert(out.end(), compressed.begin(), compressed.begin() + long(size));
    return out;
}

Bytes makeGzip(const Bytes& payload) {
    z_stream stream{};
    // Window bits 15 + 16 request a gzip wrapper; unlike deflateWith in CompressBytes, a failure
    // returns an empty vector rather than throwing.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    Bytes out(deflateBound(&stream, uLong(payload.size())) + 32);
    stream.next_in = const_cast<Bytef*>(payload.data());
    stream.avail_in = uInt(payload.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : Bytes{};
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // An empty vector skips fwrite; the fclose result counts too, so a failed final flush reports
    // false.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace vm::test
