// Tile layers in every format Tiled saves. The maps in layer-formats/ were
// written by Tiled 1.8.2 itself (one map, re-saved in each layer format).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/Array.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/TMXTileData.h"

using namespace vm;

namespace {

// The 6 x 3 layer of every fixture, flip flags included.
const std::vector<uint32_t> kLayer = {1, 2, 3, 0, 5, 6, 0x80000005, 0x40000007, 0x20000004, 11, 12, 0,
                                      17, 18, 19, 20, 21, 32};

// Destroying the shared autorelease pool stack after each test keeps objects pooled during one
// test from reaching the next.
struct TMXTileDataTest : ::testing::Test {
    void TearDown() override { AutoreleasePoolStack::destroyShared(); }
};

}  // namespace

TEST_F(TMXTileDataTest, EveryTiledLayerFormatReadsTheSameTiles) {
    // Each fixture file is named after its layer format, and SCOPED_TRACE tags any failure with
    // that name, so the format that reads differently shows in the output.
    for (const char* format : {"csv", "xml", "base64", "zlib", "gzip", "zstd"}) {
        SCOPED_TRACE(format);
        const std::string path = std::string(MURK_SOURCE_DIR_DEFAULT) + "/tests/data/layer-formats/" + format + ".tmx";
        TMXMapInfo* map = TMXMapInfo::makeFromFile(path);
        ASSERT_NE(map, nullptr);
        // Exactly one layer is required, so at(0) below is that layer; the cast relies on the
        // layers array holding TMXLayerInfo objects.
        ASSERT_EQ(map->getLayers()->count(), 1u);
        auto* layer = static_cast<TMXLayerInfo*>(map->getLayers()->at(0));
        // The count is checked first because the vector below is built from cellCount() tiles;
        // comparing whole vectors then reports the differing cell, flip flags included.
        ASSERT_EQ(layer->cellCount(), kLayer.size());
        EXPECT_EQ(std::vector<uint32_t>(layer->tiles, layer->tiles + layer->cellCount()), kLayer);
    }
}

TEST_F(TMXTileDataTest, RefusesDataThatDoesNotFitTheLayer) {
    // Each case runs begin, then addCell for each listed cell, then finish for a 4-cell layer; the
    // per-cell case shows an empty gid reading as 0 and whitespace-only text being accepted.
    struct Case {
        const char* what;
        const char* encoding;
        const char* compression;
        std::string text;
        std::vector<std::string> cells;  // <tile> gids of per-cell data
        const char* problem;             // empty: reads as 1, 2, 0, 4294967295
    } cases[] = {
        {"CSV as Tiled writes it", "csv", "", "\n1,2,\n0,4294967295\n", {}, ""},
        {"CSV with a trailing comma", "csv", "", "1,2,0,4294967295,", {}, ""},
        {"per-cell tiles", "", "", "\n   \n", {"1", "2", "", "4294967295"}, ""},
        {"CSV too short", "csv", "", "1,2,0", {}, "holds 3 tiles"},
        {"CSV too long", "csv", "", "1,2,0,4,5", {}, "more than the layer's 4"},
        {"CSV with an empty field", "csv", "", "1,,0,4", {}, "not a tile number"},
        {"CSV beyond 32 bits", "csv", "", "1,2,0,4294967296", {}, "not a tile number"},
        {"CSV with a word", "csv", "", "1,2,x,4", {}, "\"x\""},
        {"too few cells", "", "", "", {"1", "2", "3"}, "3 <tile> elements"},
        {"a cell that is not a number", "", "", "", {"1", "2", "-3", "4"}, "\"-3\""},
        {"compressed CSV", "csv", "zlib", "1,2,0,4", {}, "only with base64"},
        {"unknown encoding", "hex", "", "", {}, "\"hex\""},
        {"unknown compression", "base64", "lzma", "", {}, "\"lzma\""},
        {"broken zstd", "base64", "zstd", "KLUv/QBYAAAA", {}, "zstd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMXTileData data;
        std::string problem;
        std::vector<uint32_t> gids;
        // When begin refuses the encoding or compression, as for hex or lzma, addCell and finish
        // are skipped and problem already holds the reason.
        bool ok = data.begin(c.encoding, c.compression, problem);
        if (ok) {
            for (const std::string& cell : c.cells) data.addCell(cell);
            ok = data.finish(c.text, 4, gids, problem);
        }
        // An empty problem means success with 1, 2, 0 and 4294967295, the largest 32-bit gid; one
        // more, 4294967296, is refused.
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(ok) << problem;
            EXPECT_EQ(gids, (std::vector<uint32_t>{1, 2, 0, 4294967295u}));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}
