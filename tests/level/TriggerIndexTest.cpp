// The wiring a level reads at load (which objects a switch reaches, what
// each does) and the loop that runs chains of triggers, on tiny levels
// without a window.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/level/TriggerChain.h"
#include "game/level/TriggerIndex.h"
#include "tests/level/TinyLevel.h"
#include "tests/support/PoolTest.h"

using namespace vm;
using tiny::group;
using tiny::object;

namespace {

// Checks how TriggerIndex reads a level's wiring and how TriggerChain runs chains of triggers.
// TriggerIndex::build takes the object group, the map geometry and optional tile properties once.
// The index is then queried by switch tile for targets, missing names and the timer, and by
// property for tile GIDs; it also reports link counts and wiring cycles. targetWiringOf and
// targetEffect turn one target's flags, the switch state and the GID already on its tile into an
// action, and readTime parses "Time" text. TriggerChain is a shared stack of pending steps: each
// run records the stack size as its base and pops only steps above it, within a budget of acted
// targets and a limit on nested enter calls.
struct TriggerIndexTest : test::PoolTest {};

// Objects are placed on a 9 by 9 map.
constexpr int kRows = 9;
const LevelGeometry geometry{Size(16, 16), Size(9, kRows)};
// Tile where most trigger objects below are placed; the tests query it as the switch.
const Point lever(4, 5);

using Names = std::vector<std::string>;

// A refused build fails the calling test with the problem text, but the index is still returned so
// later expectations run and report too.
TriggerIndex indexOf(Array* objects, const Dictionary* tiles = nullptr) {
    TriggerIndex index;
    std::string problem;
    EXPECT_TRUE(index.build(objects, geometry, tiles, problem)) << problem;
    return index;
}

// Each target as "name/column" (the column tells objects of one name apart).
Names describe(const TriggerIndex& index, const std::vector<uint32_t>& targets) {
    Names found;
    // Objects sharing a name differ only in column here, so name and column together tell which
    // one was reached.
    for (uint32_t t : targets) found.push_back(index.object(t).name + "/" + std::to_string(int(index.object(t).tile.x)));
    return found;
}

}  // namespace

// "b" is named by both "first" and "third", yet each "b" object appears once. Targets follow group
// order (b/1 before a/2), not the order the names were written on "first". Only "second", an
// OnOnly trigger, adds d/6 when turning on.
TEST_F(TriggerIndexTest, SwitchReachesTheObjectsItsTriggerObjectsNameInGroupOrderEachOnce) {
    const TriggerIndex index = indexOf(group({
        object("b", 1, 1, kRows),
        // Its own "type" is empty too, but the reader's keys name nothing.
        object("first", 4, 5, kRows, {{"b", ""}, {"Speed", "3"}, {"a", ""}}),
        object("a", 2, 1, kRows, {{"Deploy", "Gate"}}),
        object("elsewhere", 4, 4, kRows, {{"c", ""}}),
        object("second", 4, 5, kRows, {{"OnOnly", "true"}, {"d", ""}}),
        object("third", 4, 5, kRows, {{"b", ""}}),
        object("c", 3, 1, kRows),
        object("d", 6, 1, kRows),
        object("b", 5, 1, kRows),
    }));
    // The object at (4,4) is another tile's trigger, so "c" stays out of the lever's list.
    EXPECT_EQ(describe(index, index.targetsOf(lever, true)), (Names{"b/1", "a/2", "d/6", "b/5"}));
    // Turning off, the "OnOnly" object names nothing.
    EXPECT_EQ(describe(index, index.targetsOf(lever, false)), (Names{"b/1", "a/2", "b/5"}));
    EXPECT_EQ(describe(index, index.targetsOf(Point(4, 4), true)), (Names{"c/3"}));
    EXPECT_EQ(describe(index, index.targetsOf(Point(0, 0), true)), Names{});
    // The sum traced per tile and state: 4 on and 3 off at the lever, 1 on and 1 off at (4,4).
    EXPECT_EQ(index.links(), 4u + 3u + 1u + 1u);
    // Object indices follow group order, so index 2 is "a", which a trigger names; index 1 is
    // "first", which nothing names.
    EXPECT_TRUE(index.object(2).targeted);
    EXPECT_FALSE(index.object(1).targeted);
}

