#pragma once
#include "LevelSource.h"
#include "kit/Image.h"

namespace mlevel {

// A review picture of a whole level at twice its size: the layers drawn
// lowest first, the Meta arrows over them (their dark ground left out), a
// frame around every object's cell (Spawn green, Monster red, any other
// object blue) and the borders of the rooms. The marks use colours the game
// never shows, so they cannot be taken for tiles.
mkit::Image overview(const Level& level, const TileNames& tiles);

}  // namespace mlevel
