#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "game/level/rules/LevelState.h"

// The states waiting in a search's queue, kept small. Their tile layers
// are most of a state (two words a cell) and few moves change them, so a
// layer is kept once for all the waiting states that hold it, and put
// back into a state when it is taken out.
//
//   ParkedStates parked;
//   uint32_t slot = parked.park(std::move(state));
//   LevelState again = parked.take(slot);  // or parked.drop(slot)
class ParkedStates {
public:
    uint32_t park(LevelState state);
    LevelState take(uint32_t slot);
    void drop(uint32_t slot);

private:
    struct Parked {
        LevelState rest;  // without its layers
        uint32_t objects = 0, lower = 0;
    };
    struct Layer {
        std::vector<uint32_t> tiles;
        uint64_t hash = 0;
        uint32_t holders = 0;
    };
    uint32_t keep(std::vector<uint32_t>& tiles);
    void release(uint32_t layer);

    std::vector<Parked> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Layer> layers_;
    std::vector<uint32_t> freeLayers_;
    std::unordered_multimap<uint64_t, uint32_t> layerOf_;  // by hash of its tiles
};
