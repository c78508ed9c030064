// Builds the levels from their readable sources.
//
//   murk-level build SOURCE TILES OUT.tmx [OVERVIEW.png]
//     SOURCE is a level source (content/levels/README.md), TILES the
//     tileset's pixel-art source that names the tiles (content/tiles/
//     cave.tiles); writes the TMX map, which refers to the built tileset
//     beside it, and a review picture of the whole level if asked.
//   murk-level moves MOVES OUT.input
//     turns a solution written as moves into the game's --input script.
// A faulty source gives one line "SOURCE:LINE: problem" on stderr, exit
// status 1 and no output file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "LevelSource.h"
#include "Moves.h"
#include "Overview.h"
#include "TmxWriter.h"
#include "kit/OutputFile.h"
#include "kit/PngFile.h"

using namespace mlevel;

namespace {

int usage() {
    fprintf(stderr,
            "usage: murk-level build SOURCE TILES OUT.tmx [OVERVIEW.png]\n"
            "       murk-level moves MOVES OUT.input\n");
    return 2;
}

int fail(const std::string& error) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

int build(const std::string& source, const std::string& tilesPath, const std::string& out,
          const std::string& overviewPath) {
    // A faulty source must not leave an older map behind for the game to run.
    std::remove(out.c_str());
    TileNames tiles;
    Level level;
    std::string error;
    if (!tiles.load(tilesPath, error)) return fail(error);
    if (!loadLevel(source, tiles, level, error)) return fail(error);
    if (!mkit::writeTextFile(out, tmxXml(level, tiles.tsxFile(), tiles.tileSize()), error)) return fail(error);
    if (!overviewPath.empty() && !mkit::writePng(overviewPath, overview(level, tiles), error)) return fail(error);
    return 0;
}

int moves(const std::string& source, const std::string& out) {
    std::remove(out.c_str());
    std::ifstream in(source, std::ios::binary);
    if (!in) return fail(source + ":1: cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    std::string script, error;
    if (!movesToInput(text.str(), source, script, error)) return fail(error);
    if (!mkit::writeTextFile(out, script, error)) return fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "build") == 0)
        return build(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : "");
    if (argc == 4 && std::strcmp(argv[1], "moves") == 0) return moves(argv[2], argv[3]);
    return usage();
}
