#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/String.h"
#include "engine/data/TMXTilesetInfo.h"
#include "engine/data/TMXObjectGroup.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/TMXLayer.h"
#include "engine/render/TMXTiledMap.h"
#include "engine/render/TextureAtlas.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ImageEncoding.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TmxBuilder.h"

using namespace vm;
using namespace vm::test;

namespace {

constexpr uint32_t kFlipH = TMXTilesetInfo::kFlipHorizontal;
constexpr uint32_t kFlipV = TMXTilesetInfo::kFlipVertical;
constexpr uint32_t kFlipD = TMXTilesetInfo::kFlipDiagonal;

const Color3B kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
const Color3B kYellow{255, 255, 0}, kCyan{0, 255, 255}, kMagenta{255, 0, 255}, kBlack{0, 0, 0};

// Tile GIDs of the test tileset (firstgid 1): four solid colours, then a
// marker tile whose quadrants tell how it was turned: yellow top-left, cyan
// top-right, magenta bottom half.
enum : uint32_t { Red = 1, Green = 2, Blue = 3, White = 4, Marker = 5 };

std::string tilesetPng() {
    const Color3B solid[] = {kRed, kGreen, kBlue, kWhite};
    PngPicture picture;
    picture.width = 64;
    picture.height = 32;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            uint32_t tile = x / 16 + (y / 16) * 4;
            Color3B c = kBlack;
            if (tile < 4) {
                c = solid[tile];
            } else if (tile == 4) {
                uint32_t tx = x % 16, ty = y % 16;
                c = ty >= 8 ? kMagenta : tx < 8 ? kYellow : kCyan;
            }
            picture.rows.insert(picture.rows.end(), {c.r, c.g, c.b});
        }
    }
    Bytes png = encodePng(picture);
    return std::string(png.begin(), png.end());
}

// A 10 x 9 level like the game's: Floor, LowerObjects, Objects and an
// invisible Meta layer, an object group and tile properties.
TmxMap levelMap() {
    TmxMap map;
    map.properties = {{"Music", "2"}};
    TmxTileset tiles = TmxTileset::embedded("cave", 1, "tiles.png", 64, 32);
    tiles.tileProperties[Blue - 1] = {{"Collidable", "True"}};
    tiles.tileProperties[White - 1] = {{"Switch", "A"}, {"A", "off"}};
    map.tilesets.push_back(tiles);
    TmxLayer floor = TmxLayer::filled("Floor", 10, 9, Red);
    floor.compression = "zlib";
    TmxLayer lower = TmxLayer::filled("LowerObjects", 10, 9, 0);
    lower.compression = "gzip";
    lower.at(1, 1) = White;
    TmxLayer objects = TmxLayer::filled("Objects", 10, 9, 0);
    objects.compression = "";
    objects.at(3, 2) = Blue;
    objects.at(6, 2) = Green;
    objects.at(8, 7) = Blue;
    objects.properties = {{"Kind", "things"}};
    TmxLayer meta = TmxLayer::filled("Meta", 10, 9, Green);
    meta.visible = false;
    map.layers = {floor, lower, objects, meta};
    TmxObject start;
    start.name = "Start";
    start.x = 32;
    start.y = 48;
    start.width = 16;
    start.height = 16;
    map.objectGroups.push_back({"Abstract", {start}, {}});
    return map;
}

struct TileMapTest : GLTest {
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(GLTestContext::make()) << GLTestContext::error();
        scratch.write("tiles.png", tilesetPng());
    }

    void TearDown() override {
        keepFrameOfFailure(frame);
        GLTest::TearDown();
    }

    TMXTiledMap* load(const TmxMap& map, const std::string& name = "1.tmx") {
        scratch.write(name, map.xml());
        return TMXTiledMap::makeFromFile(scratch.path() + name);
    }

    void draw(Node* root) {
        GLTestContext::clear();
        root->visit();
        frame = GLTestContext::read();
    }

    // The colour at design point (x, y), y up.
    Color3B at(float x, float y) const {
        const uint8_t* p = frame.pixelAt(int(x * 2), GLTestContext::PixelHeight - 1 - int(y * 2));
        return Color3B{p[0], p[1], p[2]};
    }

    // The colour at the centre of a cell (column, row from the top) of a 9-row map.
    Color3B cell(int x, int y) const { return at(float(x) * 16 + 8, float(8 - y) * 16 + 8); }

    ScratchFolder scratch;
    FrameCapture frame;
};


}  // namespace

