#pragma once

#include <string>

// What the tools that run a level without the game (the headless replay,
// the solver) read beside a level's map, as the game reads it.
//
//   table.load(path, levelNumberOf(path), playerHeightBeside(path, 16), problem);
namespace levelfiles {

// The height of the player's sprite ("down1.png" of chars.plist in the
// map's folder), which places every sprite on its row; fallback without one.
float playerHeightBeside(const std::string& mapPath, float fallback);
// The level number a map's file name gives ("build/game/5.tmx" is 5).
int levelNumberOf(const std::string& mapPath);

}  // namespace levelfiles
