// Which objects a switch reaches and what each does, on tiny levels without
// a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/TriggerTargets.h"
#include "tests/level/TinyLevel.h"
#include "tests/support/PoolTest.h"

using namespace vm;
using tiny::group;
using tiny::object;

namespace {

// Checks free functions that read trigger wiring straight from a level's object array, without
// building an index. targetNames collects the names a switch's trigger objects give, and
// targetObjects turns names into objects. missingTargets reports names no object carries.
// targetEffect decides one target's action, gidWithProperty finds tiles by property value, and
// timeValueAt, timerObjectAt and isDecimalNumber serve timed switches.
struct TriggerTargets : test::PoolTest {};

// Objects are placed on a 9 by 9 map.
constexpr int kRows = 9;
const LevelGeometry geometry{Size(16, 16), Size(9, kRows)};
const Point lever(4, 5);

using Names = std::vector<std::string>;

// Each target as "name/x" (x tells objects of the same name apart).
Names describe(const std::vector<Dictionary*>& objects) {
    Names found;
    // "x" holds the pixel position, so column 1 reads "16" with 16-pixel tiles.
    for (Dictionary* o : objects) found.push_back(objectName(o) + "/" + o->findString("x")->str());
    return found;
}

}  // namespace

// Names are not deduplicated: "b" comes from both "first" and "third". Property order is kept
// within each object, so "third" gives "e" before "b".
TEST_F(TriggerTargets, NamesComeFromEmptyPropertiesOfTheObjectsOnTheSwitchInGroupThenPropertyOrder) {
    Array* objects = group({
        object("gate", 1, 1, kRows, {{"Deploy", "Gate"}}),
        // Its own "type" is empty too, but the reader's keys name nothing.
        object("first", 4, 5, kRows, {{"b", ""}, {"Speed", "3"}, {"a", ""}}),
        object("elsewhere", 4, 4, kRows, {{"c", ""}}),
        object("second", 4, 5, kRows, {{"OnOnly", "true"}, {"d", ""}}),
        object("third", 4, 5, kRows, {{"e", ""}, {"b", ""}}),
    });
    // "elsewhere" sits on (4,4), so its "c" is not a lever name.
    EXPECT_EQ(targetNames(objects, geometry, lever, true), (Names{"b", "a", "d", "e", "b"}));
    // Turning off, the "OnOnly" object gives nothing.
    EXPECT_EQ(targetNames(objects, geometry, lever, false), (Names{"b", "a", "e", "b"}));
    EXPECT_EQ(targetNames(objects, geometry, Point(0, 0), true), Names{});
}

TEST_F(TriggerTargets, TargetsAreTheNamedObjectsInGroupOrderEachOnce) {
    Array* objects = group({
        object("b", 1, 1, kRows),
        object("lever", 4, 5, kRows, {{"a", ""}, {"b", ""}, {"a", ""}}),
        object("a", 2, 1, kRows),
        object("c", 3, 1, kRows),
        object("b", 5, 1, kRows),
    });
    // Duplicate names collapse: each named object appears once, in group order. Both objects
    // called "b" match, and "lever" and "c" are not named.
    EXPECT_EQ(describe(targetObjects(objects, Names{"a", "b", "a"})), (Names{"b/16", "a/32", "b/80"}));
    EXPECT_EQ(describe(targetObjects(objects, Names{})), Names{});
}

TEST_F(TriggerTargets, NamesThatNoObjectCarriesAreReportedWithTheirTrigger) {
    Array* objects = group({
        object("lever", 4, 5, kRows, {{"gate", ""}, {"ghost", ""}}),
        object("plate", 4, 5, kRows, {{"OnOnly", "true"}, {"phantom", ""}}),
        object("gate", 1, 1, kRows),
    });
    // In this state both triggers' unknown names are reported, in group order.
    const std::vector<MissingTarget> on = missingTargets(objects, geometry, lever, true);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].trigger + ">" + on[0].target, "lever>ghost");
    EXPECT_EQ(on[1].trigger + ">" + on[1].target, "plate>phantom");
    // Turning off, the OnOnly plate gives no names, so only "lever>ghost" remains.
    EXPECT_EQ(missingTargets(objects, geometry, lever, false).size(), 1u);
}