TEST_F(TileMapTest, FourLayerLevelDrawsItsVisibleLayersInOrder) {
    TMXTiledMap* map = load(levelMap());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(10, 9));
    EXPECT_EQ(map->getTileSize(), Size(16, 16));
    EXPECT_EQ(map->getContentSize(), Size(160, 144));

    TMXLayer* floor = map->findLayer("Floor");
    TMXLayer* lower = map->findLayer("LowerObjects");
    TMXLayer* objects = map->findLayer("Objects");
    ASSERT_TRUE(floor && lower && objects);
    EXPECT_EQ(map->findLayer("Meta"), nullptr);
    EXPECT_EQ(floor->getTag(), 0);
    EXPECT_EQ(lower->getTag(), 1);
    EXPECT_EQ(objects->getTag(), 2);
    EXPECT_EQ(objects->getZOrder(), 2);
    // 10 x 9 x 0.35 + 1 = 32.5: a sparse layer keeps the starting capacity.
    EXPECT_EQ(objects->getTextureAtlas()->getCapacity(), 32u);
    EXPECT_EQ(objects->getTextureAtlas()->getTotalQuads(), 3u);
    EXPECT_EQ(floor->getTextureAtlas()->getTotalQuads(), 90u);
    EXPECT_EQ(objects->positionAt(Point(0, 0)), Point(0, 128));
    EXPECT_EQ(objects->positionAt(Point(2, 8)), Point(32, 0));

    EXPECT_EQ(objects->tileGidAt(Point(3, 2)), Blue);
    Dictionary* rules = map->tilePropertiesOf(objects->tileGidAt(Point(3, 2)));
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->findString("Collidable")->str(), "True");
    EXPECT_EQ(map->tilePropertiesOf(Red), nullptr);
    EXPECT_EQ(objects->findProperty("Kind")->str(), "things");
    EXPECT_EQ(objects->findProperty("Nothing"), nullptr);
    EXPECT_EQ(map->findProperty("Music")->str(), "2");
    TMXObjectGroup* group = map->findObjectGroup("Abstract");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->findObject("Start")->findString("y")->str(), "80");
    EXPECT_EQ(map->findObjectGroup("None"), nullptr);

    gl::resetDrawCalls();
    draw(map);
    EXPECT_EQ(gl::drawCalls(), 3u);  // one batch per visible layer
    EXPECT_EQ(cell(0, 0), kRed);
    EXPECT_EQ(cell(1, 1), kWhite);
    EXPECT_EQ(cell(3, 2), kBlue);
    EXPECT_EQ(cell(6, 2), kGreen);
    EXPECT_EQ(cell(8, 7), kBlue);
    EXPECT_EQ(cell(9, 8), kRed);  // the invisible Meta layer would have made it green
}

