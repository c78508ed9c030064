#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace vm {

class BMFontConfiguration;

enum TextHAlignment : int32_t { kTextAlignmentLeft = 0, kTextAlignmentCenter = 1, kTextAlignmentRight = 2 };

// The text layout of bitmap-font labels, apart from the sprites that show
// it: glyph placement with kerning, word wrapping to a maximum width and
// line alignment. LabelBMFont applies the results to its character sprites;
// tests check them without a GL context.
namespace labellayout {

// One code unit per UTF-8 sequence; code points above 0xFFFF keep their low
// 16 bits; a malformed sequence gives 0xFFFF for its first byte.
std::u16string utf8ToCodeUnits(const std::string& utf8);

// The characters at which wrapping may break a line.
bool isWhitespace(char16_t c);

struct Glyph {
    int32_t tag = 0;   // index of the character in the text
    Rect rect;         // in the page image, image offset included
    Point position;    // of the glyph's centre, y up from the label's bottom
};

struct GlyphRun {
    std::vector<Glyph> glyphs;
    Size contentSize;
};

// Places every character of text that the font defines, line by line from
// the top; characters the font lacks take no room.
GlyphRun placeGlyphs(const BMFontConfiguration& font, const std::u16string& text, Point imageOffset);

// What wrapping and alignment need to know of a placed character.
struct GlyphBox {
    bool present = false;  // the character has a visible glyph
    float x = 0;           // position of the anchor
    float width = 0;       // content width
    float anchorX = 0.5f;
};

// Breaks text into lines no wider than maxWidth (in the label's scaled
// units): at whitespace, the word that crosses the limit moves whole to the
// next line; with breakWithoutSpaces the line breaks before the crossing
// character instead. boxes are indexed by character index.
std::u16string wrap(const std::u16string& text, const std::vector<GlyphBox>& boxes, float scaleX, float maxWidth,
                    bool breakWithoutSpaces);

// How far each character moves right so that every line is aligned inside
// contentWidth; indexed by character index, 0 for left alignment.
std::vector<float> alignmentShifts(const std::u16string& text, const std::vector<GlyphBox>& boxes,
                                   float contentWidth, TextHAlignment alignment);

}  // namespace labellayout
}  // namespace vm
