#pragma once

#include <cstdint>

#include "engine/core/Geometry.h"

// The four directions of the grid. The values are the level format's own
// (a monster's random facing is rand() % 4), so keep them.
enum class Direction : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };

// "up", "down", "left" or "right": the word inside sprite-frame names.
inline const char* directionName(Direction d) {
    switch (d) {
        case Direction::Up: return "up";
        case Direction::Down: return "down";
        case Direction::Left: return "left";
        case Direction::Right: return "right";
    }
    return "down";
}

// Whether a and b lie on different axes (up/down against left/right).
inline bool isAcross(Direction a, Direction b) {
    const bool aVertical = a == Direction::Up || a == Direction::Down;
    const bool bVertical = b == Direction::Up || b == Direction::Down;
    return aVertical != bVertical;
}

// The way back from d.
inline Direction opposite(Direction d) {
    switch (d) {
        case Direction::Up: return Direction::Down;
        case Direction::Down: return Direction::Up;
        case Direction::Left: return Direction::Right;
        case Direction::Right: return Direction::Left;
    }
    return d;
}

// tile moved n cells towards d; rows count down from the top of the map.
inline vm::Point offsetTile(const vm::Point& tile, int n, Direction d) {
    switch (d) {
        case Direction::Up: return vm::Point(tile.x, tile.y - n);
        case Direction::Down: return vm::Point(tile.x, tile.y + n);
        case Direction::Left: return vm::Point(tile.x - n, tile.y);
        case Direction::Right: return vm::Point(tile.x + n, tile.y);
    }
    return tile;
}

// A map position (points, y up) moved one tile of size towards d.
inline vm::Point offsetPosition(const vm::Point& position, const vm::Size& tileSize, Direction d) {
    switch (d) {
        case Direction::Up: return vm::Point(position.x, position.y + tileSize.height);
        case Direction::Down: return vm::Point(position.x, position.y - tileSize.height);
        case Direction::Left: return vm::Point(position.x - tileSize.width, position.y);
        case Direction::Right: return vm::Point(position.x + tileSize.width, position.y);
    }
    return position;
}
