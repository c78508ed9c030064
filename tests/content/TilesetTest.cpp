// The cave tileset carries every tile property the level code reads, in the
// shapes it reads them, and content/tileset.md describes it truthfully.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ContentFiles.h"

using namespace content_test;

namespace {

class CaveTileset : public ::testing::Test {
protected:
    void SetUp() override {
        std::string xml, error;
        ASSERT_TRUE(readFile(contentDir() + "/cave.tsx", xml)) << "cave.tsx is missing";
        ASSERT_TRUE(parseTsx(xml, tileset, error)) << error;
    }
    // Ids of the tiles whose property key has the value (any value when empty).
    std::vector<int> tilesWith(const std::string& key, const std::string& value = "") const {
        std::vector<int> ids;
        for (const auto& [id, tile] : tileset.tiles)
            if (tile.has(key) && (value.empty() || tile.value(key) == value)) ids.push_back(id);
        return ids;
    }
    Tileset tileset;
};

}  // namespace

TEST_F(CaveTileset, ImageMatchesTheGrid) {
    EXPECT_EQ(tileset.tileWidth, 16);
    EXPECT_EQ(tileset.tileHeight, 16);
    ASSERT_GT(tileset.columns, 0);
    const int rows = (tileset.count + tileset.columns - 1) / tileset.columns;
    Picture image;
    std::string error;
    ASSERT_TRUE(decodePng(contentDir() + "/" + tileset.image, image, error)) << error;
    EXPECT_EQ(image.width, tileset.columns * 16);
    EXPECT_EQ(image.height, rows * 16);
    EXPECT_EQ(tileset.imageWidth, image.width);
    EXPECT_EQ(tileset.imageHeight, image.height);
    for (const auto& [id, tile] : tileset.tiles) EXPECT_TRUE(id >= 0 && id < tileset.count) << id;
}

TEST_F(CaveTileset, HasATileForEveryRoleTheLevelsUse) {
    struct Role {
        const char* key;
        const char* value;  // empty: any value
    };
    const Role roles[] = {
        {"Collidable", ""}, {"NarrowPassage", ""}, {"Draggable", ""}, {"Door", ""},
        {"Damage", ""},     {"LevelEnd", ""},      {"Collectable", "Key"},
        {"Switch", "Lever"}, {"Switch", "Time"},   {"DeployName", ""},
        {"Go", "up"}, {"Go", "down"}, {"Go", "left"}, {"Go", "right"},
        {"Go", "upleft"}, {"Go", "upright"}, {"Go", "downleft"}, {"Go", "downright"},
    };
    for (const Role& r : roles)
        EXPECT_FALSE(tilesWith(r.key, r.value).empty()) << "no tile with " << r.key << " " << r.value;
    // Pressure plates: a switch kind other than the two used with A.
    bool plate = false;
    for (int id : tilesWith("Switch")) {
        const std::string kind = tileset.tiles.at(id).value("Switch");
        plate |= kind != "Lever" && kind != "Time";
    }
    EXPECT_TRUE(plate) << "no pressure-plate switch kind";
}

TEST_F(CaveTileset, EverySwitchHasAnOnAndAnOffTwin) {
    // Throwing a switch swaps in the first tile whose kind property has the
    // new state; a kind without both states would clear the switch.
    for (int id : tilesWith("Switch")) {
        const TilesetTile& tile = tileset.tiles.at(id);
        const std::string kind = tile.value("Switch");
        const std::string state = tile.value(kind);
        EXPECT_TRUE(state == "on" || state == "off") << "tile " << id << ": " << kind << " is '" << state << "'";
        EXPECT_FALSE(tilesWith(kind, "on").empty()) << kind << " has no on tile";
        EXPECT_FALSE(tilesWith(kind, "off").empty()) << kind << " has no off tile";
        // The twin found by the game must be a switch of the same kind.
        for (const char* s : {"on", "off"}) {
            const std::vector<int> twins = tilesWith(kind, s);
            if (!twins.empty()) {
                EXPECT_EQ(tileset.tiles.at(twins.front()).value("Switch"), kind) << kind << " " << s;
            }
        }
    }
}

TEST_F(CaveTileset, DeployNamesAndSteeringValuesAreUnambiguous) {
    std::set<std::string> names;
    for (int id : tilesWith("DeployName"))
        EXPECT_TRUE(names.insert(tileset.tiles.at(id).value("DeployName")).second)
            << "DeployName " << tileset.tiles.at(id).value("DeployName") << " is used twice; only the first counts";
    const std::set<std::string> go = {"up", "down", "left", "right", "upleft", "upright", "downleft", "downright"};
    std::set<std::string> seen;
    for (int id : tilesWith("Go")) {
        EXPECT_TRUE(go.count(tileset.tiles.at(id).value("Go"))) << "tile " << id;
        seen.insert(tileset.tiles.at(id).value("Go"));
    }
    EXPECT_EQ(seen, go);
}

TEST_F(CaveTileset, GuideDescribesEveryTileAndItsProperties) {
    // Rows of the guide's table read "| id | name | properties | looks like |",
    // properties written Key=Value and separated by commas.
    std::string guide;
    ASSERT_TRUE(readFile(sourceDir() + "/content/tileset.md", guide)) << "content/tileset.md is missing";
    std::map<int, std::set<std::string>> described;
    std::istringstream in(guide);
    std::string line;
    const std::regex row(R"(^\|\s*(\d+)\s*\|[^|]*\|([^|]*)\|)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        std::set<std::string>& props = described[std::stoi(m[1])];
        std::istringstream list(m[2].str());
        std::string item;
        while (std::getline(list, item, ',')) {
            item.erase(0, item.find_first_not_of(" `"));
            item.erase(item.find_last_not_of(" `") + 1);
            if (!item.empty() && item != "-") props.insert(item);
        }
    }
    for (int id = 0; id < tileset.count; ++id) {
        ASSERT_TRUE(described.count(id)) << "tile " << id << " is not in the guide";
        std::set<std::string> actual;
        if (tileset.tiles.count(id))
            for (const auto& [k, v] : tileset.tiles.at(id).props) actual.insert(k + "=" + v);
        EXPECT_EQ(described[id], actual) << "tile " << id;
    }
    EXPECT_EQ(described.size(), static_cast<size_t>(tileset.count)) << "the guide lists tiles that do not exist";
}
