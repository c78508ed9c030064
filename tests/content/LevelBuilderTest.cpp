// The level builder: its maps read back through the engine's TMX reader the
// way the game reads them, and the one-line reports on faulty sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>

#include "ContentFiles.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/TMXObjectGroup.h"
#include "level/LevelSource.h"
#include "level/Overview.h"
#include "tests/support/ScratchFolder.h"

using namespace content_test;

namespace {

// The tile names are loaded on first use and shared by all tests. After a failed load, the next
// call tries again and reports again.
const mlevel::TileNames& caveTiles() {
    static mlevel::TileNames tiles;
    static bool loaded = false;
    if (!loaded) {
        std::string error;
        loaded = tiles.load(sourceDir() + "/content/tiles/cave.tiles", error);
        EXPECT_TRUE(loaded) << error;
    }
    return tiles;
}

// A failure is recorded, and the returned level is whatever loadLevel left.
mlevel::Level sourceLevel(const std::string& path) {
    mlevel::Level level;
    std::string error;
    EXPECT_TRUE(mlevel::loadLevel(path, caveTiles(), level, error)) << error;
    return level;
}

// The game's rule for the tile an object stands on, from the "x" and "y"
// the reader gives (origin bottom left).
struct Cell {
    int column, row;
    bool operator==(const Cell& o) const { return column == o.column && row == o.row; }
};
// The column is x over the tile width. The row flips y, measured from the bottom, into rows from
// the top, taking off half a tile so an object at a tile's lower edge lands inside it. With
// 16-pixel tiles and 18 rows, y = 272 gives (288 - 272 - 8) / 16 = 0.5, which is row 0.
Cell objectTile(vm::Dictionary* object, const vm::TMXMapInfo& map) {
    const double tw = map.getTileSize().width, th = map.getTileSize().height;
    const double x = object->findString("x")->toInt(), y = object->findString("y")->toInt();
    return {int(x / tw), int((th * map.getMapSize().height - y - th / 2) / th)};
}

std::ostream& operator<<(std::ostream& out, const Cell& c) { return out << c.column << " " << c.row; }

// The map read by the engine must hold exactly what the source says.
void expectSameLevel(const mlevel::Level& source, const std::string& tmxPath) {
    vm::TMXMapInfo* map = vm::TMXMapInfo::makeFromFile(tmxPath);
    ASSERT_NE(map, nullptr) << tmxPath;
    EXPECT_EQ(map->getMapSize().width, source.width);
    EXPECT_EQ(map->getMapSize().height, source.height);
    EXPECT_EQ(map->getTileSize().width, 16);

    // Layers must match the source in count and order, and every cell's gid must equal the
    // source's. A mismatch is reported as column and row, c % width and c / width.
    ASSERT_EQ(map->getLayers()->count(), source.layers.size());
    for (size_t i = 0; i < source.layers.size(); ++i) {
        auto* layer = static_cast<vm::TMXLayerInfo*>(map->getLayers()->at(uint32_t(i)));
        EXPECT_EQ(layer->name, source.layers[i].name) << "layer order";
        ASSERT_EQ(layer->cellCount(), source.layers[i].gids.size());
        for (uint32_t c = 0; c < layer->cellCount(); ++c)
            ASSERT_EQ(layer->tiles[c], source.layers[i].gids[c])
                << layer->name << " cell " << c % source.width << " " << c / source.width;
    }

    // All objects sit in one group named Abstract, in source order. Each source property must be
    // present with the same string value; extra properties in the map are not checked.
    ASSERT_EQ(map->getObjectGroups()->count(), 1u);
    auto* group = static_cast<vm::TMXObjectGroup*>(map->getObjectGroups()->at(0));
    EXPECT_EQ(group->name, "Abstract");
    vm::Array* objects = group->getObjects();
    ASSERT_EQ(objects->count(), source.objects.size());
    for (size_t i = 0; i < source.objects.size(); ++i) {
        const mlevel::LevelObject& want = source.objects[i];
        auto* object = static_cast<vm::Dictionary*>(objects->at(uint32_t(i)));
        EXPECT_EQ(object->findString("name")->str(), want.name);
        EXPECT_EQ(objectTile(object, *map), (Cell{want.column, want.row})) << want.name;
        for (const auto& [key, value] : want.properties) {
            ASSERT_NE(object->find(key), nullptr) << want.name << " " << key;
            EXPECT_EQ(object->findString(key)->str(), value) << want.name << " " << key;
        }
    }
}

// Collects names ending in ".level" that are longer than the suffix itself. A missing folder gives
// an empty list, and readdir gives no set order.
std::vector<std::string> levelSources() {
    std::vector<std::string> names;
    const std::string dir = sourceDir() + "/content/levels";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 6 && name.substr(name.size() - 6) == ".level") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

struct LevelBuilder : ::testing::Test {
    // The engine's autorelease pools are torn down after each test, releasing the objects created
    // while reading maps.
    void TearDown() override { vm::AutoreleasePoolStack::destroyShared(); }
};

}  // namespace