TEST_F(TileMapTest, SetTileGidAndRemoveTileAtShowInTheNextFrame) {
    TMXTiledMap* map = load(levelMap());
    ASSERT_NE(map, nullptr);
    TMXLayer* objects = map->findLayer("Objects");
    objects->setTileGid(White, Point(0, 0));  // empty cell before every quad: inserted
    objects->setTileGid(Green, Point(3, 2));  // occupied cell: quad rewritten
    objects->setTileGid(Blue, Point(9, 8));   // after every quad: inserted at the end
    objects->removeTileAt(Point(6, 2));
    objects->setTileGid(0, Point(8, 7));      // GID 0 removes too
    objects->setTileGid(Blue, Point(5, 5), kFlipH);
    draw(map);
    EXPECT_EQ(cell(0, 0), kWhite);
    EXPECT_EQ(cell(3, 2), kGreen);
    EXPECT_EQ(cell(9, 8), kBlue);
    EXPECT_EQ(cell(6, 2), kRed);
    EXPECT_EQ(cell(8, 7), kRed);
    EXPECT_EQ(cell(5, 5), kBlue);

    EXPECT_EQ(objects->tileGidAt(Point(6, 2)), 0u);
    EXPECT_EQ(objects->tileAt(Point(6, 2)), nullptr);
    EXPECT_EQ(objects->tileGidAt(Point(5, 5)), Blue);
    EXPECT_EQ(objects->tileGidAndFlagsAt(Point(5, 5)), Blue | kFlipH);
    // One quad per tile, in cell order.
    const std::vector<uint32_t>& order = objects->getCellOrder();
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 23, 55, 89}));
    EXPECT_EQ(objects->getTextureAtlas()->getTotalQuads(), 4u);

    // Tiles the layer's tileset does not hold are ignored.
    objects->setTileGid(9999, Point(1, 1));
    EXPECT_EQ(objects->tileGidAt(Point(1, 1)), 0u);
}

TEST_F(TileMapTest, TileAtGivesAMovableSpriteThatKeepsItsQuadWhenOthersChange) {
    TMXTiledMap* map = load(levelMap());
    ASSERT_NE(map, nullptr);
    TMXLayer* objects = map->findLayer("Objects");
    Sprite* block = objects->tileAt(Point(6, 2));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(objects->tileAt(Point(6, 2)), block);
    EXPECT_EQ(objects->tileAt(Point(0, 0)), nullptr);
    EXPECT_EQ(objects->tileAt(Point(-1, 20)), nullptr);
    EXPECT_EQ(objects->getTextureAtlas()->getTotalQuads(), 3u);  // uses the quad already there

    // Tiles inserted and removed before the sprite's quad move it in the atlas.
    objects->setTileGid(White, Point(0, 0));
    objects->removeTileAt(Point(3, 2));
    objects->setTileGid(White, Point(1, 0));
    block->setPosition(block->getPosition() + Point(0, -32));  // two rows down
    draw(map);
    EXPECT_EQ(cell(6, 2), kRed);
    EXPECT_EQ(cell(6, 4), kGreen);
    EXPECT_EQ(cell(0, 0), kWhite);
    EXPECT_EQ(cell(1, 0), kWhite);
    EXPECT_EQ(cell(3, 2), kRed);
    EXPECT_EQ(cell(8, 7), kBlue);

    // A new tile for a cell with a sprite changes the sprite's picture.
    objects->setTileGid(White, Point(6, 2));
    draw(map);
    EXPECT_EQ(cell(6, 4), kWhite);

    // Removing the sprite empties its cell and drops its quad only.
    block->removeFromParent();
    EXPECT_EQ(objects->tileGidAt(Point(6, 2)), 0u);
    draw(map);
    EXPECT_EQ(cell(6, 4), kRed);
    EXPECT_EQ(cell(8, 7), kBlue);
    EXPECT_EQ(objects->getTextureAtlas()->getTotalQuads(), 3u);
}

