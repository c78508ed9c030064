// Image decoding and texture pixel conversion against the plain operations
// they build on: PNG decoding against inflating the same pixels with zlib,
// premultiplication and 16-bit packing against copying the same bytes.
// Compare each pair's times in the same run.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/render/FrameCapture.h"
#include "engine/render/ImageDecoders.h"
#include "engine/render/PixelFormat.h"

using namespace vm;

namespace {

// A 256 × 256 picture takes 262144 bytes as RGBA.
constexpr int kSide = 256;
constexpr DecodeLimits kLimits{16384, uint64_t(1) << 26};

// A sprite-sheet-like picture: flat runs with some detail, partly transparent.
std::vector<uint8_t> picture() {
    // Row-major layout with four bytes per pixel, in R, G, B, A order.
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kSide + x) * 4];
            // Divides the picture into 16-pixel tiles. A tile counts as outside when its column
            // plus row is a multiple of 3: tile (0,0) is outside, (1,0) inside, and (1,2) outside.
            bool inside = ((x / 16) + (y / 16)) % 3 != 0;
            p[0] = uint8_t(inside ? 181 : 33);
            p[1] = uint8_t(inside ? 174 : 32);
            // Blue varies per pixel between 0 and 63, so the otherwise flat tiles still carry
            // detail for the compressor.
            p[2] = uint8_t((x * y) & 0x3F);
            // Outside pixels are fully transparent and inside pixels fully opaque.
            p[3] = uint8_t(inside ? 255 : 0);
        }
    return rgba;
}

// Writes the picture as a PNG through FrameCapture to a temporary file named after the process id,
// reads it back in 64 KiB chunks, then deletes the file. It returns an empty vector if the write
// or the open fails.
std::vector<uint8_t> pngOf(const std::vector<uint8_t>& rgba) {
    FrameCapture capture;
    capture.width = kSide;
    capture.height = kSide;
    capture.pixels = rgba;
    std::string path = "/tmp/murk_bench_images_" + std::to_string(getpid()) + ".png";
    std::string error;
    std::vector<uint8_t> bytes;
    if (capture.writePng(path, error)) {
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            uint8_t chunk[65536];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
            std::fclose(f);
        }
        std::remove(path.c_str());
    }
    return bytes;
}

// Each iteration decodes into a fresh DecodedPixels and frees its pixels. Throughput is counted in
// decoded RGBA bytes rather than PNG bytes, so the figure lines up with the reference.
void DecodePng(benchmark::State& state) {
    std::vector<uint8_t> png = pngOf(picture());
    if (png.empty()) {
        state.SkipWithError("could not write the PNG");
        return;
    }
    for (auto _ : state) {
        DecodedPixels out;
        if (!decodePng(png.data(), png.size(), kLimits, out)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.pixels);
        std::free(out.pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(DecodePng);

// The pixels are compressed once at level 6, and the output buffer is allocated once outside the
// loop. Only the inflation is timed.
void ReferenceInflateSamePixels(benchmark::State& state) {
    std::vector<uint8_t> rgba = picture();
    uLongf packedSize = compressBound(uLong(rgba.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, rgba.data(), uLong(rgba.size()), 6);
    std::vector<uint8_t> out(rgba.size());
    for (auto _ : state) {
        uLongf outSize = uLongf(out.size());
        uncompress(out.data(), &outSize, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(ReferenceInflateSamePixels);

void Premultiply(benchmark::State& state) {
    std::vector<uint8_t> source = picture(), work(source.size());
    for (auto _ : state) {
        // Restores unpremultiplied input on every pass; the cost of this copy is what
        // ReferenceCopySameBytes measures.
        std::memcpy(work.data(), source.data(), source.size());
        // The count is in pixels: 262144 / 4 = 65536.
        premultiplyAlpha(work.data(), work.size() / 4);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(Premultiply);

void ConvertTo(benchmark::State& state) {
    std::vector<uint8_t> source = picture();
    // Each benchmark argument carries one PixelFormat, converted back here.
    auto format = PixelFormat(state.range(0));
    for (auto _ : state) {
        // Returns a new vector on every pass, so the allocation is timed, as it is in the copy
        // reference.
        std::vector<uint8_t> out = convertRGBA8888(source.data(), source.size() / 4, format);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(ConvertTo)
    ->Arg(int(PixelFormat::RGBA4444))
    ->Arg(int(PixelFormat::RGB565))
    ->Arg(int(PixelFormat::RGB5A1))
    ->Arg(int(PixelFormat::RGB888))
    ->Arg(int(PixelFormat::A8));

void ReferenceCopySameBytes(benchmark::State& state) {
    std::vector<uint8_t> source = picture();
    for (auto _ : state) {
        // One allocation plus a copy of the 262144 bytes: the floor for both the conversions and
        // premultiplication.
        std::vector<uint8_t> out(source);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(ReferenceCopySameBytes);

}  // namespace

BENCHMARK_MAIN();
