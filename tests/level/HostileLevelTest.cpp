// Levels a player might download: each either plays or is refused at load
// with one line naming the file and the object. Written as maps by the
// test (several of them the level builder would refuse to make) and played
// through the game binary.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CompressBytes.h"
#include "tests/support/GameBinary.h"
#include "tests/support/TmxBuilder.h"

using murk::test::GameBinary;
using murk::test::GameRun;
using vm::test::TmxLayer;
using vm::test::TmxMap;
using vm::test::TmxObject;
using vm::test::TmxTileset;

namespace {

// GIDs of cave.tsx.
constexpr uint32_t kFloor = 1, kWall = 5, kTimerOff = 15, kPlateOff = 19;

// Reads a file of the game's content folder whole, in binary mode so the tileset and image bytes
// are copied beside a test map unchanged.
std::string contentFile(const std::string& name) {
    std::ifstream in(std::string(MURK_CONTENT_DIR_DEFAULT) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Places a 16 by 16 object on a cell, in pixels: column 3, row 2 gives x 48, y 32, and row -1
// gives y -16. The static counter gives each object made in the process a new id; it is never
// reset between maps or tests.
TmxObject object(const std::string& name, int column, int row, vm::test::PropertyList properties = {}) {
    static int id = 1;
    TmxObject o;
    o.id = id++;
    o.name = name;
    o.x = column * 16;
    o.y = row * 16;
    o.width = o.height = 16;
    o.properties = std::move(properties);
    return o;
}

// A room of width by height tiles, walls around open floor, the spawn at
// (2, 4); the other layers empty.
TmxMap room(int width = 9, int height = 9) {
    // The border cells become walls: with the default 9 by 9, columns 0 and 8 and rows 0 and 8,
    // leaving 7 by 7 floor with the spawn at (2, 4) inside it.
    TmxMap map;
    map.width = width;
    map.height = height;
    TmxTileset cave;
    cave.name = "cave";
    cave.firstGid = 1;
    cave.source = "cave.tsx";
    map.tilesets.push_back(cave);
    TmxLayer floor = TmxLayer::filled("Floor", width, height, kFloor);
    for (int x = 0; x < width; ++x) floor.at(x, 0) = floor.at(x, height - 1) = kWall;
    for (int y = 0; y < height; ++y) floor.at(0, y) = floor.at(width - 1, y) = kWall;
    // Four tile layers in this order; the one object group holds the spawn first, which
    // objects(map)[0] relies on.
    map.layers = {floor, TmxLayer::filled("LowerObjects", width, height, 0),
                  TmxLayer::filled("Objects", width, height, 0), TmxLayer::filled("Meta", width, height, 0)};
    map.objectGroups.push_back({"Abstract", {object("Spawn", 2, 4)}, {}});
    return map;
}

// The name must be one of the layers room() adds.
TmxLayer& layer(TmxMap& map, const std::string& name) {
    return *std::find_if(map.layers.begin(), map.layers.end(), [&](const TmxLayer& l) { return l.name == name; });
}
std::vector<TmxObject>& objects(TmxMap& map) { return map.objectGroups[0].objects; }

// Replaces only the first match; when the text is absent it records a failed expectation and
// returns the text unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Plays the map as level 1 from a folder of its own, beside the game's
// tileset.
class Player {
public:
    // Each call overwrites level/1.tmx and copies cave.tsx and cave.png beside it so the map's
    // relative tileset reference resolves; the level's folder is then passed to the game as its
    // data folder.
    GameRun play(const std::string& xml, const std::string& script = "", int frames = 200) const {
        game_.scratch().write("level/1.tmx", xml);
        game_.scratch().write("level/cave.tsx", contentFile("cave.tsx"));
        game_.scratch().write("level/cave.png", contentFile("cave.png"));
        return game_.run("--fixed-step --level 1 --frames " + std::to_string(frames) + " --data-dir '" +
                             game_.scratch().path() + "level'",
                         script);
    }

    // The level's folder, for files beside the map.
    std::string folder() const { return game_.scratch().path() + "level/"; }

private:
    // One binary per Player, so every play of a Player writes into the same scratch folder.
    GameBinary game_{MURK_CONTENT_DIR_DEFAULT};
};

// Matches by substring; the tests count the result to demand that a message appears exactly once.
std::vector<std::string> linesWith(const std::string& output, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

}  // namespace

TEST(HostileLevel, LevelsThatCannotBePlayedAreRefusedWithOneLineNamingTheFileAndTheObject) {
    struct Case {
        const char* what;
        std::function<std::string()> xml;
        std::string message;
    };
    // Each case builds its map lazily, so a builder's failed expectation is reported under the
    // case's SCOPED_TRACE.
    const Case cases[] = {
        {"spawn on a wall",
         [] {
             TmxMap map = room();
             // Column 0 is room()'s wall column, hence "at 0 4" in the message.
             objects(map)[0] = object("Spawn", 0, 4);
             return map.xml();
         },
         "1.tmx has its \"Spawn\" object on a wall or a solid tile, at 0 4"},
        {"spawn outside the map",
         [] {
             TmxMap map = room();
             // Column 12 of a 9-wide map puts x at 192, past the right edge.
             objects(map)[0] = object("Spawn", 12, 4);
             return map.xml();
         },
         "1.tmx has its \"Spawn\" object outside the map"},
        {"spawn above the map",
         [] {
             TmxMap map = room();
             // Row -1 gives y -16, above the top row.
             objects(map)[0] = object("Spawn", 3, -1);
             return map.xml();
         },
         "1.tmx has its \"Spawn\" object outside the map"},
        {"two spawns",
         [] {
             TmxMap map = room();
             // The message names the second spawn's cell, not the first's.
             objects(map).push_back(object("Spawn", 5, 5));
             return map.xml();
         },
         "1.tmx has a second \"Spawn\" object, at 5 5"},
        {"floor smaller than the map",
         [] {
             TmxMap map = room();
             layer(map, "Floor") = TmxLayer::filled("Floor", 5, 5, kFloor);
             return map.xml();
         },
         "1.tmx has layer \"Floor\" of 5 x 5 tiles in a map of 9 x 9"},
        {"objects larger than the map",
         [] {
             TmxMap map = room();
             layer(map, "Objects") = TmxLayer::filled("Objects", 12, 9, 0);
             return map.xml();
         },
         "1.tmx has layer \"Objects\" of 12 x 9 tiles in a map of 9 x 9"},
        {"coordinate not a number",
         [] {
             TmxMap map = room();
             objects(map).push_back(object("gate", 7, 7));
             // 777 marks this attribute in the XML so the replacement below can swap in text that
             // a numeric field cannot hold.
             objects(map).back().x = 777;
             return replaced(map.xml(), "x=\"777\"", "x=\"nan\"");
         },
         "1.tmx: object \"gate\" has x \"nan\", not a number in -16777216..16777216"},
        {"coordinate too large for any map",
         [] {
             TmxMap map = room();
             objects(map).push_back(object("gate", 7, 7));
             objects(map).back().y = 777;
             return replaced(map.xml(), "y=\"777\"", "y=\"1e308\"");
         },
         "1.tmx: object \"gate\" has y \"1e308\""},
        {"deploy target outside the map",
         [] {
             TmxMap map = room();
             // A plate at (3, 4) whose object names "gate" as its target; the gate deploys at
             // column 20 of a 9-wide map.
             layer(map, "LowerObjects").at(3, 4) = kPlateOff;
             objects(map).push_back(object("plate", 3, 4, {{"gate", ""}}));
             objects(map).push_back(object("gate", 20, 4, {{"Deploy", "Gate"}}));
             return map.xml();
         },
         "1.tmx has target object \"gate\" deploying at 20 4, outside the map"},
    };
    const Player player;
    // Every case reuses one Player, so each overwrites the same level/1.tmx.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GameRun run = player.play(c.xml(), "", 30);
        // A refusal must exit with 1, print its line once and never reach the level's screen in
        // the trace.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        const std::vector<std::string> lines = linesWith(run.output, c.message);
        EXPECT_EQ(lines.size(), 1u) << run.output;
        EXPECT_EQ(run.frameOf("screen Cave 1"), -1) << run.trace();
    }
}

TEST(HostileLevel, TimerValuesThatAreEmptyOrOverflowAreReportedOnceAndPlayClamped) {
    // A timed switch left of the spawn whose first timer object has "Time"
    // set by the case; thrown at 171.
    auto timer = [](const std::string& time) {
        TmxMap map = room();
        // The switch sits at (1, 4), left of the spawn at (2, 4): Left at 160 faces it and Space
        // at 170 throws it.
        layer(map, "Objects").at(1, 4) = kTimerOff;
        objects(map).push_back(object("clock", 1, 4, {{"Time", time}}));
        return map.xml();
    };
    const Player player;
    const std::string script = "160 press Left\n170 press Space\n";

    const GameRun empty = player.play(timer(""), script);
    ASSERT_EQ(empty.exitCode, 0) << empty.output;
    // The faulty value is reported once for the run, not once per frame.
    EXPECT_EQ(linesWith(empty.output, "murkhollow: level 1: ").size(), 1u) << empty.output;
    EXPECT_EQ(linesWith(empty.output, "timer object \"clock\" has an empty \"Time\"; it is read as 0 ms").size(), 1u)
        << empty.output;
    // Thrown at 171, it runs out on the next frame.
    EXPECT_EQ(empty.lines("tile Objects 1 4"),
              (std::vector<std::string>{"171 tile Objects 1 4 16", "172 tile Objects 1 4 15"}))
        << empty.trace();

    // 99999999999 exceeds 2147483647, the largest value the message allows, so the time is clamped
    // to that.
    const GameRun huge = player.play(timer("99999999999"), script);
    ASSERT_EQ(huge.exitCode, 0) << huge.output;
    EXPECT_EQ(linesWith(huge.output, "timer object \"clock\" has \"Time\" \"99999999999\", beyond the range of "
                                     "milliseconds; it is read as 2147483647 ms")
                  .size(),
              1u)
        << huge.output;
    // Clamped to that many milliseconds, the switch stays thrown for the rest of the 200 frames.
    EXPECT_EQ(huge.lines("tile Objects 1 4"), (std::vector<std::string>{"171 tile Objects 1 4 16"})) << huge.trace();
}

TEST(HostileLevel, ChainsOfThousandsOfPlatesRunToTheirEndInTheFrameTheyStart) {
    // Plates on every cell of a 72 by 72 map but the first row; each
    // plate's object deploys a block onto the next plate, which presses it.
    // The player steps from (0, 0) onto the first plate at (0, 1) at 174.
    constexpr int kSide = 72, kPlates = 5000;
    // The floor is replaced by one with no walls so the spawn can sit at (0, 0) and plates can
    // fill the rows to the edge.
    TmxMap map = room(kSide, kSide);
    layer(map, "Floor") = TmxLayer::filled("Floor", kSide, kSide, kFloor);
    objects(map)[0] = object("Spawn", 0, 0);
    for (int i = 0; i < kPlates; ++i) {
        // Plates fill rows left to right from row 1: i = 0 is (0, 1), i = 72 is (0, 2), and the
        // last, i = 4999, is (31, 70).
        const int column = i % kSide, row = 1 + i / kSide;
        layer(map, "LowerObjects").at(column, row) = kPlateOff;
        vm::test::PropertyList properties = {{"Deploy", "Block"}};
        // Each plate's object names the next plate's object, so its deployed block presses that
        // plate; the last names none and ends the chain.
        if (i + 1 < kPlates) properties.push_back({"p" + std::to_string(i + 1), ""});
        objects(map).push_back(object("p" + std::to_string(i), column, row, properties));
    }
    const Player player;
    const GameRun run = player.play(map.xml(), "160 press Down\n", 180);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const int last = kPlates - 1;
    // The block on the last plate, at (31, 70), must appear in frame 174, the frame the player
    // steps onto the first plate.
    EXPECT_EQ(run.frameOf("tile Objects " + std::to_string(last % kSide) + " " + std::to_string(1 + last / kSide) +
                          " 11"),
              174)
        << run.output;
    // One LowerObjects trace line per plate: each of the 5000 was pressed.
    EXPECT_EQ(run.lines("tile LowerObjects").size(), size_t(kPlates));
    // A long chain is no fault, so nothing is reported for the level.
    EXPECT_EQ(linesWith(run.output, "murkhollow: level 1:").size(), 0u) << run.output;
}

TEST(HostileLevel, LevelsBeyondWhatTheLoaderTakesAreRefusedWithOneLineBeforeTheyCostMuch) {
    auto repeated = [](const std::string& part, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i) out += part;
        return out;
    };
    const std::string good = room().xml();
    // Appends to a valid room just before its closing tag, so only the added part can exceed a
    // limit.
    auto beforeEnd = [&](const std::string& part) { return replaced(good, "</map>", part + "</map>"); };
    struct Case {
        const char* what;
        std::function<std::string()> xml;
        std::string message;
        std::function<void(const std::string& folder)> prepare;
    };
    const Case cases[] = {
        {"a map file of more than 4 MiB", [&] { return beforeEnd("<!--" + std::string(4 << 20, '-') + "-->"); },
         "1.tmx: the map file is larger than 4 MiB", nullptr},
        {"5000 extra layers", [&] { return beforeEnd(repeated("<objectgroup name=\"extra\"/>", 5000)); },
         "1.tmx: more than 256 layers and object groups", nullptr},
        {"200,000 objects",
         [&] { return beforeEnd("<objectgroup name=\"many\">" + repeated("<object/>", 200000) + "</objectgroup>"); },
         "1.tmx: more than 8192 objects", nullptr},
        {"a zlib bomb as the floor",
         [&] {
             // Swaps the first zlib layer's data, the Floor's, for 64 MiB of compressed zeros; 81
             // tiles of 4 bytes need only 324.
             std::string xml = good;
             const size_t at = xml.find("compression=\"zlib\">\n   ") + 22;
             return xml.replace(at, xml.find('\n', at) - at,
                                vm::test::base64Encode(vm::test::zlibCompress(std::string(64 << 20, '\0'))));
         },
         "1.tmx: layer \"Floor\": tile data holds more than the 324 bytes 81 tiles need", nullptr},
        {"a GID of flip flags alone",
         [] {
             TmxMap map = room();
             // The top bit alone: a flip flag with tile number 0.
             layer(map, "Objects").at(4, 4) = 0x80000000u;
             return map.xml();
         },
         "1.tmx: layer \"Objects\": cell (4, 4) holds 0x80000000, flip flags without a tile number", nullptr},
        {"a tileset image that is a device",
         [] { return replaced(room().xml(), "source=\"cave.tsx\"", "source=\"zero.tsx\""); },
         "1.tmx: tileset file \"zero.tsx\": \"/dev/zero\" is not a file inside the game's content folders",
         [](const std::string& folder) {
             // The game's own tileset with its image source pointed at /dev/zero.
             std::ofstream(folder + "zero.tsx")
                 << replaced(contentFile("cave.tsx"), "source=\"cave.png\"", "source=\"/dev/zero\"");
         }},
        {"a tileset file that is a pipe",
         [] { return replaced(room().xml(), "source=\"cave.tsx\"", "source=\"pipe.tsx\""); },
         "1.tmx: tileset file \"pipe.tsx\": cannot be read",
         [](const std::string& folder) { mkfifo((folder + "pipe.tsx").c_str(), 0644); }},
    };
    const Player player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears any pipe.tsx so the pipe case's mkfifo finds no file in the way.
        std::remove((player.folder() + "pipe.tsx").c_str());
        // A one-frame play of a valid room creates the level folder before prepare writes into it.
        player.play(room().xml(), "", 1);  // makes the folder
        if (c.prepare) c.prepare(player.folder());
        const GameRun run = player.play(c.xml(), "", 30);
        // Failure messages show at most 2000 characters of output.
        EXPECT_EQ(run.exitCode, 1) << run.output.substr(0, 2000);
        EXPECT_EQ(linesWith(run.output, c.message).size(), 1u) << run.output.substr(0, 2000);
        EXPECT_EQ(run.frameOf("screen Cave 1"), -1) << run.trace();
    }
}