TEST_F(TriggerTargets, EffectFollowsTheFlagsTheSwitchStateAndWhatIsThere) {
    using Kind = TargetEffect::Kind;
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char*, const char*>> properties;
        bool on;
        uint32_t there;
        Kind kind;
    };
    const uint32_t tile = 7;
    const Case cases[] = {
        {"plain, empty: deploys", {{"Deploy", "Gate"}}, true, 0, Kind::Deploy},
        {"plain, occupied: removes", {{"Deploy", "Gate"}}, true, tile, Kind::Remove},
        {"plain turning off, occupied: removes", {{"Deploy", "Gate"}}, false, tile, Kind::Remove},
        {"plain turning off, empty: deploys", {{"Deploy", "Gate"}}, false, 0, Kind::Deploy},
        {"no Deploy, empty: nothing", {}, true, 0, Kind::None},
        {"DeployOnly over a tile: deploys over it", {{"Deploy", "Gate"}, {"DeployOnly", "x"}}, false, tile, Kind::Deploy},
        {"RemoveOnly, empty: nothing", {{"Deploy", "Gate"}, {"RemoveOnly", "x"}}, true, 0, Kind::None},
        {"RemoveOnly, occupied: removes", {{"Deploy", "Gate"}, {"RemoveOnly", "x"}}, true, tile, Kind::Remove},
        {"DeployOnRemoveOff on, occupied: overwrites", {{"Deploy", "Gate"}, {"DeployOnRemoveOff", "x"}}, true, tile,
         Kind::Deploy},
        {"DeployOnRemoveOff off, empty: nothing", {{"Deploy", "Gate"}, {"DeployOnRemoveOff", "x"}}, false, 0,
         Kind::None},
        {"DeployOnRemoveOff off, occupied: removes", {{"Deploy", "Gate"}, {"DeployOnRemoveOff", "x"}}, false, tile,
         Kind::Remove},
        {"DeployOnRemoveOff wins over RemoveOnly",
         {{"Deploy", "Gate"}, {"RemoveOnly", "x"}, {"DeployOnRemoveOff", "x"}}, true, 0, Kind::Deploy},
        {"an empty Deploy still names a tile", {{"Deploy", ""}}, true, 0, Kind::Deploy},
    };
    // The same table as the index test, here applied to the raw object dictionary.
    for (const Case& c : cases) {
        Dictionary* target = object("t", 1, 1, kRows, c.properties);
        const TargetEffect effect = targetEffect(target, c.on, c.there);
        EXPECT_EQ(effect.kind, c.kind) << c.what;
        EXPECT_FALSE(effect.lower) << c.what;
        if (effect.kind == Kind::Deploy) {
            EXPECT_EQ(effect.deployName, c.properties.begin()->second) << c.what;
        }
    }
    EXPECT_TRUE(targetEffect(object("t", 1, 1, kRows, {{"Deploy", "Spikes"}, {"Lower", "x"}}), true, 0).lower);
}

TEST_F(TriggerTargets, GidByPropertyIsTheFirstTileInTilesetOrderWithThatValue) {
    tiny::Level level({"..."});
    Dictionary* tiles = level.tileProperties();
    EXPECT_EQ(gidWithProperty(tiles, "Plate", "off"), tiny::Level::gid('P'));
    EXPECT_EQ(gidWithProperty(tiles, "Plate", "on"), tiny::Level::gid('p'));
    EXPECT_EQ(gidWithProperty(tiles, "DeployName", "Block"), tiny::Level::gid('B'));
    EXPECT_EQ(gidWithProperty(tiles, "Go", "upleft"), tiny::Level::gid('1'));
    EXPECT_EQ(gidWithProperty(tiles, "DeployName", "Nowhere"), 0u);
    EXPECT_EQ(gidWithProperty(tiles, "Plate", "On"), 0u);  // values compare exactly
    // A null tile dictionary gives 0 rather than failing.
    EXPECT_EQ(gidWithProperty(nullptr, "Plate", "on"), 0u);
}

TEST_F(TriggerTargets, TimeIsReadFromTheFirstObjectOnTheTileThatHasIt) {
    Array* objects = group({
        object("trigger", 4, 5, kRows, {{"gate", ""}}),
        object("clock", 4, 5, kRows, {{"Time", "1500"}}),
        object("later", 4, 5, kRows, {{"Time", "99"}}),
        object("away", 3, 5, kRows, {{"Time", "7"}}),
    });
    // timeValueAt returns the "Time" string of the first object on the tile that has one;
    // timerObjectAt returns that object.
    ASSERT_NE(timeValueAt(objects, geometry, lever), nullptr);
    EXPECT_EQ(timeValueAt(objects, geometry, lever)->str(), "1500");
    EXPECT_EQ(objectName(timerObjectAt(objects, geometry, lever)), "clock");
    EXPECT_EQ(timeValueAt(objects, geometry, Point(5, 5)), nullptr);

    // Digits with an optional leading minus pass. A lone "-", an empty string, spaces, points and
    // unit suffixes fail.
    for (const char* number : {"0", "1500", "007", "-3"}) EXPECT_TRUE(isDecimalNumber(number)) << number;
    for (const char* text : {"", "soon", "1.5", "12ms", " 3", "-"}) EXPECT_FALSE(isDecimalNumber(text)) << text;
}
