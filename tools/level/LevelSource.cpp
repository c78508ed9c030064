/*
 * Parses a level source into tile layers and objects. Parser reads line by line and stops at the
 * first fault. Legend lines map a character to a tile GID found by name in TileNames, a layer line
 * opens a grid that takes the rows after it, and object lines place named objects. Only after
 * every line is accepted does finish check the whole level, from layer sizes to Spawn and property
 * targets, and fill Level. On any fault Level is left as it was and error holds the first message.
 */
#include "LevelSource.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "kit/TextLines.h"

namespace mlevel {

namespace {

using Legend = std::map<char, uint32_t>;

// Rows are gathered until the grid is closed. A closed grid takes no more rows or own legend
// entries.
struct GridInProgress {
    std::string name;
    size_t line = 0;  // of the "layer" keyword
    Legend legend;    // the layer's own entries
    std::vector<std::string> rows;
    bool closed = false;  // a blank or keyword line ended its rows
};

bool isKeyword(const std::string& word) { return word == "layer" || word == "legend" || word == "object"; }

// Only digits, at most six of them, so a value stays within 0..999999 and atoi cannot overflow.
// "-1" and "1.0" are refused.
bool parseCell(const std::string& text, int& value) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoi(text.c_str());
    return true;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

class Parser {
public:
    Parser(const std::string& text, const std::string& sourceName, const TileNames& tiles)
        : lines_(text, sourceName), tiles_(tiles) {}

    // finish runs only when every line passed, and it may set error_ itself. The returned flag and
    // the message both come from error_.
    bool run(Level& level, std::string& error) {
        for (size_t i = 0; i < lines_.count(); ++i) {
            if (!line(i)) break;
        }
        if (error_.empty()) finish(level);
        error = error_;
        return error_.empty();
    }

private:
    // Keeps only the first fault and returns false, so callers can return its result.
    bool fail(size_t index, const std::string& problem) {
        if (error_.empty()) error_ = lines_.where(index) + ": " + problem;
        return false;
    }
    size_t lastLine() const { return lines_.count() == 0 ? 0 : lines_.count() - 1; }
    // The last grid while it still accepts rows, else null.
    GridInProgress* open() { return grids_.empty() || grids_.back().closed ? nullptr : &grids_.back(); }

    bool line(size_t i) {
        const std::string& text = lines_.text(i);
        const std::string content = mkit::trim(text);
        std::vector<std::string> words = mkit::splitWords(text);
        const bool keyword = isKeyword(words[0]);
        // Inside an open grid, a blank or keyword line closes the grid only once it has rows, so
        // blank lines between a layer line and its first row are skipped. Any other line is a row
        // and is checked before the comment test below. Rows are passed untrimmed, so leading
        // blanks count as cells and are refused.
        if (GridInProgress* grid = open()) {
            if (content.empty() || keyword) {
                if (!grid->rows.empty()) grid->closed = true;
            }
            if (content.empty()) return true;
            if (!keyword) return row(*grid, i, text);
        }
        // "# text": a grid row never holds a blank, so "#####" stays a row.
        if (content.empty() || content == "#" || content.rfind("# ", 0) == 0) return true;
        if (words[0] == "legend") return legend(i, words);
        if (words[0] == "layer") return layer(i, words);
        if (words[0] == "object") return object(i, words);
        return fail(i, "unknown line " + quoted(content) + " (expected layer, legend, object or a grid row)");
    }

    // Before the first layer, an entry is global. After that it belongs to the latest layer and
    // must come before that layer's rows. A character given twice keeps its last tile.
    bool legend(size_t i, const std::vector<std::string>& words) {
        if (words.size() != 3 || words[1].size() != 1)
            return fail(i, "a legend is 'legend CHARACTER TILENAME'");
        uint32_t gid = 0;
        if (!tiles_.gidOf(words[2], gid))
            return fail(i, "unknown tile name " + quoted(words[2]) + " (not in the " + tiles_.tilesetName() +
                               " tileset)");
        if (grids_.empty()) {
            global_[words[1][0]] = gid;
            return true;
        }
        GridInProgress& grid = grids_.back();
        if (!grid.rows.empty()) return fail(i, "a legend of layer " + grid.name + " after its rows");
        grid.legend[words[1][0]] = gid;
        return true;
    }

