#pragma once

// A level drawn in characters, for the rules that need no window: four
// layers of rows and the "Abstract" objects, over 16-point tiles.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "game/level/CaveRules.h"

namespace tiny {

// The tiles a character stands for, on any layer: '.' is no tile.
//   # wall (Collidable)      n narrow passage   B block (Draggable)
//   O boulder                P plate off        p plate on
//   ^ v < > Go up/down/left/right
//   1 Go upleft  2 Go upright  3 Go downleft  4 Go downright
//   g Go with an unknown value
class Level : public TileGrid {
public:
    // Rows of the Floor layer; the other layers start empty.
    explicit Level(std::vector<std::string> floor) : floor_(std::move(floor)) {
        const std::string blank(floor_[0].size(), '.');
        objects_ = lower_ = meta_ = std::vector<std::string>(floor_.size(), blank);
        tiles_ = vm::Dictionary::make();
        tiles_->retain();
        add('#', {{"Collidable", "true"}});
        add('n', {{"NarrowPassage", "true"}});
        add('B', {{"Draggable", "true"}, {"DeployName", "Block"}});
        add('O', {{"DeployName", "Boulder"}});
        add('P', {{"Switch", "Plate"}, {"Plate", "off"}, {"DeployName", "Plate"}});
        add('p', {{"Switch", "Plate"}, {"Plate", "on"}});
        const std::pair<char, const char*> steering[] = {{'^', "up"},     {'v', "down"},    {'<', "left"},
                                                         {'>', "right"},  {'1', "upleft"},  {'2', "upright"},
                                                         {'3', "downleft"}, {'4', "downright"}, {'g', "sideways"}};
        for (const auto& [c, go] : steering) add(c, {{"Go", go}});
    }
    ~Level() override { tiles_->release(); }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    Level& objects(std::vector<std::string> rows) { return objects_ = std::move(rows), *this; }
    Level& lower(std::vector<std::string> rows) { return lower_ = std::move(rows), *this; }
    Level& meta(std::vector<std::string> rows) { return meta_ = std::move(rows), *this; }

    LevelGeometry geometry() const override {
        return {vm::Size(16, 16), vm::Size(float(floor_[0].size()), float(floor_.size()))};
    }
    uint32_t gidAt(TileLayer layer, const vm::Point& tile) const override {
        if (!geometry().contains(tile)) return 0;
        const std::vector<std::string>& rows = layer == TileLayer::Floor     ? floor_
                                               : layer == TileLayer::Objects ? objects_
                                               : layer == TileLayer::Meta    ? meta_
                                                                             : lower_;
        const char c = rows[size_t(tile.y)][size_t(tile.x)];
        return c == '.' ? 0 : uint32_t(static_cast<unsigned char>(c));
    }
    vm::Dictionary* propertiesOf(uint32_t gid) const override {
        return dynamic_cast<vm::Dictionary*>(tiles_->find(int32_t(gid)));
    }
    // The tileset's property dictionaries by GID, in the order above.
    vm::Dictionary* tileProperties() const { return tiles_; }
    // The GID a character stands for.
    static uint32_t gid(char c) { return uint32_t(static_cast<unsigned char>(c)); }

private:
    void add(char c, std::initializer_list<std::pair<const char*, const char*>> properties) {
        vm::Dictionary* tile = vm::Dictionary::make();
        for (const auto& [key, value] : properties) tile->store(vm::String::make(value), key);
        tiles_->store(tile, int32_t(gid(c)));
    }

    std::vector<std::string> floor_, objects_, lower_, meta_;
    vm::Dictionary* tiles_;
};

// An object of "Abstract" named name on the tile (column, row) of a map
// rows tall, with its properties in order; "" makes a bare key.
inline vm::Dictionary* object(const char* name, int column, int row, int rows,
                              std::initializer_list<std::pair<const char*, const char*>> properties = {}) {
    vm::Dictionary* o = vm::Dictionary::make();
    o->store(vm::String::make(name), "name");
    o->store(vm::String::make(""), "type");
    o->store(vm::String::make(std::to_string(column * 16)), "x");
    o->store(vm::String::make(std::to_string((rows - row - 1) * 16)), "y");
    for (const auto& [key, value] : properties) o->store(vm::String::make(value), key);
    return o;
}

inline vm::Array* group(std::initializer_list<vm::Dictionary*> objects) {
    vm::Array* all = vm::Array::make();
    for (vm::Dictionary* o : objects) all->append(o);
    return all;
}

}  // namespace tiny
