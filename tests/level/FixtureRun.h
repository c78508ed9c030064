#pragma once

// Runs the game binary on a fixture level with the fixed-step clock and a
// scripted input, and keeps what it printed and traced.
#include <string>

#include "tests/support/GameBinary.h"

namespace fixture {

using GameLog = murk::test::GameRun;

// Level `level` of the fixture folder (or of the game's own content when
// folder is empty), with the keys of script (lines of the --input format),
// for frames frames; extra options are appended. Each run saves its highest
// level in a folder of its own, so runs repeat.
inline GameLog play(const std::string& folder, int level, const std::string& script, int frames,
                    const std::string& extra = "") {
    const murk::test::GameBinary game(MURK_CONTENT_DIR_DEFAULT);
    std::string arguments = "--fixed-step --level " + std::to_string(level) + " --frames " + std::to_string(frames);
    if (!folder.empty()) arguments += " --data-dir '" + std::string(MURK_FIXTURES_DIR) + "/" + folder + "'";
    return game.run(arguments + " " + extra, script);
}

}  // namespace fixture
