#pragma once

#include <cstdint>
#include <string>

#include "game/level/rules/LevelState.h"
#include "game/level/rules/LevelTable.h"

// Proves a level free of dead states without searching all of it, where
// every move can be undone.
//
// In a level of rock, floor, blocks and the exit, with no monster and no
// switch, nothing changes by itself and a move changes only where the
// player stands and faces and, for a drag, where one block lies. A walk is
// undone by walking back. A drag is undone by the opposite drag from where
// it leaves the player: a push from behind a block by pulling it back, a
// pull by pushing it back (the player still faces it, and the tile it
// leaves is free). Every state a player reaches can then be walked back,
// move by move, to the start, and from the start the exit is reached: no
// state is dead, and only the way to the exit needs searching.
//
// That every drag is undone is not taken on trust: a drag reads only the
// tiles it passes (the player's, the block's and the one beyond), so each
// one the level allows, at every tile, each way, is made with the rules on
// the level with that block alone, and the opposite drag must give back
// the tiles, the player's tile and their facing exactly. A block lies
// where it starts or where a drag puts it, so the blocks checked lie
// anywhere but in a crawlway, and no drag may put one there. A block that
// starts in a crawlway can be pulled out but not pushed back: such a level
// is searched as any other.
//
//   if (ReversibleProof::applies(table)) {
//       ReversibleProof::Result r = ReversibleProof::check(table, afterCard(table, seed));
//       if (r.undone) ...  // dead states: none
//   }
class ReversibleProof {
public:
    struct Result {
        bool undone = false;  // every drag checked was undone
        uint32_t drags = 0;   // drags made that moved a block
        std::string failure;  // the first drag that was not undone
    };

    // Rock, floor, blocks and the exit only: no monster, no switch, no
    // plate, key, door, hazard or timed tile.
    static bool applies(const LevelTable& table);
    // Makes every drag the level allows from first, the other blocks taken
    // away, and its opposite.
    static Result check(const LevelTable& table, const LevelState& first);
};