TEST_F(LevelBuilder, FixtureReadsBackWithEveryObjectOnItsCell) {
    expectSameLevel(sourceLevel(sourceDir() + "/tests/content/levels/objects/1.level"),
                    std::string(MURK_FIXTURES_DIR) + "/objects/1.tmx");
}

TEST_F(LevelBuilder, GameLevelsReadBackAsWritten) {
    const std::vector<std::string> names = levelSources();
    // An empty list fails the test instead of letting it pass with nothing checked.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        expectSameLevel(sourceLevel(sourceDir() + "/content/levels/" + name),
                        contentDir() + "/" + name.substr(0, name.size() - 6) + ".tmx");
    }
}

TEST_F(LevelBuilder, FaultySourcesNameTheLineAndTheProblem) {
    // A whole, valid one-room level; each case breaks it in one place.
    const std::string floorRows =
        "#########\n#.......#\n#.......#\n#.......#\n#.......#\n#.......#\n#.......#\n#.......#\n#########\n";
    const std::string empty = ".........\n.........\n.........\n.........\n.........\n.........\n.........\n"
                              ".........\n.........\n";
    // The trailing numbers are the source lines each part spans, which the line numbers in the
    // expected messages refer to.
    const std::string good = "legend # wall\n"                  // 1
                             "layer Floor\n" + floorRows +      // 2..11
                             "\nlayer Objects\n" + empty +      // 12..22
                             "\nlayer LowerObjects\n" + empty + // 23..33
                             "\nlayer Meta\n" + empty +         // 34..44
                             "\nobject Spawn 4 4\n"             // 45..46
                             "object lever 2 2 gate\n"          // 47
                             "object gate 3 3 Deploy=Gate\n";   // 48
    {
        mlevel::Level level;
        std::string error;
        ASSERT_TRUE(mlevel::parseLevel(good, "good", caveTiles(), level, error)) << error;
        EXPECT_EQ(level.width, 9);
        EXPECT_EQ(level.objects.size(), 3u);
    }
    // Replaces the first occurrence of from in the valid source; a from that does not occur is
    // reported.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string source;
        std::string expected;  // the start of the message after "src:"
    } cases[] = {
        {"unknown character", replaced("#.......#\n#########", "#...x...#\n#########"), "10: unknown character 'x'"},
        {"ragged rows", replaced("#.......#\n#########", "#........#\n#########"), "10: row of 10 cells"},
        {"short map", replaced("#.......#\n#########", "#########"), "2: layer Floor is 9x8 tiles, not whole rooms of 9x9"},
        {"layers of two sizes", replaced("layer Meta\n" + empty, "layer Meta\n" + empty + empty),
         "35: layer Meta is 9x18 tiles, layer Floor 9x9"},
        {"missing layer", replaced("layer Meta\n" + empty, ""), "38: layer Meta is missing"},
        {"layer twice", replaced("layer Meta", "layer Objects"), "35: layer Objects given twice"},
        {"unknown layer", replaced("layer Meta", "layer Roof"), "35: unknown layer 'Roof'"},
        {"layer without rows", replaced("layer Meta\n" + empty, "layer Meta\n"), "35: layer Meta has no rows"},
        {"no Spawn", replaced("object Spawn 4 4\n", ""), "47: no object named Spawn"},
        {"two Spawns", replaced("object gate", "object Spawn 1 1\nobject gate"), "48: a second Spawn"},
        {"object off the map", replaced("gate 3 3", "gate 3 9"), "48: object gate at 3 9 is off the 9x9 map"},
        {"bad cell", replaced("gate 3 3", "gate 3 -1"), "48: object gate: column and row must be whole"},
        {"target that does not exist", replaced("lever 2 2 gate", "lever 2 2 gat"),
         "47: object lever names the target gat, but no object has that name"},
        {"property twice", replaced("Deploy=Gate", "Deploy=Gate Deploy=Block"), "48: object gate: property Deploy"},
        {"empty value", replaced("Deploy=Gate", "Deploy="), "48: object gate: property Deploy has '='"},
        {"unknown tile name", replaced("legend # wall", "legend # wal"), "1: unknown tile name 'wal'"},
        {"legend after rows", replaced("layer Objects\n" + empty, "layer Objects\n" + empty + "legend B block\n"),
         "23: a legend of layer Objects after its rows"},
        {"stray line", replaced("object Spawn", "spawn here\nobject Spawn"), "46: unknown line 'spawn here'"},
    };
    for (const Case& c : cases) {
        mlevel::Level level;
        std::string error;
        EXPECT_FALSE(mlevel::parseLevel(c.source, "src", caveTiles(), level, error)) << c.what;
        // The message must begin with "src:" followed by the expected text and must fit on one
        // line.
        EXPECT_EQ(error.rfind("src:" + c.expected, 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
}

TEST_F(LevelBuilder, OverviewShowsEveryLayerTheArrowsObjectsAndRooms) {
    const mlevel::Level level = sourceLevel(sourceDir() + "/tests/content/levels/objects/1.level");
    const mkit::Image picture = mlevel::overview(level, caveTiles());
    // The overview is 18 tiles of 32 pixels each way, and each tile pixel is drawn as a 2×2 block.
    // So pixel (x, y) of the tile at column c, row r lands at (c × 32 + 2x, r × 32 + 2y).
    ASSERT_EQ(picture.width(), 18 * 32);
    ASSERT_EQ(picture.height(), 18 * 32);
    // 17 × 32 = 544 is the top pixel row of tile row 17.
    const int metaRow = 17 * 32;  // a go_right arrow over the wall at column 0
    // The arrow's dark ground lets the wall show (a light mortar pixel of the
    // wall); the arrow itself is drawn in the lightest shade.
    EXPECT_EQ(picture.at(4 * 2, metaRow + 1 * 2), mkit::palette::shade(2));
    EXPECT_EQ(picture.at(8 * 2, metaRow + 6 * 2), mkit::palette::shade(3));
    EXPECT_EQ(picture.at(32, 32), (mkit::Rgba{0, 220, 0, 255})) << "Spawn at 1 1";
    EXPECT_EQ(picture.at(0, 0), (mkit::Rgba{230, 0, 0, 255})) << "Monster at 0 0";
    // Pixel column 287 is the last of the ninth tile, where the border between 9-wide rooms is
    // drawn.
    EXPECT_EQ(picture.at(9 * 32 - 1, 100), (mkit::Rgba{255, 0, 255, 255})) << "room border";
    // The block at 2 1 drawn over the floor.
    uint32_t block = 0;
    ASSERT_TRUE(caveTiles().gidOf("block", block));
    const mkit::Image& tile = caveTiles().image(block);
    // Only the opaque pixels of the tile's inner 12×12 are compared, each at (64 + 2x, 32 + 2y)
    // for the block at column 2, row 1.
    for (int y = 2; y < 14; ++y) {
        for (int x = 2; x < 14; ++x) {
            if (tile.at(x, y).a != 255) continue;
            ASSERT_EQ(picture.at(2 * 32 + x * 2, 32 + y * 2), tile.at(x, y)) << x << " " << y;
        }
    }
}

TEST_F(LevelBuilder, ToolWritesNothingForAFaultySource) {
    vm::test::ScratchFolder scratch;
    scratch.write("bad.level", "legend # wall\nlayer Floor\n#########\n");
    scratch.write("bad.tmx", "an older map");
    // The tool's stderr goes to err.txt so that its report can be checked.
    const std::string command = std::string(MURK_LEVEL_TOOL) + " build " + scratch.path() + "bad.level " +
                                sourceDir() + "/content/tiles/cave.tiles " + scratch.path() + "bad.tmx 2>" +
                                scratch.path() + "err.txt";
    EXPECT_NE(std::system(command.c_str()), 0);
    // The older bad.tmx must read back empty after the failed build.
    EXPECT_EQ(scratch.read("bad.tmx"), "");
    const std::string err = scratch.read("err.txt");
    EXPECT_EQ(err.rfind(scratch.path() + "bad.level:", 0), 0u) << err;
    // The report starts with the source path and is exactly one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}
