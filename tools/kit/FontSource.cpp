/*
 * Parses the font source text line by line into the name, metrics, glyph cells and kerning pairs
 * that FontSource exposes. Simple statements set fields directly; a glyphs statement consumes the
 * strip rows that follow it and cuts them into one white-on-clear cell per character. Checks that
 * span the whole source, such as kerning pairs naming existing glyphs, run once every line is
 * read, so statements may come in any order except rows before the first strip.
 */
#include "FontSource.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TextLines.h"

namespace mkit {

namespace {

// Splits at every '|' and keeps empty pieces, so ".#|" gives ".#" and an empty cell, and a row
// without a bar is one cell.
std::vector<std::string> splitCells(const std::string& row) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        size_t bar = row.find('|', start);
        cells.push_back(row.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return cells;
}

}  // namespace

// The file is only parsed when it was read, and its path names the source in error messages.
bool FontSource::loadFile(const std::string& path, std::string& error) {
    std::string text;
    return readTextFile(path, text, error) && loadText(text, path, error);
}

bool FontSource::loadText(const std::string& text, const std::string& sourceName, std::string& error) {
    TextLines lines(text, sourceName);
    auto fail = [&](size_t line, const std::string& what) {
        error = lines.where(line) + ": " + what;
        return false;
    };
    for (size_t i = 0; i < lines.count(); ++i) {
        const std::string& line = lines.text(i);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> words = splitWords(line);
        const std::string& key = words[0];
        // The rest of the line after the key, trimmed, so a face name keeps its inner spaces.
        const std::string rest = trim(line.substr(key.size()));
        if (key == "name") {
            name_ = rest;
        } else if (key == "face") {
            face_ = rest;
        } else if (key == "rows" || key == "base" || key == "spacing" || key == "space") {
            int v;
            // Each takes one non-negative integer; the conditional picks which member receives it.
            if (words.size() != 2 || !parseInt(words[1], v) || v < 0) return fail(i, key + " needs a number");
            (key == "rows" ? rows_ : key == "base" ? base_ : key == "spacing" ? spacing_ : space_) = v;
        } else if (key == "kern") {
            int amount;
            if (words.size() != 4 || words[1].size() != 1 || words[2].size() != 1 || !parseInt(words[3], amount))
                return fail(i, "kern needs FIRST SECOND AMOUNT");
            kernings_.push_back(Kerning{static_cast<unsigned char>(words[1][0]),
                                        static_cast<unsigned char>(words[2][0]), amount});
        } else if (key == "glyphs") {
            // The characters are taken literally, one per cell.
            const std::string chars = line.size() > 7 ? line.substr(7) : std::string();
            // Skipping the 7 characters of "glyphs ", a bare "glyphs" line leaves nothing and
            // fails here.
            if (chars.empty()) return fail(i, "glyphs needs the characters of the strip");
            if (rows_ <= 0) return fail(i, "rows must be set before the first strip");
            std::vector<std::vector<std::string>> strip;
            const size_t header = i;
            // Reads exactly rows_ following lines, advancing i so the outer loop resumes after the
            // strip.
            for (int r = 0; r < rows_; ++r) {
                ++i;
                if (i >= lines.count() || lines.text(i).empty())
                    return fail(header, "the strip has fewer than " + std::to_string(rows_) + " rows");
                std::vector<std::string> cells = splitCells(lines.text(i));
                if (cells.size() != chars.size())
                    return fail(i, std::to_string(cells.size()) + " cells for " +
                                       std::to_string(chars.size()) + " characters");
                // Every row must give each character's cell the width it had in the first row.
                if (!strip.empty())
                    for (size_t c = 0; c < cells.size(); ++c)
                        if (cells[c].size() != strip[0][c].size())
                            return fail(i, std::string("the cell of '") + chars[c] + "' changes width");
                strip.push_back(cells);
            }
            // The line after the strip must be blank or the end of the source.
            if (i + 1 < lines.count() && !lines.text(i + 1).empty())
                return fail(i + 1, "the strip has more than " + std::to_string(rows_) + " rows");
            for (size_t c = 0; c < chars.size(); ++c) {
                Glyph g;
                g.id = static_cast<unsigned char>(chars[c]);
                // Also catches a character repeated in one strip or defined in an earlier one.
                if (glyphs_.count(g.id)) return fail(header, std::string("'") + chars[c] + "' is defined twice");
                g.cellWidth = static_cast<int>(strip[0][c].size());
                g.cell = Image(g.cellWidth, rows_);
                for (int r = 0; r < rows_; ++r)
                    for (int x = 0; x < g.cellWidth; ++x) {
                        char p = strip[r][c][x];
                        // '#' becomes white and '.' stays transparent; the error line is counted
                        // from the strip header.
                        if (p == '#')
                            g.cell.set(x, r, palette::white());
                        else if (p != '.')
                            return fail(header + 1 + r, std::string("unexpected '") + p + "' in '" + chars[c] + "'");
                    }
                glyphs_[g.id] = std::move(g);
            }
        } else {
            return fail(i, "unknown statement '" + key + "'");
        }
    }
    if (name_.empty()) {
        error = sourceName + ": the font has no name";
        return false;
    }
    if (base_ > rows_) {
        error = sourceName + ": base lies below the glyph cells";
        return false;
    }
    for (const Kerning& k : kernings_)
        if (!glyphs_.count(k.first) || !glyphs_.count(k.second)) {
            error = sourceName + ": a kerning pair names a character the font lacks";
            return false;
        }
    return true;
}

}  // namespace mkit