// "ghost" and "phantom" name no object but are still listed with their trigger. The clock's empty
// "Time" is a key the reader uses, so it never counts as a target name.
TEST_F(TriggerIndexTest, NamesThatNoObjectCarriesAreKeptWithTheirTriggerButAnEmptyTimeIsNoName) {
    const TriggerIndex index = indexOf(group({
        object("lever", 4, 5, kRows, {{"gate", ""}, {"ghost", ""}}),
        object("plate", 4, 5, kRows, {{"OnOnly", "true"}, {"phantom", ""}}),
        object("clock", 4, 5, kRows, {{"Time", ""}}),
        object("gate", 1, 1, kRows),
    }));
    Names missing;
    // Missing names are listed in group order of their triggers.
    for (const TriggerIndex::MissingTarget& m : index.missingAt(lever)) missing.push_back(m.trigger + ">" + m.target);
    EXPECT_EQ(missing, (Names{"lever>ghost", "plate>phantom"}));
    // (1,1) holds only "gate", which carries no names.
    EXPECT_TRUE(index.missingAt(Point(1, 1)).empty());
}

// The effect depends on the target's flags, the switch state and `there`, the GID already on the
// target's tile, where 0 means empty.
TEST_F(TriggerIndexTest, EffectFollowsTheFlagsTheSwitchStateAndWhatIsThere) {
    using Kind = TargetEffect::Kind;
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char*, const char*>> properties;
        bool on;
        uint32_t there;
        Kind kind;
    };
    // Any nonzero GID stands for an occupied tile.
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
    // A plain target toggles by what is there, whatever the switch state. DeployOnly never
    // removes, RemoveOnly never deploys, and DeployOnRemoveOff acts by the switch state and
    // overrides RemoveOnly.
    for (const Case& c : cases) {
        const TargetEffect effect = targetEffect(targetWiringOf(object("t", 1, 1, kRows, c.properties)), c.on, c.there);
        EXPECT_EQ(effect.kind, c.kind) << c.what;
        EXPECT_FALSE(effect.lower) << c.what;
        if (effect.kind == Kind::Deploy) {
            // "Deploy" is the first property in every case, so its value is the expected name,
            // even when it is empty.
            EXPECT_EQ(effect.deployName, c.properties.begin()->second) << c.what;
        }
    }
    // Only the Lower flag sets `lower`; none of the cases above carry it.
    EXPECT_TRUE(targetEffect(targetWiringOf(object("t", 1, 1, kRows, {{"Deploy", "Spikes"}, {"Lower", "x"}})), true, 0)
                    .lower);
}

// The "..." level serves only to supply its tileset's properties; the one object makes build
// resolve its Deploy name.
TEST_F(TriggerIndexTest, GidByPropertyIsTheFirstTileInTilesetOrderWithThatValue) {
    tiny::Level level({"..."});
    const TriggerIndex index =
        indexOf(group({object("gate", 1, 1, kRows, {{"Deploy", "Block"}})}), level.tileProperties());
    EXPECT_EQ(index.gidWith("Plate", "off"), tiny::Level::gid('P'));
    EXPECT_EQ(index.gidWith("Plate", "on"), tiny::Level::gid('p'));
    EXPECT_EQ(index.gidWith("DeployName", "Block"), tiny::Level::gid('B'));
    EXPECT_EQ(index.gidWith("Go", "upleft"), tiny::Level::gid('1'));
    EXPECT_EQ(index.gidWith("DeployName", "Nowhere"), 0u);
    EXPECT_EQ(index.gidWith("Plate", "On"), 0u);  // values compare exactly
    // Build resolves each target's Deploy name to a GID through the "DeployName" tile property,
    // here "Block" to the 'B' tile.
    EXPECT_EQ(index.object(0).deployGid, tiny::Level::gid('B'));
    // Without a tile dictionary every lookup gives 0, the same as no match.
    EXPECT_EQ(indexOf(group({})).gidWith("Plate", "on"), 0u);
}

