/*
 * Stores queued level states, keeping one copy of each distinct objects and lower tile layer, with
 * a count of the states that hold it. park moves a state's layers into this shared pool. take
 * rebuilds the state from copies of its layers. drop only gives back the holds. Freed slots and
 * layer ids are reused, so a slot number is good only until it is taken or dropped.
 */
#include "solve/ParkedStates.h"

#include <utility>

namespace {

uint64_t hashOf(const std::vector<uint32_t>& tiles) {
    // The size is mixed in first, so layers of different lengths hash apart.
    uint64_t h = 0xcbf29ce484222325ull ^ tiles.size();
    for (const uint32_t t : tiles) h = (h ^ t) * 0x100000001b3ull;
    // Folds high bits down into the low ones.
    return h ^ h >> 29;
}

}  // namespace

uint32_t ParkedStates::park(LevelState state) {
    Parked p;
    p.objects = keep(state.objects);
    p.lower = keep(state.lower);
    p.rest = std::move(state);
    // Reuses a freed slot before growing.
    if (freeSlots_.empty()) {
        slots_.push_back(std::move(p));
        return uint32_t(slots_.size() - 1);
    }
    const uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[slot] = std::move(p);
    return slot;
}

LevelState ParkedStates::take(uint32_t slot) {
    Parked& p = slots_[slot];
    LevelState state = std::move(p.rest);
    // Copies, not moves: other parked states may hold the same layer. Copying comes before drop,
    // which may free it.
    state.objects = layers_[p.objects].tiles;
    state.lower = layers_[p.lower].tiles;
    drop(slot);
    return state;
}

void ParkedStates::drop(uint32_t slot) {
    Parked& p = slots_[slot];
    release(p.objects);
    release(p.lower);
    // Resetting rest frees its memory now rather than at reuse.
    p.rest = LevelState();
    freeSlots_.push_back(slot);
}

// The layer holding tiles, kept once; tiles is left empty.
uint32_t ParkedStates::keep(std::vector<uint32_t>& tiles) {
    // Equal hashes are checked tile by tile; a match only adds a holder.
    const uint64_t hash = hashOf(tiles);
    uint32_t id = UINT32_MAX;
    auto [first, last] = layerOf_.equal_range(hash);
    for (auto it = first; it != last && id == UINT32_MAX; ++it)
        if (layers_[it->second].tiles == tiles) id = it->second;
    if (id == UINT32_MAX) {
        if (freeLayers_.empty()) {
            id = uint32_t(layers_.size());
            layers_.emplace_back();
        } else {
            id = freeLayers_.back();
            freeLayers_.pop_back();
        }
        layers_[id] = Layer{std::move(tiles), hash, 0};
        layerOf_.emplace(hash, id);
    }
    ++layers_[id].holders;
    std::vector<uint32_t>().swap(tiles);  // its memory too: "= {}" would keep it
    return id;
}

void ParkedStates::release(uint32_t layer) {
    Layer& l = layers_[layer];
    // When the last holder goes, the layer is unindexed, its memory freed, and its id kept for
    // reuse.
    if (--l.holders != 0) return;
    auto [first, last] = layerOf_.equal_range(l.hash);
    for (auto it = first; it != last; ++it)
        if (it->second == layer) {
            layerOf_.erase(it);
            break;
        }
    std::vector<uint32_t>().swap(l.tiles);
    freeLayers_.push_back(layer);
}