TEST_F(TileMapTest, FlippedTilesDrawTurnedAsTheEditorShowsThem) {
    // Quadrants top-left, top-right, bottom-left, bottom-right.
    struct Case {
        uint32_t flags;
        Color3B tl, tr, bl, br;
    } cases[] = {
        {0, kYellow, kCyan, kMagenta, kMagenta},
        {kFlipH, kCyan, kYellow, kMagenta, kMagenta},
        {kFlipV, kMagenta, kMagenta, kYellow, kCyan},
        {kFlipH | kFlipV, kMagenta, kMagenta, kCyan, kYellow},
        {kFlipD, kYellow, kMagenta, kCyan, kMagenta},
        {kFlipD | kFlipH, kMagenta, kYellow, kMagenta, kCyan},
        {kFlipD | kFlipV, kCyan, kMagenta, kYellow, kMagenta},
        {kFlipD | kFlipH | kFlipV, kMagenta, kCyan, kMagenta, kYellow},
    };
    TmxMap source = levelMap();
    TmxLayer& objects = source.layers[2];
    for (int i = 0; i < 8; ++i) objects.at(i, 4) = Marker | cases[i].flags;
    TMXTiledMap* map = load(source);
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->findLayer("Objects");
    draw(map);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE("flags " + std::to_string(cases[i].flags >> 29) + (pass ? " as a sprite" : " as a quad"));
            EXPECT_EQ(layer->tileGidAt(Point(float(i), 4)), Marker);
            float x = float(i) * 16, y = 4 * 16;  // row 4 of 9 from the top
            EXPECT_EQ(at(x + 4, y + 12), cases[i].tl);
            EXPECT_EQ(at(x + 12, y + 12), cases[i].tr);
            EXPECT_EQ(at(x + 4, y + 4), cases[i].bl);
            EXPECT_EQ(at(x + 12, y + 4), cases[i].br);
        }
        // A cell turned into a sprite keeps its tile's turn.
        for (int i = 0; i < 8; ++i) ASSERT_NE(layer->tileAt(Point(float(i), 4)), nullptr);
        draw(map);
    }
}

TEST_F(TileMapTest, EmptyLayerDrawsTilesPlacedLater) {
    TmxMap source = levelMap();
    source.layers[2] = TmxLayer::filled("Objects", 10, 9, 0);
    TMXTiledMap* map = load(source);
    ASSERT_NE(map, nullptr);
    TMXLayer* objects = map->findLayer("Objects");
    EXPECT_EQ(objects->getTextureAtlas()->getTotalQuads(), 0u);
    objects->setTileGid(Green, Point(4, 4));
    draw(map);
    EXPECT_EQ(cell(4, 4), kGreen);
}