TEST_F(TriggerIndexTest, TimeIsReadFromTheFirstObjectOnTheTileThatHasItAsAtoiWouldButClamped) {
    const TriggerIndex index = indexOf(group({
        object("trigger", 4, 5, kRows, {{"gate", ""}}),
        object("clock", 4, 5, kRows, {{"Time", "1500"}}),
        object("later", 4, 5, kRows, {{"Time", "99"}}),
        object("away", 3, 5, kRows, {{"Time", "7"}}),
    }));
    // The first object on the lever's tile that has "Time" wins: "later" is ignored, and "away"
    // sits on another tile.
    ASSERT_NE(index.timerAt(lever), nullptr);
    EXPECT_EQ(index.timerAt(lever)->name, "clock");
    EXPECT_EQ(index.timerAt(lever)->time, "1500");
    // (5,5) holds no objects at all.
    EXPECT_EQ(index.timerAt(Point(5, 5)), nullptr);

    struct Case {
        const char* text;
        int32_t milliseconds;
        TimeValue::Status status;
    };
    // Leading digits are taken as atoi would, skipping leading space, and any other trailing text
    // marks NotNumber. For example, "12ms" reads as 12 and "1.5" as 1. Values beyond int32 clamp
    // to INT32_MAX or INT32_MIN with status TooLarge.
    const Case cases[] = {
        {"0", 0, TimeValue::Number},           {"1500", 1500, TimeValue::Number},
        {"007", 7, TimeValue::Number},         {"-3", -3, TimeValue::Number},
        {"", 0, TimeValue::Empty},             {"soon", 0, TimeValue::NotNumber},
        {"1.5", 1, TimeValue::NotNumber},      {"12ms", 12, TimeValue::NotNumber},
        {" 3", 3, TimeValue::NotNumber},       {"-", 0, TimeValue::NotNumber},
        {"2147483647", INT32_MAX, TimeValue::Number},
        {"99999999999", INT32_MAX, TimeValue::TooLarge},
        {"-99999999999999999999999", INT32_MIN, TimeValue::TooLarge},
    };
    for (const Case& c : cases) {
        const TimeValue time = readTime(c.text);
        EXPECT_EQ(time.milliseconds, c.milliseconds) << c.text;
        EXPECT_EQ(time.status, c.status) << c.text;
    }
}

TEST_F(TriggerIndexTest, WiringWithTooManyLinksIsRefusedWithoutBuildingThemAll) {
    // 400 trigger objects each naming the 300 objects called "gate":
    // 240,000 links, more than a level may hold.
    Array* objects = Array::make();
    // Trigger objects spread over rows i / 9, so each sits on its own tile.
    for (int i = 0; i < 400; ++i) objects->append(object("t", i % 9, i / 9, kRows, {{"gate", ""}}));
    for (int i = 0; i < 300; ++i) objects->append(object("gate", 1, 1, kRows));
    TriggerIndex index;
    std::string problem;
    EXPECT_FALSE(index.build(objects, geometry, nullptr, problem));
    EXPECT_EQ(problem, "trigger objects naming more than 100000 targets in all");
    // A refused build leaves no objects in the index.
    EXPECT_EQ(index.objectCount(), 0u);
}

// findCycle gives the tiles along the cycle, with the first tile repeated at the end.
TEST_F(TriggerIndexTest, CycleIsATileWhoseTriggersReachItAgain) {
    using Tiles = std::vector<Point>;
    // A plate deploying onto itself.
    EXPECT_EQ(indexOf(group({object("self", 4, 4, kRows, {{"it", ""}}), object("it", 4, 4, kRows)})).findCycle(),
              (Tiles{Point(4, 4), Point(4, 4)}));
    // Two plates deploying onto each other, reached from a lever.
    EXPECT_EQ(indexOf(group({
                          object("lever", 1, 1, kRows, {{"toA", ""}}),
                          object("a", 3, 4, kRows, {{"toB", ""}}),
                          object("b", 5, 4, kRows, {{"toA", ""}}),
                          object("toA", 3, 4, kRows),
                          object("toB", 5, 4, kRows),
                      }))
                  .findCycle(),
              (Tiles{Point(3, 4), Point(5, 4), Point(3, 4)}));
    // A chain and a diamond never come back.
    EXPECT_EQ(indexOf(group({
                          object("a", 1, 1, kRows, {{"toB", ""}, {"toC", ""}}),
                          object("b", 2, 1, kRows, {{"toD", ""}}),
                          object("c", 3, 1, kRows, {{"toD", ""}}),
                          object("toB", 2, 1, kRows),
                          object("toC", 3, 1, kRows),
                          object("toD", 4, 1, kRows),
                      }))
                  .findCycle(),
              Tiles{});
}

// The cycle runs through all 3600 tiles, so the path has 3601 entries and ends where it started.
TEST_F(TriggerIndexTest, CycleAtTheEndOfAChainOfThousandsIsFoundWithoutRecursion) {
    // Tile i of a 60 by 60 grid names the object on tile i + 1; the last
    // names the object on the first.
    constexpr int kSide = 60;
    const LevelGeometry big{Size(16, 16), Size(kSide, kSide)};
    Array* objects = Array::make();
    for (int i = 0; i < kSide * kSide; ++i) {
        // The modulo wraps the last object's name back to "n0", closing the ring.
        const std::string next = "n" + std::to_string((i + 1) % (kSide * kSide));
        objects->append(object(("n" + std::to_string(i)).c_str(), i % kSide, i / kSide, kSide, {{next.c_str(), ""}}));
    }
    TriggerIndex index;
    std::string problem;
    ASSERT_TRUE(index.build(objects, big, nullptr, problem)) << problem;
    const std::vector<Point> cycle = index.findCycle();
    ASSERT_EQ(cycle.size(), size_t(kSide * kSide + 1));
    EXPECT_EQ(cycle.front(), cycle.back());
}

