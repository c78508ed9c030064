/*
 * Loads Tiled maps built with TmxBuilder through TMXMapInfo::makeFromFile and checks the result.
 * It covers map and tile sizes, tilesets both embedded and in their own file, layer tiles in each
 * data encoding, properties keyed by GID, and objects moved to bottom-left pixel coordinates.
 * Every refusal must return null and print exactly one line to standard error naming the map file
 * and the problem, including size limits that are enforced before costly work. The last two tests
 * call TMXTilesetInfo::tileRect and joinContainedPath directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/Array.h"
#include "engine/data/ContainedPath.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/TMXObjectGroup.h"
#include "engine/data/TMXTilesetInfo.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/CompressBytes.h"
#include "tests/support/TmxBuilder.h"

using namespace vm;
using namespace vm::test;

namespace {

class TMXMapInfoTest : public ScratchFolderTest {
protected:
    // Destroys the shared autorelease pools before the scratch folder's own teardown, so objects
    // autoreleased during the test are freed at its end.
    void TearDown() override {
        AutoreleasePoolStack::destroyShared();
        ScratchFolderTest::TearDown();
    }

    // A 10 x 9 cave map: an embedded tileset of 64 tiles (firstgid 1), an
    // external one of 16 (firstgid 65) in a sub-folder, one layer per
    // encoding, and an object group.
    TmxMap caveMap() {
        TmxMap map;
        map.properties = {{"Music", "2"}};
        // A 128 x 128 image cut into 16 x 16 tiles gives the 64 tiles, so GIDs 1 to 64 belong to
        // this tileset.
        TmxTileset cave = TmxTileset::embedded("cave", 1, "cave.png", 128, 128);
        // Tile properties are keyed by local tile id and the GID is firstgid plus id, so cave
        // tiles 3 and 7 become GIDs 4 and 8.
        cave.tileProperties[3] = {{"Collidable", "True"}};
        cave.tileProperties[7] = {{"Switch", "A"}, {"A", "on"}};
        map.tilesets.push_back(cave);
        TmxTileset items = TmxTileset::embedded("items", 65, "../art/items.png", 64, 64);
        // A source makes writeMap store this tileset as its own file under maps/, which the map
        // refers to instead of embedding. Its tile 3 becomes GID 65 + 3 = 68.
        items.source = "sets/items.tsx";
        items.tileProperties[3] = {{"Collectable", "Key"}};
        map.tilesets.push_back(items);

        TmxLayer floor = TmxLayer::filled("Floor", 10, 9, 2);
        // An empty compression leaves this layer as plain Base64.
        floor.compression = "";
        // Flip flags sit in the high bits of the stored value and must survive the load unchanged.
        floor.at(0, 0) = 5 | TMXTilesetInfo::kFlipHorizontal;
        floor.at(9, 8) = 6 | TMXTilesetInfo::kFlipVertical | TMXTilesetInfo::kFlipDiagonal;
        floor.properties = {{"cc_vertexz", "-1"}};
        TmxLayer objects = TmxLayer::filled("Objects", 10, 9, 0);
        // 68 is tile 3 of the items tileset.
        objects.at(3, 4) = 68;
        objects.compression = "zlib";
        TmxLayer meta = TmxLayer::filled("Meta", 10, 9, 0);
        meta.compression = "gzip";
        meta.visible = false;
        meta.opacity = "0.5";
        meta.at(1, 1) = 4;
        map.layers = {floor, objects, meta};

        TmxObject start;
        start.id = 1;
        start.name = "Start";
        // Start is 16 by 16 with its top-left corner at file position 16,32.
        start.x = 16;
        start.y = 32;
        start.width = 16;
        start.height = 16;
        start.properties = {{"Walk", "left"}};
        TmxObject moved;
        moved.id = 2;
        moved.name = "Moved";
        moved.type = "Monster";
        // Moved has no size, and its property "x" collides with the computed x.
        moved.x = 48;
        moved.y = 0;
        moved.properties = {{"x", "7"}};
        TmxObject shape;
        shape.id = 3;
        shape.name = "Shape";
        shape.x = 0;
        shape.y = 16;
        // Polygon points are offsets from the object's position.
        shape.polygon = "0,0 16,0 16,-8";
        map.objectGroups.push_back({"Abstract", {start, moved, shape}, {{"Kind", "rooms"}}});
        return map;
    }

    void writeMap(const TmxMap& map, const std::string& name = "maps/1.tmx") {
        scratch.write(name, map.xml());
        for (const TmxTileset& t : map.tilesets) {
            // External tilesets are written beside the map at maps/ plus their source, so the
            // map's relative reference finds them.
            if (!t.source.empty()) scratch.write("maps/" + t.source, t.tsxXml());
        }
    }

    // Loads xml as maps/bad.tmx beside the cave's item tileset; the load
    // must fail, and what it said on standard error is returned.
    std::string refusalOf(const std::string& xml) {
        scratch.write("maps/bad.tmx", xml);
        // Writing the good item tileset each time means any refusal comes from the map text
        // itself.
        scratch.write("maps/sets/items.tsx", caveMap().tilesets[1].tsxXml());
        testing::internal::CaptureStderr();
        TMXMapInfo* info = TMXMapInfo::makeFromFile("maps/bad.tmx");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(info, nullptr);
        return err;
    }

    static std::string text(Dictionary* dict, const char* key) {
        auto* s = dict ? dynamic_cast<String*>(dict->find(key)) : nullptr;
        // "<absent>" stands for a missing dictionary, a missing key or a value that is not a
        // String, so all three compare the same way.
        return s ? s->str() : "<absent>";
    }

    static TMXLayerInfo* layer(TMXMapInfo* info, uint32_t i) {
        // The cast is unchecked, so callers must pass an index below the layer count.
        return static_cast<TMXLayerInfo*>(info->getLayers()->at(i));
    }
};

}  // namespace

TEST_F(TMXMapInfoTest, ReadsSizesTilesetsAndEveryEncodingOfATiledMap) {
    writeMap(caveMap());
    TMXMapInfo* info = TMXMapInfo::makeFromFile("maps/1.tmx");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getOrientation(), TMXMapInfo::Orthogonal);
    EXPECT_EQ(info->getMapSize(), Size(10, 9));
    EXPECT_EQ(info->getTileSize(), Size(16, 16));
    // getMapPath gives the full path resolved inside the scratch folder.
    EXPECT_EQ(info->getMapPath(), scratch.path() + "maps/1.tmx");

    ASSERT_EQ(info->getTilesets()->count(), 2u);
    auto* cave = static_cast<TMXTilesetInfo*>(info->getTilesets()->at(0));
    auto* items = static_cast<TMXTilesetInfo*>(info->getTilesets()->at(1));
    EXPECT_EQ(cave->name, "cave");
    EXPECT_EQ(cave->firstGid, 1u);
    EXPECT_EQ(cave->tileSize, Size(16, 16));
    EXPECT_EQ(cave->imagePath, scratch.path() + "maps/cave.png");
    // The external file's firstgid comes from the map; its image is named
    // relative to the tileset file.
    EXPECT_EQ(items->name, "items");
    EXPECT_EQ(items->firstGid, 65u);
    EXPECT_EQ(items->tileCount, 16u);
    // The image "../art/items.png" is resolved from maps/sets/, giving maps/art/items.png.
    EXPECT_EQ(items->imagePath, scratch.path() + "maps/art/items.png");

    ASSERT_EQ(info->getLayers()->count(), 3u);
    TmxMap source = caveMap();
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(source.layers[i].name);
        TMXLayerInfo* l = layer(info, i);
        EXPECT_EQ(l->name, source.layers[i].name);
        EXPECT_EQ(l->size, Size(10, 9));
        ASSERT_NE(l->tiles, nullptr);
        // 10 x 9 cells give 90 tiles.
        ASSERT_EQ(l->tileCount(), 90u);
        // Flag bits are kept as stored.
        EXPECT_TRUE(std::equal(source.layers[i].gids.begin(), source.layers[i].gids.end(), l->tiles));
    }
    EXPECT_EQ(layer(info, 0)->tiles[0], 5 | TMXTilesetInfo::kFlipHorizontal);
    EXPECT_EQ(layer(info, 0)->tiles[89], 6 | TMXTilesetInfo::kFlipVertical | TMXTilesetInfo::kFlipDiagonal);
    EXPECT_TRUE(layer(info, 0)->visible);
    // Opacity is 255 when the layer sets none.
    EXPECT_EQ(layer(info, 0)->opacity, 255);
    EXPECT_FALSE(layer(info, 2)->visible);
    // 0.5 x 255 = 127.5, which is stored as 127.
    EXPECT_EQ(layer(info, 2)->opacity, 127);
}

TEST_F(TMXMapInfoTest, KeepsPropertiesOfMapLayersTilesAndObjects) {
    writeMap(caveMap());
    TMXMapInfo* info = TMXMapInfo::makeFromFile("maps/1.tmx");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(text(info->getProperties(), "Music"), "2");
    EXPECT_EQ(info->getProperties()->count(), 1u);
    EXPECT_EQ(text(layer(info, 0)->getProperties(), "cc_vertexz"), "-1");
    // A layer without properties still has an empty dictionary rather than null.
    EXPECT_EQ(layer(info, 1)->getProperties()->count(), 0u);

    // Tile properties by GID: tile 3 of the second tileset (firstgid 65) is 67.
    Dictionary* tiles = info->getTileProperties();
    // The keys are integer GIDs, not strings.
    EXPECT_EQ(text(dynamic_cast<Dictionary*>(tiles->find(4)), "Collidable"), "True");
    EXPECT_EQ(text(dynamic_cast<Dictionary*>(tiles->find(8)), "A"), "on");
    EXPECT_EQ(text(dynamic_cast<Dictionary*>(tiles->find(68)), "Collectable"), "Key");
    // Only tiles that have properties get an entry, three here.
    EXPECT_EQ(tiles->count(), 3u);
    // In file order, which the game walks.
    std::vector<int32_t> order;
    for (Dictionary::Element e : *tiles) order.push_back(e.intKey());
    EXPECT_EQ(order, (std::vector<int32_t>{4, 8, 68}));
}

TEST_F(TMXMapInfoTest, ConvertsObjectsToBottomLeftPixelCoordinates) {
    writeMap(caveMap());
    TMXMapInfo* info = TMXMapInfo::makeFromFile("maps/1.tmx");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getObjectGroups()->count(), 1u);
    auto* group = static_cast<TMXObjectGroup*>(info->getObjectGroups()->at(0));
    EXPECT_EQ(group->name, "Abstract");
    EXPECT_EQ(text(group->getProperties(), "Kind"), "rooms");
    ASSERT_EQ(group->getObjects()->count(), 3u);

    Dictionary* start = group->findObject("Start");
    ASSERT_NE(start, nullptr);
    // Top edge at file y 32, 16 high, on a map 9 x 16 = 144 high: 144 - 32 - 16.
    EXPECT_EQ(text(start, "x"), "16");
    EXPECT_EQ(text(start, "y"), "96");
    EXPECT_EQ(text(start, "width"), "16");
    EXPECT_EQ(text(start, "type"), "");
    EXPECT_EQ(text(start, "gid"), "");
    EXPECT_EQ(text(start, "Walk"), "left");

    Dictionary* moved = group->findObject("Moved");
    EXPECT_EQ(text(moved, "type"), "Monster");
    // An object property named "x" replaces the computed one.
    EXPECT_EQ(text(moved, "x"), "7");
    // Moved has no height and file y 0, so its y is 144 - 0 - 0 = 144.
    EXPECT_EQ(text(moved, "y"), "144");

    auto* points = dynamic_cast<Array*>(group->findObject("Shape")->find("points"));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->count(), 3u);
    EXPECT_EQ(text(static_cast<Dictionary*>(points->at(2)), "x"), "16");
    // Points stay relative to the object and are not flipped: the file's 16,-8 comes back as x 16,
    // y -8.
    EXPECT_EQ(text(static_cast<Dictionary*>(points->at(2)), "y"), "-8");
    EXPECT_EQ(group->findObject("Nobody"), nullptr);
}

TEST_F(TMXMapInfoTest, ReadsOrientationsAndVisibilityAsTheEditorMeansThem) {
    struct Case {
        std::string orientation;
        int32_t expected;
    } cases[] = {{"orthogonal", TMXMapInfo::Orthogonal},
                 {"isometric", TMXMapInfo::Isometric},
                 {"hexagonal", TMXMapInfo::Hexagonal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        TmxMap map = caveMap();
        map.orientation = c.orientation;
        std::string xml = map.xml();
        // visible="1" and visible="" both leave the layer visible.
        size_t at = xml.find("name=\"Objects\"");
        // Each insertion goes just before the name attribute inside the layer's start tag.
        xml.insert(at, "visible=\"1\" ");
        at = xml.find("name=\"Floor\"");
        xml.insert(at, "visible=\"\" ");
        scratch.write("maps/o.tmx", xml);
        // Each case writes its own map, so the external tileset is written beside it too.
        scratch.write("maps/sets/items.tsx", map.tilesets[1].tsxXml());
        TMXMapInfo* info = TMXMapInfo::makeFromFile("maps/o.tmx");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getOrientation(), c.expected);
        EXPECT_TRUE(layer(info, 0)->visible);
        EXPECT_TRUE(layer(info, 1)->visible);
    }
}

TEST_F(TMXMapInfoTest, PropertiesOfATilesetItselfReachNoTileAndNotTheMap) {
    TmxMap map = caveMap();
    map.tilesets[0].properties = {{"Theme", "ice"}};
    map.tilesets[1].properties = {{"Theme", "fire"}};
    writeMap(map);
    TMXMapInfo* info = TMXMapInfo::makeFromFile("maps/1.tmx");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getProperties()->find("Theme"), nullptr);
    // Every tile's dictionary is checked for the tileset-level key.
    for (Dictionary::Element e : *info->getTileProperties()) {
        EXPECT_EQ(static_cast<Dictionary*>(e.value())->find("Theme"), nullptr) << e.intKey();
    }
}

TEST_F(TMXMapInfoTest, RefusesBrokenOrUnsupportedMapsWithOneLineNamingTheFile) {
    auto edit = [](std::string xml, const std::string& from, const std::string& to) {
        size_t at = xml.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // A missing anchor fails the expectation and returns the text unchanged, so the case fails
        // loudly instead of quietly testing the good map.
        return at == std::string::npos ? xml : xml.replace(at, from.size(), to);
    };
    const std::string good = caveMap().xml();
    TmxMap shortData = caveMap();
    // 89 tiles give 356 bytes against the 360 that 90 tiles need.
    shortData.layers[1].gids.pop_back();
    TmxMap longData = caveMap();
    // 91 tiles give 364 bytes.
    longData.layers[0].gids.push_back(1);
    TmxMap beyond = caveMap();
    // Items covers GIDs 65 to 80, so 81 is one past its last tile.
    beyond.layers[1].at(0, 0) = 65 + 16;
    TmxMap below = caveMap();
    below.tilesets[0].firstGid = 2;
    // With the first tileset starting at 2, GID 1 falls below every tileset, and the flip flag
    // does not change the number that is checked.
    below.layers[0].at(5, 5) = 1 | TMXTilesetInfo::kFlipHorizontal;

    std::string brokenZlib = good;
    // Overwrites four characters at the start of the zlib layer's data so that its compressed
    // stream no longer inflates.
    brokenZlib.replace(brokenZlib.find("compression=\"zlib\">\n   ") + 22, 4, "AAAA");

    struct Case {
        const char* what;
        std::string xml;
        const char* problem;
    } cases[] = {
        {"not XML", "this is not a map", "not well-formed XML"},
        {"cut short", good.substr(0, good.size() / 2), "not well-formed XML"},
        {"no map element", "<?xml version=\"1.0\"?>\n<other/>\n", "no <map>"},
        {"Base64 read as CSV", edit(good, "encoding=\"base64\" compression=\"zlib\"", "encoding=\"csv\""), "CSV"},
        {"unknown encoding", edit(good, "encoding=\"base64\" compression=\"zlib\"", "encoding=\"hex\""), "\"hex\""},
        {"unknown compression", edit(good, "compression=\"zlib\"", "compression=\"lz4\""), "lz4"},
        {"infinite map", edit(good, "infinite=\"0\"", "infinite=\"1\""), "infinite"},
        {"staggered map", edit(good, "orientation=\"orthogonal\"", "orientation=\"staggered\""),
         "staggered maps are not supported"},
        {"colour key not hex",
         edit(good, "<image source=\"cave.png\"", "<image source=\"cave.png\" trans=\"pink\""),
         "transparent colour \"pink\""},
        {"tile offset not a number",
         edit(good, "<image source=\"cave.png\"", "<tileoffset x=\"a\"/><image source=\"cave.png\""),
         "tile offset x \"a\""},
        {"backslash in an image name", edit(good, "source=\"cave.png\"", "source=\"sets\\cave.png\""),
         "not a file inside"},
        {"zero tile width", edit(good, "tilewidth=\"16\"", "tilewidth=\"0\""), "tilewidth"},
        {"map too wide", edit(good, "width=\"10\"", "width=\"99999\""), "width"},
        {"map size not a number", edit(good, "height=\"9\"", "height=\"nine\""), "nine"},
        {"layer too large", edit(good, "name=\"Meta\" width=\"10\" height=\"9\"",
                                 "name=\"Meta\" width=\"4096\" height=\"4096\""),
         "too large"},
        {"tile data too short", shortData.xml(), "need 360"},
        {"tile data too long", longData.xml(), "364 bytes"},
        {"broken Base64", edit(good, "<data encoding=\"base64\">\n   ", "<data encoding=\"base64\">\n   A="),
         "Base64"},
        {"broken zlib stream", brokenZlib, "inflated"},
        {"GID beyond the tilesets", beyond.xml(), "beyond the 16 tiles of tileset \"items\""},
        {"GID below the first tileset", below.xml(), "no tileset covers"},
        {"tileset file outside the folder", edit(good, "sets/items.tsx", "../../items.tsx"), "not a file inside"},
        {"absolute image", edit(good, "source=\"cave.png\"", "source=\"/etc/cave.png\""), "/etc/cave.png"},
        {"missing tileset file", edit(good, "sets/items.tsx", "sets/none.tsx"), "cannot be read"},
        {"tileset without image", edit(good, "<image source=\"cave.png\" width=\"128\" height=\"128\"/>", ""),
         "has no image"},
        {"layer without data", edit(good, "</layer>\n <layer", "</layer>\n <layer id=\"9\" name=\"Empty\" "
                                                                "width=\"2\" height=\"2\"/>\n <layer"),
         "\"Empty\" has no tile data"},
        {"bad opacity", edit(good, "opacity=\"0.5\"", "opacity=\"1e40\""), "opacity"},
        {"tile id beyond tile numbers", edit(good, "<tile id=\"3\">", "<tile id=\"999999999999\">"), "tile with id"},
        {"object outside a group", edit(good, "</map>", "<object id=\"9\" x=\"1\" y=\"1\"/></map>"), "<object>"},
        {"object x not a number", edit(good, "name=\"Start\" x=\"16\"", "name=\"Start\" x=\"nan\""),
         "object \"Start\" has x \"nan\", not a number in -16777216..16777216"},
        {"object y beyond any map", edit(good, "name=\"Start\" x=\"16\" y=\"32\"", "name=\"Start\" x=\"16\" y=\"1e308\""),
         "object \"Start\" has y \"1e308\""},
        {"object height infinite", edit(good, "name=\"Start\" x=\"16\" y=\"32\" width=\"16\" height=\"16\"",
                                        "name=\"Start\" x=\"16\" y=\"32\" width=\"16\" height=\"inf\""),
         "object \"Start\" has height \"inf\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = refusalOf(c.xml);
        // The output must begin with the full map path and ": ", contain the case's problem text
        // and hold exactly one line.
        EXPECT_EQ(err.rfind(scratch.path() + "maps/bad.tmx: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.problem), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(TMXMapInfoTest, RefusesMapsBeyondItsBoundsBeforeTheyCostMuch) {
    const std::string good = caveMap().xml();
    auto beforeEnd = [&](const std::string& part) {
        std::string xml = good;
        // Inserts before the last </map> so each addition lands inside the map element.
        return xml.insert(xml.rfind("</map>"), part);
    };
    auto repeated = [](const std::string& part, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i) out += part;
        return out;
    };
    // A few KiB of zlib that inflate to 16 MiB, in place of the first
    // compressed layer's data: inflated only as far as the layer needs.
    std::string bomb = good;
    const size_t dataAt = bomb.find("compression=\"zlib\">\n   ") + 22;
    // The Base64 text replaces the layer's data up to the end of its line.
    bomb.replace(dataAt, bomb.find('\n', dataAt) - dataAt, base64Encode(zlibCompress(std::string(16 << 20, '\0'))));
    TmxMap flagsAlone = caveMap();
    // A cell holding only a flip flag has tile number 0 with a flag set.
    flagsAlone.layers[1].at(3, 2) = TMXTilesetInfo::kFlipVertical;

    // The map already has three layers and three objects, so adding kMaxLayers groups or
    // kMaxObjects objects goes past each limit.
    const struct {
        const char* what;
        std::string xml;
        std::string problem;
    } cases[] = {
        {"map file larger than 4 MiB", beforeEnd("<!--" + std::string(TMXMapInfo::kMaxFileSize, '-') + "-->"),
         "the map file is larger than 4 MiB"},
        {"257 layers and groups", beforeEnd(repeated("<objectgroup name=\"g\"/>", TMXMapInfo::kMaxLayers)),
         "more than 256 layers and object groups"},
        {"8193 objects", beforeEnd("<objectgroup name=\"many\">" + repeated("<object/>", TMXMapInfo::kMaxObjects) +
                                   "</objectgroup>"),
         "more than 8192 objects"},
        {"65537 polygon points",
         beforeEnd("<objectgroup name=\"p\"><object><polygon points=\"" +
                   repeated("1,1 ", TMXMapInfo::kMaxPolygonPoints + 1) + "\"/></object></objectgroup>"),
         "more than 65536 polygon points"},
        {"zlib bomb", bomb, "layer \"Objects\": tile data holds more than the 360 bytes 90 tiles need"},
        {"flip flags without a tile", flagsAlone.xml(),
         "layer \"Objects\": cell (3, 2) holds 0x40000000, flip flags without a tile number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole standard error output is compared: path, ": ", problem and a single newline.
        EXPECT_EQ(refusalOf(c.xml), scratch.path() + "maps/bad.tmx: " + c.problem + "\n");
    }
}

TEST_F(TMXMapInfoTest, RefusesBrokenTilesetFilesNamingThem) {
    TmxMap map = caveMap();
    struct Case {
        const char* what;
        std::string tsx;
        const char* problem;
    } cases[] = {
        {"empty file", "", "\"sets/items.tsx\": cannot be read"},
        {"not XML", "<tileset", "\"sets/items.tsx\": not well-formed XML"},
        {"no tileset", "<?xml version=\"1.0\"?>\n<other/>\n", "has no <tileset>"},
        {"names another tileset file", "<tileset firstgid=\"1\" source=\"items.tsx\"/>", "another tileset file"},
        // maps/sets/../../../ leaves the content folder.
        {"image outside the content folder", "<tileset name=\"i\" tilewidth=\"16\" tileheight=\"16\">"
                                             "<image source=\"../../../i.png\"/></tileset>",
         "\"../../../i.png\" is not a file inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch.write("maps/1.tmx", map.xml());
        // The map stays good and only the tileset file differs, and the message names that file as
        // the map refers to it.
        scratch.write("maps/sets/items.tsx", c.tsx);
        testing::internal::CaptureStderr();
        EXPECT_EQ(TMXMapInfo::makeFromFile("maps/1.tmx"), nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.problem), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(TMXMapInfoTest, MissingMapFailsWithOneLine) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(TMXMapInfo::makeFromFile("nowhere.tmx"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    // A map that cannot be read is named as given rather than by a scratch-folder path.
    EXPECT_EQ(err, "nowhere.tmx: cannot read the map file\n");
}

TEST(TMXTilesetInfo, FindsTileRectanglesWithSpacingAndMargin) {
    TMXTilesetInfo t;
    t.firstGid = 5;
    t.tileSize = Size(16, 8);
    t.spacing = 2;
    t.margin = 1;
    // 1 + 16 + 2 + 16 + 2 + 16 + 1 = 54 pixels hold three tiles with their margins and spacing.
    t.imageSize = Size(1 + 16 + 2 + 16 + 2 + 16 + 1, 64);  // three per row
    struct Case {
        uint32_t gid;
        Rect rect;
    } cases[] = {
        {5, Rect(1, 1, 16, 8)},
        {7, Rect(37, 1, 16, 8)},
        {8, Rect(1, 11, 16, 8)},
        {12 | TMXTilesetInfo::kFlipHorizontal | TMXTilesetInfo::kFlipVertical, Rect(19, 21, 16, 8)},
    };
    // The index is gid minus firstGid with flags stripped; x = margin + column × (16 + 2) and y =
    // margin + row × (8 + 2). GID 7 is index 2, column 2, so x = 1 + 36 = 37. GID 12 is index 7,
    // row 2, column 1, giving (19, 21).
    for (const Case& c : cases) EXPECT_EQ(t.tileRect(c.gid), c.rect) << c.gid;
    // An image narrower than a tile still gives one column, not a division by zero.
    t.imageSize = Size(4, 4);
    // GID 6 is index 1, which with one column falls in row 1, so y = 1 + 10 = 11.
    EXPECT_EQ(t.tileRect(6), Rect(1, 11, 16, 8));
}

TEST(ContainedPath, KeepsNamesInsideTheirFolder) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;  // null: refused
    } cases[] = {
        {"", "cave.png", "cave.png"},
        {"sets/", "../art/items.png", "art/items.png"},
        {"sets/", "./a/./b.png", "sets/a/b.png"},
        {"", "../cave.png", nullptr},
        {"sets/", "../../cave.png", nullptr},
        {"", "/etc/passwd", nullptr},
        {"", "C:\\cave.png", nullptr},
        {"", "", nullptr},
        {"", "art/", nullptr},
        {"", "art/..", nullptr},
    };
    for (const Case& c : cases) {
        std::string joined;
        // joined receives folder and name combined, with "." parts dropped and each ".." taking
        // back one folder. Names that would leave the folder, are absolute, start with a drive,
        // are empty or end as a folder are refused.
        bool ok = joinContainedPath(c.folder, c.name, joined);
        EXPECT_EQ(ok, c.joined != nullptr) << c.folder << c.name;
        if (ok && c.joined) {
            EXPECT_EQ(joined, c.joined);
        }
    }
}
