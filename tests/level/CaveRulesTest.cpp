// The level's coordinate and entry rules on tiny maps, without a window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "game/level/CaveRules.h"
#include "tests/support/PoolTest.h"

using namespace vm;

namespace {

// A map of 16-point tiles drawn as rows of characters per layer:
// '#' wall (Collidable), 'n' narrow passage, 'B' block (Draggable),
// '.' nothing. Walls and passages are read on the floor, blocks on Objects.
class TinyGrid : public TileGrid {
public:
    TinyGrid(std::vector<std::string> floor, std::vector<std::string> objects)
        : floor_(std::move(floor)), objects_(std::move(objects)), tiles_(new Dictionary()) {
        addTile(1, "Collidable");
        addTile(2, "NarrowPassage");
        addTile(3, "Draggable");
        // GID 0 is "no tile", even if a tileset gave it properties.
        addTile(0, "Collidable");
    }
    ~TinyGrid() override { tiles_->release(); }

    LevelGeometry geometry() const override {
        return {Size(16, 16), Size(float(floor_[0].size()), float(floor_.size()))};
    }
    uint32_t gidAt(TileLayer layer, const Point& tile) const override {
        const auto& rows = layer == TileLayer::Objects ? objects_ : floor_;
        if (!geometry().contains(tile)) return 0;
        switch (rows[size_t(tile.y)][size_t(tile.x)]) {
            case '#': return 1;
            case 'n': return 2;
            case 'B': return 3;
            default: return 0;
        }
    }
    Dictionary* propertiesOf(uint32_t gid) const override {
        return dynamic_cast<Dictionary*>(tiles_->find(int32_t(gid)));
    }

private:
    void addTile(int32_t gid, const char* flag) {
        auto* properties = new Dictionary();
        properties->store(String::make("true"), flag);
        tiles_->store(properties, gid);
        properties->release();
    }
    std::vector<std::string> floor_, objects_;
    Dictionary* tiles_;
};

struct CaveRules : test::PoolTest {};

}  // namespace

TEST_F(CaveRules, SpritePositionsMapToTilesCountedFromTheTop) {
    // 10 columns by 9 rows: the map is 144 points high.
    const LevelGeometry geometry{Size(16, 16), Size(10, 9)};
    struct Case {
        Point position;
        Point tile;
    };
    const std::vector<Case> cases = {
        {Point(0, 128), Point(0, 0)},    // top-left tile
        {Point(16, 0), Point(1, 8)},     // bottom row
        {Point(150, 20), Point(9, 7)},   // inside a tile, not on its corner
        {Point(40, 119), Point(2, 1)},   // mid-step: the sprite's middle decides
        {Point(40, 121), Point(2, 0)},   // (144 - 121 - 8) / 16 = 0.94, truncated
        {Point(-8, 128), Point(0, 0)},   // truncation goes toward zero
        {Point(0, 144), Point(0, 0)},    // one tile above the map, truncated into it
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry.tileOf(c.position, 16), c.tile) << c.position.x << "," << c.position.y;
}

TEST_F(CaveRules, APositionAboveOrLeftOfTheMapIsNotOnIt) {
    // tileOf truncates toward zero, so the tile above the top row reads as
    // row 0; holds() keeps sprites from stepping there.
    const LevelGeometry geometry{Size(16, 16), Size(10, 9)};
    EXPECT_TRUE(geometry.holds(Point(0, 128), 16));
    EXPECT_TRUE(geometry.holds(Point(144, 0), 16));
    EXPECT_FALSE(geometry.holds(Point(0, 144), 16));
    EXPECT_FALSE(geometry.holds(Point(-16, 0), 16));
}

TEST_F(CaveRules, ObjectsSitOnTheTileTheirRectangleCovers) {
    const LevelGeometry geometry{Size(16, 16), Size(18, 9)};
    // An object in the cell (3, 2) of the editor has its bottom edge at
    // y = 144 - 3 * 16 = 96 once the reader flips it.
    EXPECT_EQ(geometry.objectTile(48, 96), Point(3, 2));
    EXPECT_EQ(geometry.objectTile(63, 97), Point(3, 2));
    EXPECT_EQ(geometry.tilePosition(Point(3, 2)), Point(48, 96));
    EXPECT_EQ(geometry.tilePosition(Point(0, 8)), Point(0, 0));

    auto* object = Dictionary::make();
    object->store(String::make("48"), "x");
    object->store(String::make("96"), "y");
    EXPECT_EQ(geometry.objectTile(object), Point(3, 2));
}

TEST_F(CaveRules, RoomsAre144PointsFromTheBottomLeft) {
    EXPECT_EQ(roomOf(Point(0, 0)), Point(0, 0));
    EXPECT_EQ(roomOf(Point(143, 143)), Point(0, 0));
    EXPECT_EQ(roomOf(Point(144, 0)), Point(1, 0));
    EXPECT_EQ(roomOf(Point(150, 20)), Point(1, 0));
    EXPECT_EQ(roomOf(Point(20, 300)), Point(0, 2));
    EXPECT_EQ(roomViewOffset(Point(150, 20)), Point(-144, 0));
    EXPECT_EQ(roomViewOffset(Point(300, 150)), Point(-288, -144));
}

TEST_F(CaveRules, TilePropertiesCountByPresenceAndGidZeroHasNone) {
    TinyGrid grid({"#n."}, {"B.."});
    EXPECT_TRUE(grid.hasTileProperty(1, "Collidable"));
    EXPECT_FALSE(grid.hasTileProperty(1, "collidable")) << "names compare exactly";
    EXPECT_FALSE(grid.hasTileProperty(2, "Collidable"));
    EXPECT_FALSE(grid.hasTileProperty(0, "Collidable"));
    EXPECT_FALSE(grid.hasTileProperty(7, "Collidable")) << "a tile without properties";
    EXPECT_TRUE(grid.tileHas(TileLayer::Objects, Point(0, 0), "Draggable"));
}

TEST_F(CaveRules, WhoMayEnterATile) {
    // . free, # wall, n narrow passage, B block on Objects.
    TinyGrid grid({"..#", ".n.", "..."}, {"...", "...", "B.."});
    struct Case {
        Point tile;
        bool player, loose, strict;
    };
    const std::vector<Case> cases = {
        {Point(0, 0), true, true, true},       // open floor
        {Point(2, 0), false, false, false},    // wall
        {Point(1, 1), true, true, false},      // narrow passage: the player, not a block
        {Point(0, 2), false, false, false},    // something on Objects
        {Point(-1, 0), false, false, false},   // outside, each side
        {Point(3, 1), false, false, false},
        {Point(1, -1), false, false, false},
        {Point(1, 3), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(playerMayEnter(grid, c.tile), c.player) << c.tile.x << "," << c.tile.y;
        EXPECT_EQ(mapAllowsEntry(grid, c.tile, false), c.loose) << c.tile.x << "," << c.tile.y;
        EXPECT_EQ(mapAllowsEntry(grid, c.tile, true), c.strict) << c.tile.x << "," << c.tile.y;
    }
}