TEST_F(TileMapTest, TransparentColourTileOffsetAndSiblingFoldersDrawAsTheEditorDoes) {
    // Green floor under a layer holding the marker tile (yellow | cyan over a
    // magenta half) and a blue tile.
    auto twoLayers = [](TmxTileset tiles) {
        TmxMap map;
        map.tilesets.push_back(tiles);
        TmxLayer floor = TmxLayer::filled("Floor", 10, 9, Green);
        TmxLayer things = TmxLayer::filled("Things", 10, 9, 0);
        things.at(1, 1) = Marker;
        things.at(4, 4) = Blue;
        map.layers = {floor, things};
        return map;
    };
    // Layers share one tileset, so the offset and the colour key reach both;
    // the floor fills the whole map, so only the things are checked.
    TmxTileset plain = TmxTileset::embedded("cave", 1, "tiles.png", 64, 32);
    TmxTileset keyed = plain;
    keyed.trans = "ff00ff";
    TmxTileset shifted = plain;
    shifted.tileOffsetX = 4;
    shifted.tileOffsetY = 2;  // down in the file

    // Drawn without a key first: the keyed image must not replace the plain one.
    TMXTiledMap* unkeyed = load(twoLayers(plain));
    ASSERT_NE(unkeyed, nullptr);
    draw(unkeyed);
    EXPECT_EQ(at(16 + 4, 112 + 4), kMagenta);

    TMXTiledMap* transparent = load(twoLayers(keyed), "keyed.tmx");
    ASSERT_NE(transparent, nullptr);
    draw(transparent);
    EXPECT_EQ(at(16 + 4, 112 + 12), kYellow);
    EXPECT_EQ(at(16 + 12, 112 + 12), kCyan);
    EXPECT_EQ(at(16 + 4, 112 + 4), kGreen);  // the magenta half shows the floor
    EXPECT_EQ(at(16 + 12, 112 + 4), kGreen);
    draw(unkeyed);
    EXPECT_EQ(at(16 + 4, 112 + 4), kMagenta);

    // The blue tile of cell (4, 4) spans x 64..80, y 64..80 (y up); moved 4
    // right and 2 down, its left and top strips show what lies beneath.
    TMXTiledMap* offset = load(twoLayers(shifted), "offset.tmx");
    ASSERT_NE(offset, nullptr);
    draw(offset);
    // Just inside and just outside each edge of the moved tile (x 68..84, y 62..78).
    const struct {
        float x, y;
        Color3B colour;
    } probes[] = {{68.5f, 72, kBlue},  {83.5f, 72, kBlue},  {67.5f, 72, kGreen}, {84.5f, 72, kGreen},
                  {72, 77.5f, kBlue},  {72, 62.5f, kBlue},  {72, 78.5f, kGreen}, {72, 61.5f, kGreen}};
    for (const auto& p : probes) EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << ", " << p.y;

    // The usual Tiled folder layout: levels beside their tilesets, inside the
    // content folder. Climbing out of it stays refused.
    struct ForgetRoots {
        ~ForgetRoots() { FileUtils::destroyShared(); }
    } forget;
    FileUtils::shared()->setSearchRoots({scratch.path()});
    scratch.write("tilesets/tiles.png", tilesetPng());
    TmxTileset sibling = plain;
    sibling.image = "../tilesets/tiles.png";
    TMXTiledMap* besides = load(twoLayers(sibling), "levels/1.tmx");
    ASSERT_NE(besides, nullptr);
    draw(besides);
    EXPECT_EQ(cell(4, 4), kBlue);
    EXPECT_EQ(cell(0, 0), kGreen);

    TmxTileset outside = plain;
    outside.image = "../../tiles.png";
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(twoLayers(outside), "levels/2.tmx"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"../../tiles.png\" is not a file inside the game's content folders"), std::string::npos)
        << err;
}

TEST_F(TileMapTest, RefusesMapsItCannotDrawWithOneLineNamingTheMap) {
    TmxMap mixed = levelMap();
    mixed.tilesets.push_back(TmxTileset::embedded("more", 9, "tiles.png", 64, 32));
    mixed.layers[2].at(0, 0) = 9;  // the Objects layer now reaches both tilesets
    TmxMap noImage = levelMap();
    noImage.tilesets[0].image = "missing.png";
    TmxMap damagedImage = levelMap();
    damagedImage.tilesets[0].image = "broken/tiles.png";
    scratch.write("broken/tiles.png", "\x89PNG not really");
    // Named with the tileset file that names the image: the file to mend.
    TmxMap noImageInFile = levelMap();
    noImageInFile.tilesets[0].source = "sets/cave.tsx";
    noImageInFile.tilesets[0].image = "gone.png";
    scratch.write("sets/cave.tsx", noImageInFile.tilesets[0].tsxXml());
    TmxMap beyondImage = levelMap();
    beyondImage.tilesets[0].imageHeight = 64;  // claims 16 tiles; the image has 8
    beyondImage.layers[2].at(0, 0) = 12;
    struct Case {
        const char* what;
        TmxMap map;
        std::string problem;
    } cases[] = {
        {"layer mixing tilesets", mixed, "several tilesets"},
        {"missing tileset image", noImage, "missing.png\" of tileset \"cave\" is missing"},
        {"missing image of a tileset file", noImageInFile,
         "the image \"" + scratch.path() + "sets/gone.png\" of tileset \"cave\" (sets/cave.tsx) is missing"},
        {"damaged tileset image", damagedImage, "tiles.png\" of tileset \"cave\" cannot be loaded"},
        {"tile beyond the image", beyondImage, "does not have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        TMXTiledMap* map = load(c.map, "bad.tmx");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(map, nullptr);
        EXPECT_EQ(err.rfind(scratch.path() + "bad.tmx: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.problem), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}
