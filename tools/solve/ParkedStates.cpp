#include "solve/ParkedStates.h"

#include <utility>

namespace {

uint64_t hashOf(const std::vector<uint32_t>& tiles) {
    uint64_t h = 0xcbf29ce484222325ull ^ tiles.size();
    for (const uint32_t t : tiles) h = (h ^ t) * 0x100000001b3ull;
    return h ^ h >> 29;
}

}  // namespace

uint32_t ParkedStates::park(LevelState state) {
    Parked p;
    p.objects = keep(state.objects);
    p.lower = keep(state.lower);
    p.rest = std::move(state);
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
    state.objects = layers_[p.objects].tiles;
    state.lower = layers_[p.lower].tiles;
    drop(slot);
    return state;
}

void ParkedStates::drop(uint32_t slot) {
    Parked& p = slots_[slot];
    release(p.objects);
    release(p.lower);
    p.rest = LevelState();
    freeSlots_.push_back(slot);
}

// The layer holding tiles, kept once; tiles is left empty.
uint32_t ParkedStates::keep(std::vector<uint32_t>& tiles) {
    const uint64_t hash = hashOf(tiles);
    auto [first, last] = layerOf_.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (layers_[it->second].tiles == tiles) {
            ++layers_[it->second].holders;
            tiles.clear();
            tiles.shrink_to_fit();
            return it->second;
        }
    uint32_t id;
    if (freeLayers_.empty()) {
        id = uint32_t(layers_.size());
        layers_.emplace_back();
    } else {
        id = freeLayers_.back();
        freeLayers_.pop_back();
    }
    layers_[id] = Layer{std::move(tiles), hash, 1};
    tiles = {};
    layerOf_.emplace(hash, id);
    return id;
}

void ParkedStates::release(uint32_t layer) {
    Layer& l = layers_[layer];
    if (--l.holders != 0) return;
    auto [first, last] = layerOf_.equal_range(l.hash);
    for (auto it = first; it != last; ++it)
        if (it->second == layer) {
            layerOf_.erase(it);
            break;
        }
    l.tiles = {};
    freeLayers_.push_back(layer);
}
