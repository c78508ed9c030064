/*
 * Lays out bitmap-font text on UTF-16 code units, with no sprites or GL involved. placeGlyphs
 * turns text and font metrics into page rectangles and centre positions. wrap reads per-character
 * boxes of a previous placement and inserts line breaks. alignmentShifts reads the boxes of the
 * wrapped placement and gives each character a horizontal offset. The caller places the text again
 * between these steps so that the boxes always match the text passed in.
 */
#include "engine/render/LabelLayout.h"

#include "engine/core/Utf8.h"
#include "engine/render/BMFontConfiguration.h"

namespace vm::labellayout {

std::u16string utf8ToCodeUnits(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        int32_t code = 0;
        // A negative code marks a malformed sequence, and the loop relies on each call advancing
        // i.
        i += decodeUtf8(s + i, utf8.size() - i, code);
        out.push_back(code < 0 ? char16_t(0xFFFF) : char16_t(code & 0xFFFF));
    }
    return out;
}

bool isWhitespace(char16_t c) {
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

GlyphRun placeGlyphs(const BMFontConfiguration& font, const std::u16string& text, Point imageOffset) {
    GlyphRun run;
    if (text.empty()) return run;
    const float lineHeight = float(font.commonHeight());
    int32_t lines = 1;
    // A final newline adds no line: "A\nB" counts 2 lines, "AB\n" counts 1.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\n') ++lines;
    }
    float x = 0;
    // Lines run from the top down: with lineHeight 32 and 3 lines, y goes 64, 32, 0.
    float y = lineHeight * float(lines - 1);
    uint32_t previous = 0xFFFF;
    float longestLine = 0;
    const BMFontConfiguration::CharDef* last = nullptr;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\n') {
            x = 0;
            y -= lineHeight;
            // Kerning pairs neighbours on one line, never across the break.
            previous = 0xFFFF;
            continue;
        }
        const BMFontConfiguration::CharDef* def = font.hasCharacter(c) ? font.charDef(c) : nullptr;
        if (!def) continue;
        float kerning = float(font.kerningAmount(previous, c));
        Glyph glyph;
        // The tag is the index into the whole text, skipped characters and newlines included, so
        // sprites and boxes line up with text indexes.
        glyph.tag = int32_t(i);
        glyph.rect = def->rect;
        glyph.rect.origin = glyph.rect.origin + imageOffset;
        // With x 10, xOffset 1, width 12 and kerning −2, the centre x is 15. With y 0, lineHeight
        // 32, yOffset 4 and height 20, the centre y is 18.
        glyph.position = Point(x + float(def->xOffset) + glyph.rect.size.width * 0.5f + kerning,
                               y + (lineHeight - float(def->yOffset)) - glyph.rect.size.height * 0.5f);
        run.glyphs.push_back(glyph);
        x += float(def->xAdvance) + kerning;
        previous = c;
        if (x > longestLine) longestLine = x;
        last = def;
    }
    float overhang = 0;
    // Only the last placed glyph of the whole text is checked: width 14 against an advance of 12
    // adds 2.
    if (last && float(last->xAdvance) < last->rect.size.width) overhang = last->rect.size.width - float(last->xAdvance);
    run.contentSize = Size(longestLine + overhang, lineHeight * float(lines));
    return run;
}

namespace {

void trimTrailingWhitespace(std::u16string& s) {
    while (!s.empty() && isWhitespace(s.back())) s.pop_back();
}

// Keeps line breaks already made, so blank lines of the text survive.
void trimTrailingBlanks(std::u16string& s) {
    while (!s.empty() && s.back() != u'\n' && isWhitespace(s.back())) s.pop_back();
}

}  // namespace

