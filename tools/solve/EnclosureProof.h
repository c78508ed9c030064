#pragma once

#include <cstdint>

#include "game/level/rules/LevelState.h"
#include "game/level/rules/LevelTable.h"

// Proves a level without monsters free of dead states one enclosure at a
// time, so that what the player leaves behind in other rooms does not
// multiply the states of the room they are in.
//
// An enclosure is where the player can walk or push a block while every
// gate, door and lever stays as it is: the floor joined to the player's
// tile through open floor, plates and blocks. While the player is in it,
// nothing outside it changes except what its switches are wired to, and
// nothing outside it but those tiles and its rim is read: a step, a push
// or a pull reads only the tiles next to the player and to the block.
// So the states of an enclosure are told apart by what is inside it, its
// rim, the tiles any switch is wired to or stands on, and everything that
// is not a tile (the player, the keys, the clocks); the rest of the map is
// left out. An enclosure is searched once per state it is entered in,
// whatever the rest of the map holds, up to the moment one of its rim
// tiles opens (it is left) or the level ends. Each way out is then put
// together with the rest of the map of every state that entered it.
// A player closing a gate behind them enters a smaller enclosure within
// the one they are in; the level as a whole is the outermost.
//
// A state is then alive when it can reach a way out of its enclosure, or
// the exit, and every way out it can reach is a state of the enclosure
// around it, checked there the same way; the level as a whole has no way
// out but the exit. A state that reaches no way out and not the exit can
// never leave its enclosure, whatever the rest of the map holds: it is
// dead. Without monsters every move has one end, so alive is reachable.
//
//   EnclosureProof proof(table);
//   EnclosureProof::Result r = proof.run(afterCard(table, seed), 16000000);
class EnclosureProof {
public:
    struct Result {
        uint32_t states = 0;  // of all the enclosures together
        uint32_t enclosures = 0;
        uint64_t edges = 0;
        bool boundHit = false;
        bool exitReachable = false;
        uint32_t deadStates = 0;
    };

    // Monsters walk wherever the player's enclosure is: they need the
    // whole search.
    static bool applies(const LevelTable& table) { return table.monsters.empty(); }

    explicit EnclosureProof(const LevelTable& table) : table_(table) {}
    // The states reachable from first, up to maxStates of them.
    Result run(const LevelState& first, uint32_t maxStates);

private:
    const LevelTable& table_;
};