namespace {

// Wiring as plain lists: acting on target t runs the call of the switch
// that t's tile is (its own targets), the way a block deployed onto a
// plate presses it.
struct Wiring {
    // Targets of the switch on each target's tile; operator[] gives an empty list for targets
    // without a switch.
    std::map<uint32_t, std::vector<uint32_t>> switches;
    std::vector<std::string> log;

    // The base keeps next from popping steps that belong to an outer run on the same chain.
    void run(TriggerChain& chain, uint32_t from, bool playSound = true) {
        const size_t base = chain.size();
        chain.push(switches[from], true, playSound);
        for (TriggerChain::Step step; chain.next(base, step);) {
            log.push_back(std::to_string(step.target) + (step.playSound ? "!" : ""));
            // After the first sounding step, silence mutes the rest of its call, and nested calls
            // are pushed silent, so one sound plays per call.
            if (step.playSound) chain.silence(step.call);
            chain.push(switches[step.target], true, false);
        }
    }
};

}  // namespace

// Steps come out depth first, as nested calls would run: 2's targets 3 and 4 come before 5. The
// second constructor argument is the nesting limit that the last test relies on.
TEST_F(TriggerIndexTest, ChainActsDepthFirstAsNestedCallsWouldWithOneSoundPerCall) {
    // 1 -> 2, 5; 2 -> 3, 4; 5 -> 6.
    Wiring wiring{{{0, {1}}, {1, {2, 5}}, {2, {3, 4}}, {5, {6}}}, {}};
    TriggerChain chain(TriggerChain::budgetFor(6), 4);
    wiring.run(chain, 0);
    EXPECT_EQ(wiring.log, (Names{"1!", "2", "3", "4", "5", "6"}));
    // Nothing was cut, and every pending step has been consumed.
    EXPECT_FALSE(chain.takeCut());
    EXPECT_EQ(chain.size(), 0u);
}

// With a budget of 10, the 1 -> 2 -> 1 loop acts exactly 10 times before the cut.
TEST_F(TriggerIndexTest, ChainThatRunsInACircleIsCutWhenItsBudgetIsSpentAndTheNextEventStartsAfresh) {
    Wiring wiring{{{0, {1}}, {1, {2}}, {2, {1}}}, {}};
    TriggerChain chain(10, 4);
    wiring.run(chain, 0);
    EXPECT_EQ(wiring.log.size(), 10u);
    EXPECT_TRUE(chain.takeCut());
    EXPECT_FALSE(chain.takeCut()) << "reported once";
    EXPECT_EQ(chain.size(), 0u) << "every pending call dropped";
    wiring.log.clear();
    // The budget applies per run, so the second event again gets 10 steps.
    wiring.run(chain, 0);
    EXPECT_EQ(wiring.log.size(), 10u);
}

TEST_F(TriggerIndexTest, RunsNestedInsideAStepFinishFirstAndTooDeepANestingCutsTheChain) {
    // A nesting limit of 2: enter succeeds for two levels and fails on the third.
    TriggerChain chain(1000, 2);
    std::vector<uint32_t> outer{1, 2}, inner{7};
    std::vector<std::string> log;
    std::function<void(int)> nest = [&](int depth) {
        const size_t base = chain.size();
        chain.push(inner, true, false);
        // A failed enter cuts the whole chain and returns without leave, so no outer step
        // continues.
        if (!chain.enter()) return;
        for (TriggerChain::Step step; chain.next(base, step);) {
            log.push_back(std::to_string(depth) + ":" + std::to_string(step.target));
            if (depth < 3) nest(depth + 1);
        }
        // leave pairs with each successful enter.
        chain.leave();
    };
    chain.push(outer, true, false);
    for (TriggerChain::Step step; chain.next(0, step);) {
        log.push_back("0:" + std::to_string(step.target));
        nest(1);
    }
    // The third nesting is one too many: the whole chain ends there.
    EXPECT_EQ(log, (Names{"0:1", "1:7", "2:7"}));
    EXPECT_TRUE(chain.takeCut());
}
