// File access and the data codecs against the plain operations under them:
// a remembered path against a fresh resolution (one file-system query),
// inflation with an exact size hint against growth from a small hint and
// against zlib's one-shot uncompress, a property-list read against a bare
// tinyxml2 parse of the same bytes, and a user-defaults store (which syncs
// to disk) against a read. Compare each pair's times in the same run.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/Base64.h"
#include "engine/data/Compression.h"
#include "engine/data/DictMaker.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"

using namespace vm;
namespace fs = std::filesystem;

namespace {

// A scratch folder that is the current directory and the data home while
// the benchmarks run.
struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "murk-bench-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
        fs::current_path(path);
        setenv("XDG_DATA_HOME", (path + "data").c_str(), 1);
        FileUtils::destroyShared();
    }
    ~Scratch() {
        UserDefault::destroyShared();
        FileUtils::destroyShared();
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    void write(const std::string& name, const std::string& bytes) const {
        FILE* file = std::fopen((path + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
};

Scratch& scratch() {
    static Scratch folder;
    return folder;
}

// A 144 x 144 tile layer's GIDs, compressed as a TMX writer would.
std::string layerBytes() {
    std::string out;
    for (uint32_t i = 0; i < 144 * 144; ++i) {
        const uint32_t gid = (i * 2654435761u >> 28) + 1;
        out.append(reinterpret_cast<const char*>(&gid), 4);
    }
    return out;
}

std::string zlibOf(const std::string& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              uLong(bytes.size()), 9);
    out.resize(size);
    return out;
}

// A sprite sheet with n frames.
std::string sheetText(int n) {
    std::string out = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (int i = 0; i < n; ++i) {
        out += "<key>frame_" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
               std::to_string(i % 16 * 16) + "," + std::to_string(i / 16 * 16) +
               "},{16,16}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceSize</key><string>{16,16}</string></dict>";
    }
    return out + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
}

void ResolvePathRemembered(benchmark::State& state) {
    scratch().write("chars.plist", "x");
    FileUtils* files = FileUtils::shared();
    for (auto _ : state) benchmark::DoNotOptimize(files->resolvePath("chars.plist"));
}
BENCHMARK(ResolvePathRemembered);

void ResolvePathFresh(benchmark::State& state) {
    scratch().write("chars.plist", "x");
    FileUtils* files = FileUtils::shared();
    for (auto _ : state) {
        files->forgetResolvedPaths();
        benchmark::DoNotOptimize(files->resolvePath("chars.plist"));
    }
}
BENCHMARK(ResolvePathFresh);

void InflateLayer(benchmark::State& state) {
    const std::string plain = layerBytes();
    const std::string packed = zlibOf(plain);
    const unsigned hint = unsigned(plain.size() >> state.range(0));
    for (auto _ : state) {
        unsigned char* out = nullptr;
        benchmark::DoNotOptimize(inflateBytes(reinterpret_cast<const unsigned char*>(packed.data()),
                                              unsigned(packed.size()), &out, hint));
        delete[] out;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}
// Exact hint, then a hint of an eighth (three growths).
BENCHMARK(InflateLayer)->Arg(0)->Arg(3);

void ReferenceUncompress(benchmark::State& state) {
    const std::string plain = layerBytes();
    const std::string packed = zlibOf(plain);
    for (auto _ : state) {
        auto* out = new unsigned char[plain.size()];
        uLongf size = uLongf(plain.size());
        benchmark::DoNotOptimize(uncompress(out, &size, reinterpret_cast<const Bytef*>(packed.data()),
                                            uLong(packed.size())));
        delete[] out;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}
BENCHMARK(ReferenceUncompress);

void DecodeLayerBase64(benchmark::State& state) {
    // Base64 text of the compressed layer, as it sits in a map file.
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string plain = zlibOf(layerBytes());
    std::string text;
    for (size_t i = 0; i + 2 < plain.size(); i += 3) {
        const uint32_t v = uint8_t(plain[i]) << 16 | uint8_t(plain[i + 1]) << 8 | uint8_t(plain[i + 2]);
        for (int shift : {18, 12, 6, 0}) text += alphabet[(v >> shift) & 63];
    }
    for (auto _ : state) {
        unsigned char* out = nullptr;
        benchmark::DoNotOptimize(
            decodeBase64(reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()), &out));
        delete[] out;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(DecodeLayerBase64);

void ReadSpriteSheet(benchmark::State& state) {
    const std::string text = sheetText(int(state.range(0)));
    for (auto _ : state) {
        Dictionary* dict = DictMaker::dictionaryFromBytes(text.data(), text.size());
        benchmark::DoNotOptimize(dict);
        dict->release();
    }
}
BENCHMARK(ReadSpriteSheet)->Arg(256);

void ReferenceXmlParse(benchmark::State& state) {
    const std::string text = sheetText(int(state.range(0)));
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        benchmark::DoNotOptimize(document.Parse(text.data(), text.size()));
    }
}
BENCHMARK(ReferenceXmlParse)->Arg(256);

void UserDefaultRead(benchmark::State& state) {
    scratch();
    UserDefault::shared()->storeInt("MaxLevel", 5);
    for (auto _ : state) benchmark::DoNotOptimize(UserDefault::shared()->intFor("MaxLevel", 1));
}
BENCHMARK(UserDefaultRead);

void UserDefaultStore(benchmark::State& state) {
    scratch();
    int level = 0;
    for (auto _ : state) benchmark::DoNotOptimize(UserDefault::shared()->storeInt("MaxLevel", ++level % 12 + 1));
}
BENCHMARK(UserDefaultStore)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