    bool layer(size_t i, const std::vector<std::string>& words) {
        if (words.size() != 2) return fail(i, "a layer is 'layer NAME'");
        const auto& names = Level::layerNames();
        if (std::find(names.begin(), names.end(), words[1]) == names.end())
            return fail(i, "unknown layer " + quoted(words[1]) + " (Floor, LowerObjects, Objects or Meta)");
        for (const GridInProgress& g : grids_)
            if (g.name == words[1])
                return fail(i, "layer " + words[1] + " given twice (first at line " + std::to_string(g.line + 1) +
                                   ")");
        // A layer that got no rows before the next layer line is charged to its own layer line.
        if (!grids_.empty() && grids_.back().rows.empty())
            return fail(grids_.back().line, "layer " + grids_.back().name + " has no rows");
        GridInProgress grid;
        grid.name = words[1];
        grid.line = i;
        grids_.push_back(grid);
        return true;
    }

    // The first row fixes the width in characters. A cell must be in the layer's legend or the
    // global legend, or be '.', which means no tile unless a legend maps it.
    bool row(GridInProgress& grid, size_t i, const std::string& text) {
        if (!grid.rows.empty() && text.size() != grid.rows.front().size())
            return fail(i, "row of " + std::to_string(text.size()) + " cells in layer " + grid.name +
                               ", whose first row has " + std::to_string(grid.rows.front().size()));
        for (size_t c = 0; c < text.size(); ++c) {
            char ch = text[c];
            if (grid.legend.count(ch) || global_.count(ch) || ch == '.') continue;
            return fail(i, "unknown character " + quoted(std::string(1, ch)) + " in column " +
                               std::to_string(c + 1) + " of layer " + grid.name);
        }
        grid.rows.push_back(text);
        return true;
    }

    // A property is "key=value" or a bare key naming a target object: "object Door 3 4 to=Hall
    // Switch" gives (to, Hall) and (Switch, empty). Keys may not repeat within one object.
    // objectLines_ keeps the line for later messages.
    bool object(size_t i, const std::vector<std::string>& words) {
        if (words.size() < 4) return fail(i, "an object is 'object NAME COLUMN ROW [PROPERTY...]'");
        LevelObject object;
        object.name = words[1];
        if (!parseCell(words[2], object.column) || !parseCell(words[3], object.row))
            return fail(i, "object " + object.name + ": column and row must be whole numbers from 0");
        std::set<std::string> keys;
        for (size_t w = 4; w < words.size(); ++w) {
            size_t eq = words[w].find('=');
            std::string key = words[w].substr(0, eq);
            std::string value = eq == std::string::npos ? std::string() : words[w].substr(eq + 1);
            if (key.empty()) return fail(i, "object " + object.name + ": a property without a name");
            if (eq != std::string::npos && value.empty())
                return fail(i, "object " + object.name + ": property " + key +
                                   " has '=' but no value (write a bare " + key + " for a target)");
            if (!keys.insert(key).second)
                return fail(i, "object " + object.name + ": property " + key + " given twice");
            object.properties.emplace_back(key, value);
        }
        objects_.push_back(object);
        objectLines_.push_back(i);
        return true;
    }

