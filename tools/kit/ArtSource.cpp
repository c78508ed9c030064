/*
 * Parses the pixel-art text format into named items. loadFile reads a file and passes its text to
 * loadText, which walks the lines once. Legend and option statements change state. Each part,
 * frame or tile block becomes an item whose image comes from a character grid, from place and rect
 * commands on a sized canvas, or from a mirrored copy. Items are appended to items_ and indexed by
 * name in byName_, so a block can use only pictures defined before it, in this text or in files
 * loaded earlier. The legend lasts for one text, while options and names build up over every load.
 */
#include "ArtSource.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TextLines.h"

namespace mkit {

namespace {

// Accepts "clear", "white" or one digit below palette::kShades; "2" gives shade 2, while "10"
// fails on its length.
bool parseColour(const std::string& value, Rgba& out) {
    if (value == "clear") {
        out = palette::clear();
        return true;
    }
    if (value == "white") {
        out = palette::white();
        return true;
    }
    if (value.size() == 1 && value[0] >= '0' && value[0] < '0' + palette::kShades) {
        out = palette::shade(value[0] - '0');
        return true;
    }
    return false;
}

}  // namespace

bool ArtDocument::loadFile(const std::string& path, std::string& error) {
    std::string text;
    return readTextFile(path, text, error) && loadText(text, path, error);
}

bool ArtDocument::loadText(const std::string& text, const std::string& sourceName,
                           std::string& error) {
    TextLines lines(text, sourceName);
    std::map<char, Rgba> legend;
    // Records "file:line: what" for the given line and returns false, so each return fail(...)
    // ends the load at once.
    auto fail = [&](size_t line, const std::string& what) {
        error = lines.where(line) + ": " + what;
        return false;
    };

    size_t i = 0;
    while (i < lines.count()) {
        const std::string& line = lines.text(i);
        if (line.empty() || line[0] == '#') {
            ++i;
            continue;
        }
        std::vector<std::string> words = splitWords(line);
        const std::string& keyword = words[0];

        // Each word is CHAR=COLOUR. A repeated character replaces its earlier colour, and only
        // grids of blocks after this line see the change.
        if (keyword == "legend") {
            for (size_t w = 1; w < words.size(); ++w) {
                const std::string& pair = words[w];
                Rgba c;
                if (pair.size() < 3 || pair[1] != '=' || !parseColour(pair.substr(2), c))
                    return fail(i, "legend entry '" + pair + "' is not CHAR=0..3|clear|white");
                legend[pair[0]] = c;
            }
            ++i;
            continue;
        }
        if (keyword == "option") {
            if (words.size() < 3) return fail(i, "option needs a key and a value");
            // The value is the rest of the line after the key, trimmed, so it may hold spaces; the
            // search starts at 6 to skip the keyword itself, so "option columns 8" stores "8"
            // under "columns".
            std::string value = line.substr(line.find(words[1], 6) + words[1].size());
            value = trim(value);
            options_[words[1]] = value;
            ++i;
            continue;
        }

        Kind kind;
        if (keyword == "part")
            kind = Kind::Part;
        else if (keyword == "frame")
            kind = Kind::Frame;
        else if (keyword == "tile")
            kind = Kind::Tile;
        else
            return fail(i, "unknown statement '" + keyword + "'");
        if (words.size() < 2) return fail(i, keyword + " needs a name");

        Item item;
        item.name = words[1];
        item.kind = kind;
        item.where = lines.where(i);
        // byName_ spans every text loaded into this document, so a name reused in another file is
        // rejected too.
        if (byName_.count(item.name)) return fail(i, "'" + item.name + "' is defined twice");
        const size_t header = i;
        ++i;

        // NAME = SOURCE FLAGS: the source must already exist, flipx and flipy mirror the copied
        // image, and rotate only marks the item for the packer.
        if (words.size() >= 4 && words[2] == "=") {
            // One-line copy of an earlier picture.
            const Item* src = find(words[3]);
            if (!src) return fail(header, "unknown picture '" + words[3] + "'");
            bool flipX = false, flipY = false;
            for (size_t w = 4; w < words.size(); ++w) {
                if (words[w] == "flipx")
                    flipX = true;
                else if (words[w] == "flipy")
                    flipY = true;
                else if (words[w] == "rotate")
                    item.rotate = true;
                else
                    return fail(header, "unknown flag '" + words[w] + "'");
            }
            item.image = src->image.flipped(flipX, flipY);
            // Property lines may follow; they replace the copied properties.
            bool ownProps = false;
            // Consumes the run of prop lines right after the header; the first of them clears the
            // item's props before its own are added.
            for (; i < lines.count() && splitWords(lines.text(i))[0] == "prop"; ++i) {
                std::vector<std::string> cmd = splitWords(lines.text(i));
                if (cmd.size() < 2) return fail(i, "prop needs a key");
                if (!ownProps) item.props.clear();
                ownProps = true;
                std::string value;
                // The value is everything after the key, trimmed; a prop with only a key gets an
                // empty value.
                if (cmd.size() > 2) value = trim(lines.text(i).substr(lines.text(i).find(cmd[1]) + cmd[1].size()));
                item.props.emplace_back(cmd[1], value);
            }
            // Only tiles inherit the source's props, and only when no prop lines followed; a
            // copied part or frame has just its own.
            if (!ownProps && kind == Kind::Tile) item.props = src->props;
        } else {
            int width = 0, height = 0;
            bool sized = false;
            size_t w = 2;
            // Two integers after the name make a sized canvas for place and rect commands, each
            // side 1 to 4096; otherwise the block is a grid.
            if (words.size() >= 4 && parseInt(words[2], width) && parseInt(words[3], height)) {
                if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
                    return fail(header, "size out of range");
                sized = true;
                w = 4;
            }
            for (; w < words.size(); ++w) {
                if (words[w] == "rotate")
                    item.rotate = true;
                else
                    return fail(header, "unexpected '" + words[w] + "' after the name");
            }
            std::vector<std::string> grid;
            size_t gridStart = i;
            if (sized) item.image = Image(width, height);
            // The block body runs to the next empty line; prop lines may appear anywhere in it.
            for (; i < lines.count() && !lines.text(i).empty(); ++i) {
                const std::string& body = lines.text(i);
                std::vector<std::string> cmd = splitWords(body);
                if (cmd[0] == "prop") {
                    if (cmd.size() < 2) return fail(i, "prop needs a key");
                    std::string value;
                    if (cmd.size() > 2) value = trim(body.substr(body.find(cmd[1]) + cmd[1].size()));
                    item.props.emplace_back(cmd[1], value);
                    continue;
                }
                // In a grid block every non-prop line is a pixel row, even one starting with place
                // or rect; gridStart keeps the first row's line for error messages.
                if (!sized) {
                    if (grid.empty()) gridStart = i;
                    grid.push_back(body);
                    continue;
                }
                if (cmd[0] == "place") {
                    int x, y;
                    if (cmd.size() < 4 || !parseInt(cmd[2], x) || !parseInt(cmd[3], y))
                        return fail(i, "place needs NAME X Y");
                    const Item* src = find(cmd[1]);
                    if (!src) return fail(i, "unknown picture '" + cmd[1] + "'");
                    bool flipX = false, flipY = false;
                    for (size_t k = 4; k < cmd.size(); ++k) {
                        if (cmd[k] == "flipx")
                            flipX = true;
                        else if (cmd[k] == "flipy")
                            flipY = true;
                        else
                            return fail(i, "unknown flag '" + cmd[k] + "'");
                    }
                    item.image.blit(src->image, x, y, flipX, flipY);
                } else if (cmd[0] == "rect") {
                    PixelRect r;
                    Rgba c;
                    if (cmd.size() != 6 || !parseInt(cmd[1], r.x) || !parseInt(cmd[2], r.y) ||
                        !parseInt(cmd[3], r.w) || !parseInt(cmd[4], r.h) || !parseColour(cmd[5], c))
                        return fail(i, "rect needs X Y W H COLOUR");
                    item.image.fillRect(r, c);
                } else {
                    return fail(i, "unknown command '" + cmd[0] + "'");
                }
            }
            if (!sized) {
                if (grid.empty()) return fail(header, "'" + item.name + "' has no pixels");
                // The first row fixes the width and every row must match it: "..####.." makes an
                // 8-pixel-wide image. Each character is mapped through the legend as it stands
                // when the block ends.
                const size_t rowWidth = grid[0].size();
                item.image = Image(static_cast<int>(rowWidth), static_cast<int>(grid.size()));
                for (size_t row = 0; row < grid.size(); ++row) {
                    if (grid[row].size() != rowWidth)
                        return fail(gridStart + row, "row is " + std::to_string(grid[row].size()) +
                                                         " wide, the first row " +
                                                         std::to_string(rowWidth));
                    for (size_t col = 0; col < rowWidth; ++col) {
                        auto it = legend.find(grid[row][col]);
                        if (it == legend.end())
                            return fail(gridStart + row, std::string("character '") +
                                                             grid[row][col] + "' is not in the legend");
                        item.image.set(static_cast<int>(col), static_cast<int>(row), it->second);
                    }
                }
            }
        }
        // The index is taken before the push, so it equals the item's position in items_.
        byName_[item.name] = items_.size();
        items_.push_back(std::move(item));
    }
    return true;
}

// The pointer points into items_, so a later load that grows the vector can invalidate it.
const ArtDocument::Item* ArtDocument::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &items_[it->second];
}

// A linear scan that keeps the order in which items were added.
std::vector<const ArtDocument::Item*> ArtDocument::items(Kind kind) const {
    std::vector<const Item*> out;
    for (const Item& item : items_)
        if (item.kind == kind) out.push_back(&item);
    return out;
}

std::string ArtDocument::option(const std::string& key, const std::string& fallback) const {
    auto it = options_.find(key);
    return it == options_.end() ? fallback : it->second;
}

// Falls back both when the key is absent and when its text does not parse as an integer.
int ArtDocument::optionInt(const std::string& key, int fallback) const {
    int v;
    return parseInt(option(key), v) ? v : fallback;
}

}  // namespace mkit