std::u16string wrap(const std::u16string& text, const std::vector<GlyphBox>& boxes, float scaleX, float maxWidth,
                    bool breakWithoutSpaces) {
    std::u16string multiline;
    std::u16string lastWord;
    bool wordStarted = false;
    bool lineStarted = false;
    float wordStart = 0;
    float lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A newline drops the word's trailing whitespace, commits it and resets both the word and
        // the line.
        if (c == u'\n') {
            trimTrailingWhitespace(lastWord);
            lastWord += u'\n';
            multiline += lastWord;
            lastWord.clear();
            wordStarted = lineStarted = false;
            continue;
        }
        // Whitespace commits the pending word, so a line can only break before the next word.
        if (isWhitespace(c)) {
            lastWord += c;
            multiline += lastWord;
            lastWord.clear();
            wordStarted = false;
            continue;
        }
        // A character without a glyph takes no room and cannot cross the limit.
        if (i >= boxes.size() || !boxes[i].present) {
            lastWord += c;
            continue;
        }
        const GlyphBox& box = boxes[i];
        // With x 50, width 10, anchor 0.5 and scale 1, the glyph spans 45 to 55.
        float left = box.x * scaleX - box.width * scaleX * box.anchorX;
        float right = box.x * scaleX + box.width * scaleX * box.anchorX;
        if (!wordStarted) {
            wordStart = left;
            wordStarted = true;
        }
        bool lineJustStarted = false;
        if (!lineStarted) {
            lineStart = wordStart;
            lineStarted = true;
            // True only when this glyph is the first glyph of both its word and its line.
            lineJustStarted = wordStart == left;
        }
        // Measured from the line's start: with lineStart 0 and maxWidth 100, right 95 fits and 105
        // crosses.
        if (right - lineStart <= maxWidth) {
            lastWord += c;
            continue;
        }
        if (!breakWithoutSpaces) {
            // The word in progress moves whole to the next line.
            lastWord += c;
            // Text holding only spaces is dropped, not broken. Otherwise trailing blanks go, and
            // one newline is added, before the pending word. The word keeps wordStart, so the next
            // line is measured from its left edge.
            if (multiline.find_first_not_of(u' ') != std::u16string::npos) {
                trimTrailingBlanks(multiline);
            } else {
                multiline.clear();
            }
            if (!multiline.empty() && multiline.back() != u'\n') multiline += u'\n';
            lineStarted = false;
        } else if (lineJustStarted) {
            // A glyph wider than the whole line stays on a line of its own.
            lastWord += c;
        } else {
            trimTrailingWhitespace(lastWord);
            lastWord += u'\n';
            multiline += lastWord;
            lastWord.clear();
            wordStarted = lineStarted = false;
            // The character comes back with fresh flags and starts both a word and a line.
            --i;  // the same character starts the next line
        }
    }
    multiline += lastWord;
    return multiline;
}

std::vector<float> alignmentShifts(const std::u16string& text, const std::vector<GlyphBox>& boxes,
                                   float contentWidth, TextHAlignment alignment) {
    std::vector<float> shifts(text.size(), 0.0f);
    if (alignment == kTextAlignmentLeft) return shifts;
    size_t lineBegin = 0;
    // Using <= means an empty text, or a text ending in a newline, still gets its last line
    // processed.
    while (lineBegin <= text.size()) {
        size_t lineEnd = text.find(u'\n', lineBegin);
        if (lineEnd == std::u16string::npos) lineEnd = text.size();
        // The line ends at the right edge of its last character with a glyph.
        for (size_t k = lineEnd; k > lineBegin; --k) {
            if (k - 1 >= boxes.size() || !boxes[k - 1].present) continue;
            // The line ends at half the glyph's width past its x: x 90 and width 20 give 100.
            // Inside a content width of 160, that means a shift of 30 centred or 60 right-aligned.
            float lineWidth = boxes[k - 1].x + boxes[k - 1].width / 2;
            float shift = alignment == kTextAlignmentCenter ? contentWidth / 2 - lineWidth / 2 : contentWidth - lineWidth;
            // Every character of the line moves, including those without glyphs; lines with no
            // glyph keep 0.
            for (size_t m = lineBegin; m < lineEnd; ++m) shifts[m] = shift;
            break;
        }
        lineBegin = lineEnd + 1;
    }
    return shifts;
}

}  // namespace vm::labellayout
