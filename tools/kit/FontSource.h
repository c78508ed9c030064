#pragma once
#include <map>
#include <string>
#include <vector>

#include "Image.h"

namespace mkit {

// A bitmap font read from a text source of glyph strips:
//
//   name whitefont            file names: whitefont.fnt, whitefont.png
//   face Murk Regular         the face name written to the .fnt
//   rows 10                   height of every glyph cell, from the line top
//   base 7                    rows above the baseline
//   spacing 1                 blank columns added after each glyph's cell
//   space 3                   advance of the space character
//   glyphs ABC                the characters of the strip below, in order
//   .##.|###.|.###
//   #..#|#..#|#...
//   ...                       exactly "rows" rows; cells split at '|'
//   kern T o -1               kerning pair: first, second, amount
//
// '#' is an inked pixel and '.' a blank one. A glyph's advance is its cell
// width plus the spacing; its picture is trimmed to the inked pixels.
class FontSource {
public:
    struct Glyph {
        unsigned id = 0;
        int cellWidth = 0;
        Image cell;  // white on clear, cellWidth x rows
    };
    struct Kerning {
        unsigned first, second;
        int amount;
    };

    bool loadFile(const std::string& path, std::string& error);
    bool loadText(const std::string& text, const std::string& sourceName, std::string& error);

    const std::string& name() const { return name_; }
    const std::string& face() const { return face_; }
    int rows() const { return rows_; }
    int base() const { return base_; }
    int spacing() const { return spacing_; }
    int spaceAdvance() const { return space_; }
    const std::map<unsigned, Glyph>& glyphs() const { return glyphs_; }
    const std::vector<Kerning>& kernings() const { return kernings_; }

private:
    std::string name_;
    std::string face_;
    int rows_ = 0;
    int base_ = 0;
    int spacing_ = 1;
    int space_ = 3;
    std::map<unsigned, Glyph> glyphs_;
    std::vector<Kerning> kernings_;
};

}  // namespace mkit