    // The checks run in order and stop at the first fault; nothing is written to level until all
    // of them pass.
    void finish(Level& level) {
        // Earlier layers were checked for rows when the next layer opened, so after this check
        // every grid has a first row.
        if (!grids_.empty() && grids_.back().rows.empty()) {
            fail(grids_.back().line, "layer " + grids_.back().name + " has no rows");
            return;
        }
        for (const std::string& name : Level::layerNames()) {
            if (std::none_of(grids_.begin(), grids_.end(), [&](const GridInProgress& g) { return g.name == name; })) {
                fail(lastLine(), "layer " + name + " is missing");
                return;
            }
        }
        for (const GridInProgress& g : grids_) {
            const int w = int(g.rows.front().size()), h = int(g.rows.size());
            // Each side must be whole rooms: 18x27 is 2 by 3 rooms, while 20x27 fails.
            if (w % Level::kRoomSide != 0 || h % Level::kRoomSide != 0) {
                fail(g.line, "layer " + g.name + " is " + std::to_string(w) + "x" + std::to_string(h) +
                                 " tiles, not whole rooms of 9x9");
                return;
            }
        }
        // All four layers exist here, so the first grid in source order sets the size the others
        // must match.
        const GridInProgress& first = grids_.front();
        const int width = int(first.rows.front().size()), height = int(first.rows.size());
        for (const GridInProgress& g : grids_) {
            const int w = int(g.rows.front().size()), h = int(g.rows.size());
            if (w != width || h != height) {
                fail(g.line, "layer " + g.name + " is " + std::to_string(w) + "x" + std::to_string(h) +
                                 " tiles, layer " + first.name + " " + std::to_string(width) + "x" +
                                 std::to_string(height));
                return;
            }
        }

        std::set<std::string> names;
        size_t spawnCount = 0;
        for (size_t k = 0; k < objects_.size(); ++k) {
            const LevelObject& o = objects_[k];
            names.insert(o.name);
            // parseCell allows no negatives, so only the upper bounds need checking.
            if (o.column >= width || o.row >= height) {
                fail(objectLines_[k], "object " + o.name + " at " + std::to_string(o.column) + " " +
                                          std::to_string(o.row) + " is off the " + std::to_string(width) + "x" +
                                          std::to_string(height) + " map");
                return;
            }
            // Thanks to short-circuiting, the count grows only for Spawn.
            if (o.name == "Spawn" && ++spawnCount > 1) {
                fail(objectLines_[k], "a second Spawn");
                return;
            }
        }
        if (spawnCount == 0) {
            fail(lastLine(), "no object named Spawn");
            return;
        }
        for (size_t k = 0; k < objects_.size(); ++k) {
            for (const auto& [key, value] : objects_[k].properties) {
                // A bare key must match the name of some object, and that can be the object's own
                // name.
                if (value.empty() && !names.count(key)) {
                    fail(objectLines_[k], "object " + objects_[k].name + " names the target " + key +
                                              ", but no object has that name");
                    return;
                }
            }
        }

        level.width = width;
        level.height = height;
        level.layers.clear();
        // Layers are written in layerNames order, whatever the source order. find_if always finds
        // one here, since missing layers were refused.
        for (const std::string& name : Level::layerNames()) {
            const GridInProgress& g =
                *std::find_if(grids_.begin(), grids_.end(), [&](const GridInProgress& x) { return x.name == name; });
            LevelLayer layer;
            layer.name = name;
            for (const std::string& r : g.rows) {
                for (char ch : r) {
                    auto own = g.legend.find(ch);
                    auto global = global_.find(ch);
                    // The layer's own entry wins over a global one; '.' without either becomes 0.
                    layer.gids.push_back(own != g.legend.end() ? own->second
                                         : global != global_.end() ? global->second
                                                                   : 0);
                }
            }
            level.layers.push_back(layer);
        }
        level.objects = objects_;
    }

    mkit::TextLines lines_;
    const TileNames& tiles_;
    std::string error_;
    Legend global_;
    std::vector<GridInProgress> grids_;
    std::vector<LevelObject> objects_;
    std::vector<size_t> objectLines_;
};

}  // namespace

const std::vector<std::string>& Level::layerNames() {
    static const std::vector<std::string> names = {"Floor", "LowerObjects", "Objects", "Meta"};
    return names;
}

// Returns the first layer with that name, or null.
const LevelLayer* Level::layer(const std::string& name) const {
    for (const LevelLayer& l : layers)
        if (l.name == name) return &l;
    return nullptr;
}

bool parseLevel(const std::string& text, const std::string& sourceName, const TileNames& tiles, Level& level,
                std::string& error) {
    return Parser(text, sourceName, tiles).run(level, error);
}

bool loadLevel(const std::string& path, const TileNames& tiles, Level& level, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ":1: cannot open";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseLevel(text.str(), path, tiles, level, error);
}

}  // namespace mlevel
