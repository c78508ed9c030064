/*
 * Unit tests for the label layout functions, run without drawing. SetUp parses two in-memory font
 * descriptions through BMFontConfiguration::createWithText, one with an A-then-V kerning pair.
 * placeGlyphs turns text into a GlyphRun of positioned glyphs plus a content size. boxes reduces
 * that run to one GlyphBox per character index for wrap and alignmentShifts, and wrapped chains
 * them the way a label does. The last two tests check the UTF-8 conversion and the whitespace set,
 * and need no font.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/BMFontConfiguration.h"
#include "engine/render/LabelLayout.h"
#include "tests/support/PoolTest.h"

using namespace vm;
using namespace vm::labellayout;

namespace {

// Every printable ASCII character 5 wide advancing 6, line height 10; 'A' and
// 'B' as in the classic width example, '~' missing; kerning only when asked.
std::string fontText(bool withKerning) {
    std::string text = "common lineHeight=10\npage id=0 file=\"f.png\"\n";
    for (int c = 32; c < 127; ++c) {
        if (c == '~') continue;
        // 'A' is 7 wide and 'B' 9 wide, both advancing 8; every other glyph is 5 wide advancing 6,
        // so glyph k of a plain line ends at 6k + 5.
        int width = c == 'A' ? 7 : c == 'B' ? 9 : 5;
        int advance = c == 'A' || c == 'B' ? 8 : 6;
        // Cells sit at column c % 16 and row c / 16 in 10-point steps, which the rect checks below
        // recompute.
        text += "char id=" + std::to_string(c) + " x=" + std::to_string((c % 16) * 10) +
                " y=" + std::to_string((c / 16) * 10) + " width=" + std::to_string(width) +
                " height=8 xoffset=0 yoffset=1 xadvance=" + std::to_string(advance) + "\n";
    }
    if (withKerning) text += "kerning first=65 second=86 amount=-1\n";
    return text;
}

class LabelLayoutTest : public vm::test::PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        std::string text = fontText(true);
        font = BMFontConfiguration::createWithText(text.data(), text.size(), "f.fnt");
        text = fontText(false);
        plainFont = BMFontConfiguration::createWithText(text.data(), text.size(), "f.fnt");
        ASSERT_NE(font, nullptr);
        ASSERT_NE(plainFont, nullptr);
    }

    static std::vector<GlyphBox> boxes(const GlyphRun& run, size_t length) {
        std::vector<GlyphBox> out(length);
        // A glyph's tag is its character index in the text, so characters without a glyph, such as
        // line breaks and '~', keep the box the vector was built with; out needs one entry per
        // character for every tag to fit.
        for (const Glyph& g : run.glyphs) out[size_t(g.tag)] = {true, g.position.x, g.rect.size.width, 0.5f};
        return out;
    }

    // What a label does: lay out, wrap, lay the wrapped text out again.
    std::u16string wrapped(const std::u16string& text, float width, bool breakWithoutSpaces = false) {
        GlyphRun run = placeGlyphs(*font, text, Point());
        // Scale 1.0 wraps against the width in unscaled font units.
        return wrap(text, boxes(run, text.size()), 1.0f, width, breakWithoutSpaces);
    }

    BMFontConfiguration* font = nullptr;
    BMFontConfiguration* plainFont = nullptr;
};

}  // namespace

TEST_F(LabelLayoutTest, ContentWidthIncludesTheLastGlyphsOverhang) {
    GlyphRun run = placeGlyphs(*font, u"AB", Point());
    ASSERT_EQ(run.glyphs.size(), 2u);
    // A advances 8, so B starts at 8 and ends at 8 + 9 = 17, one past the pen's 16; one line gives
    // height 10.
    EXPECT_EQ(run.contentSize, Size(16 + (9 - 8), 10));
    // Centres: A at 0 + 7/2, B at 8 + 9/2; y = lineHeight - yoffset - height/2.
    EXPECT_EQ(run.glyphs[0].position, Point(3.5f, 5));
    EXPECT_EQ(run.glyphs[1].position, Point(12.5f, 5));
    // 'B' is 66: column 66 % 16 = 2 and row 66 / 16 = 4, so the rect is (20, 40) sized 9 by 8.
    EXPECT_EQ(run.glyphs[1].rect, Rect(float('B' % 16) * 10, float('B' / 16) * 10, 9, 8));
}

TEST_F(LabelLayoutTest, KerningPairMovesTheSecondGlyphAndShortensTheLine) {
    GlyphRun kerned = placeGlyphs(*font, u"AVA", Point());
    GlyphRun plain = placeGlyphs(*plainFont, u"AVA", Point());
    // A advances 8 in both fonts; the kerning pair takes 1 from V's position.
    EXPECT_EQ(kerned.glyphs[1].position.x, plain.glyphs[1].position.x - 1);
    // Kerning applies to the pair only; the following glyph keeps the shift.
    EXPECT_EQ(kerned.glyphs[2].position.x, plain.glyphs[2].position.x - 1);
    EXPECT_EQ(kerned.contentSize.width, plain.contentSize.width - 1);
    // The reverse pair has no kerning.
    EXPECT_EQ(placeGlyphs(*font, u"VA", Point()).glyphs[1].position.x,
              placeGlyphs(*plainFont, u"VA", Point()).glyphs[1].position.x);
}

TEST_F(LabelLayoutTest, CountsLinesAndSkipsMissingCharacters) {
    GlyphRun two = placeGlyphs(*font, u"a\nb", Point());
    // Two lines of height 10; glyphs of the first line sit 10 higher, centre y 15.
    EXPECT_EQ(two.contentSize.height, 20);
    ASSERT_EQ(two.glyphs.size(), 2u);
    EXPECT_EQ(two.glyphs[0].position.y, 15);  // upper line
    EXPECT_EQ(two.glyphs[1].position, Point(2.5f, 5));
    // The tag is b's index 2 in the text, the line break counted.
    EXPECT_EQ(two.glyphs[1].tag, 2);
    // A final line break adds no line.
    EXPECT_EQ(placeGlyphs(*font, u"a\n", Point()).contentSize.height, 10);

    // The origin (100, 50) offsets the page rects, not the glyph positions.
    GlyphRun gap = placeGlyphs(*font, u"a~b", Point(100, 50));
    ASSERT_EQ(gap.glyphs.size(), 2u);
    EXPECT_EQ(gap.glyphs[1].tag, 2);
    // The missing '~' gets no glyph and no advance, so b follows a at pen 6 with centre 6 + 5 / 2.
    EXPECT_EQ(gap.glyphs[1].position.x, 6 + 2.5f);
    // 'b' is 98: column 2, row 6, so the rect origin is (20 + 100, 60 + 50).
    EXPECT_EQ(gap.glyphs[1].rect.origin, Point(float('b' % 16) * 10 + 100, float('b' / 16) * 10 + 50));
    // Empty text yields no glyphs and a zero size.
    EXPECT_EQ(placeGlyphs(*font, u"", Point()).contentSize, Size());
}

TEST_F(LabelLayoutTest, WrapsAtWordBoundariesWithinTheWidth) {
    // Glyphs end at 6k + 5, so a 150-point line holds 25 characters.
    struct Case {
        const char* what;
        std::u16string text;
        float width;
        bool breakWithoutSpaces;
        std::u16string expected;
    } cases[] = {
        {"sentence", u"The quick brown fox jumps over the lazy dog", 150, false,
         u"The quick brown fox jumps\nover the lazy dog"},
        {"several lines", u"aaa bbb ccc", 20, false, u"aaa\nbbb\nccc"},
        {"long word kept whole", u"abcdefghijklmnopqrstuvwxyzABCD", 150, false, u"abcdefghijklmnopqrstuvwxyzABCD"},
        {"long word broken", u"abcdefghijklmnopqrstuvwxyABCD", 150, true, u"abcdefghijklmnopqrstuvwxy\nABCD"},
        {"line breaks and blank lines kept", u"ab\n\ncd ef", 150, false, u"ab\n\ncd ef"},
        {"wrap after a blank line", u"ab\n\ncdefg hijkl", 40, false, u"ab\n\ncdefg\nhijkl"},
        {"missing glyphs kept", u"ab~cd efgh", 40, false, u"ab~cd\nefgh"},
        {"no wrapping needed", u"short", 150, false, u"short"},
    };
    // Width 40 holds six characters, the sixth ending at 35 and a seventh at 41; in "ab~cd efgh"
    // the '~' takes no room, so f ends at 41 and the break falls after "ab~cd". A word longer than
    // the line stays whole unless breakWithoutSpaces is set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(wrapped(c.text, c.width, c.breakWithoutSpaces) == c.expected);
    }
}

TEST_F(LabelLayoutTest, BreakingInsideWordsEndsEvenForAGlyphWiderThanTheLine) {
    // A alone is 7 wide, already past width 4, yet each glyph gets a line of its own and the wrap
    // still returns.
    std::u16string result = wrapped(u"AB", 4, true);
    EXPECT_TRUE(result == u"A\nB");
}

TEST_F(LabelLayoutTest, WrappingHonoursTheLabelScale) {
    // At scale 2 the 25-character line is 300 wide.
    std::u16string text = u"The quick brown fox jumps over";
    GlyphRun run = placeGlyphs(*font, text, Point());
    // Scale 2 halves the room to 75 points, twelve characters ending at 71, so each line keeps
    // only whole words within that.
    EXPECT_TRUE(wrap(text, boxes(run, text.size()), 2.0f, 150, false) == u"The quick\nbrown fox\njumps over");
}

TEST_F(LabelLayoutTest, AlignsEachLineByItsLastGlyph) {
    // Two lines whose last characters end at 40 and at 60, in a label 60 wide.
    std::u16string text = u"ab\ncd";
    // Index 2 is the line break and keeps an empty box.
    std::vector<GlyphBox> b(5);
    // Boxes hold centre x, width and anchor 0.5: b[1] ends at 35 + 5 = 40 and b[4] at 55 + 5 = 60.
    b[0] = {true, 10, 10, 0.5f};
    b[1] = {true, 35, 10, 0.5f};
    b[3] = {true, 20, 10, 0.5f};
    b[4] = {true, 55, 10, 0.5f};
    struct Case {
        TextHAlignment alignment;
        std::vector<float> shifts;
    } cases[] = {
        {kTextAlignmentLeft, {0, 0, 0, 0, 0}},
        {kTextAlignmentCenter, {10, 10, 0, 0, 0}},
        {kTextAlignmentRight, {20, 20, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(alignmentShifts(text, b, 60, c.alignment), c.shifts) << c.alignment;
    // A line whose last character has no glyph is measured by the one before.
    b[4].present = false;
    EXPECT_EQ(alignmentShifts(text, b, 60, kTextAlignmentRight), (std::vector<float>{20, 20, 0, 35, 35}));
}

TEST(LabelText, ConvertsUtf8ToCodeUnits) {
    struct Case {
        std::string utf8;
        std::u16string units;
    } cases[] = {
        {"Ab", u"Ab"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\uF600"},  // low 16 bits of U+1F600
        {"\xFF" "a", u"\uFFFFa"},
        {"\xE2\x82", u"\uFFFF\uFFFF"},
        {"", u""},
    };
    // Each malformed byte becomes 0xFFFF: a bad lead byte, and each byte of a cut-short three-byte
    // sequence; a four-byte sequence keeps only its low 16 bits.
    for (const Case& c : cases) EXPECT_TRUE(utf8ToCodeUnits(c.utf8) == c.units) << c.utf8;
}

TEST(LabelText, KnowsTheWrappingWhitespace) {
    for (char16_t c : {u'\t', u'\n', u'\r', u' ', u'\u0085', u'\u00A0', u'\u2000', u'\u200A', u'\u3000'}) {
        // Tab, line break, carriage return, space, next line, no-break space, the U+2000 to U+200A
        // spaces and the ideographic space all count.
        EXPECT_TRUE(isWhitespace(c)) << int(c);
    }
    // Zero-width space U+200B, a hyphen, backspace and the inverted exclamation mark do not.
    for (char16_t c : {u'a', u'\u0008', u'\u200B', u'-', u'\u00A1'}) EXPECT_FALSE(isWhitespace(c)) << int(c);
}
