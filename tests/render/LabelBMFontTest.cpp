/*
 * Pixel tests for bitmap-font labels. Each set-up writes a block page image and two font
 * descriptions into a scratch folder, one with an A-then-V kerning pair and one without. Tests
 * create labels from these files, draw them into the offscreen frame and scan rows of that frame.
 * glyphShape fixes each character's block size, and fontDescription and pagePng both put glyph c
 * at column c % 16 and row c / 16 - 2 in 10-point cells, so the description and the image agree.
 * Frames are read at two pixels per point with rows flipped, and TearDown purges
 * BMFontConfiguration's cached data after every test.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/BMFontConfiguration.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ImageEncoding.h"
#include "tests/support/ScratchFolder.h"

using namespace vm;
using namespace vm::test;

namespace {

struct GlyphShape {
    int width;
    int advance;
};

// Printable ASCII as solid blocks 8 high: 5 wide advancing 6, 'A' 5 wide
// advancing 8, 'B' 9 wide advancing 8, the space empty, '~' missing.
GlyphShape glyphShape(int c) {
    // The space has zero width, so fontDescription gives it zero height and pagePng paints nothing
    // for it, but it still advances 6.
    if (c == ' ') return {0, 6};
    if (c == 'A') return {5, 8};
    // 'B' is wider than its advance, so it reaches 1 point into the next character's room.
    if (c == 'B') return {9, 8};
    return {5, 6};
}

std::string fontDescription(const std::string& page, bool kerning) {
    std::string text = "info face=\"Blocks\" size=8 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 "
                       "aa=1 padding=0,0,0,0 spacing=1,1\n"
                       "common lineHeight=10 base=8 scaleW=160 scaleH=60 pages=1 packed=0\n"
                       "page id=0 file=\"" + page + "\"\n";
    // Codes 32 to 126 give c / 16 from 2 to 7, so cells land at y 0 to 50, inside the 160 x 60
    // page declared on the common line.
    for (int c = 32; c < 127; ++c) {
        // Leaving out 126 gives a code with no glyph in either font.
        if (c == '~') continue;
        GlyphShape g = glyphShape(c);
        text += "char id=" + std::to_string(c) + " x=" + std::to_string((c % 16) * 10) +
                " y=" + std::to_string((c / 16 - 2) * 10) + " width=" + std::to_string(g.width) + " height=" +
                std::to_string(g.width ? 8 : 0) + " xoffset=0 yoffset=1 xadvance=" + std::to_string(g.advance) +
                " page=0 chnl=15\n";
    }
    // Codes 65 and 86 are 'A' and 'V', so a V directly after an A is pulled one point left.
    if (kerning) text += "kernings count=1\nkerning first=65 second=86 amount=-1\n";
    return text;
}

std::string pagePng() {
    PngPicture picture;
    picture.width = 160;
    picture.height = 60;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    // Every byte starts at zero, so everything outside a glyph block is transparent black.
    picture.rows.assign(160 * 60 * 4, 0);
    for (int c = 32; c < 127; ++c) {
        GlyphShape g = glyphShape(c);
        int x0 = (c % 16) * 10, y0 = (c / 16 - 2) * 10;
        for (int y = y0; y < y0 + (g.width ? 8 : 0); ++y) {
            // Each glyph block gets 255 in all four channels, opaque white, so a tint shows
            // through unchanged.
            for (int x = x0; x < x0 + g.width; ++x) std::fill_n(&picture.rows[size_t(y * 160 + x) * 4], 4, 255);
        }
    }
    Bytes png = encodePng(picture);
    return std::string(png.begin(), png.end());
}

struct LabelPixels : GLTest {
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(GLTestContext::make()) << GLTestContext::error();
        scratch.write("blocks.png", pagePng());
        scratch.write("blocks.fnt", fontDescription("blocks.png", true));
        scratch.write("plain.fnt", fontDescription("blocks.png", false));
    }

    void TearDown() override {
        keepFrameOfFailure(frame);
        // Clears BMFontConfiguration's cached data after every test, passed or failed, before the
        // GL context goes.
        BMFontConfiguration::purgeCachedData();
        GLTest::TearDown();
    }

    LabelBMFont* label(const std::string& text, float width, TextHAlignment alignment,
                       const std::string& font = "blocks.fnt") {
        LabelBMFont* l = LabelBMFont::create(text, scratch.path() + font, width, alignment);
        if (l) {
            // Anchor (0, 0) puts the label's bottom-left corner at point (5, 20), so label x lands
            // at pixel 2 * (5 + x).
            l->setAnchorPoint(Point(0, 0));
            l->setPosition(5, 20);
        }
        return l;
    }

    void draw(Node* node) {
        GLTestContext::clear();
        node->visit();
        frame = GLTestContext::read();
    }

    // Lit pixel columns [first, last + 1) of the pixel row through design
    // point height y, or (-1, -1) when the row is dark.
    std::pair<int, int> litSpan(float y) const {
        // Two pixels per point; the row is flipped because the frame's row 0 is the top while
        // points grow upward.
        int row = GLTestContext::PixelHeight - 1 - int(y * 2);
        int first = -1, last = -1;
        for (int x = 0; x < GLTestContext::PixelWidth; ++x) {
            if (frame.pixelAt(x, row)[0] > 128) {
                if (first < 0) first = x;
                last = x;
            }
        }
        // A dark row leaves last at -1, so it comes back as (-1, 0), the pair the wrap test
        // expects above the text.
        return {first, last + 1};
    }

    // The lit columns of one row, as runs [begin, end).
    std::vector<std::pair<int, int>> runs(float y) const {
        int row = GLTestContext::PixelHeight - 1 - int(y * 2);
        std::vector<std::pair<int, int>> out;
        for (int x = 0; x < GLTestContext::PixelWidth; ++x) {
            bool lit = frame.pixelAt(x, row)[0] > 128;
            // A lit column opens a new run unless it directly follows the previous run; with
            // 5-wide blocks advancing 6, each character drawn here is its own run.
            if (lit && (out.empty() || out.back().second != x)) out.push_back({x, x + 1});
            if (lit) out.back().second = x + 1;
        }
        return out;
    }

    ScratchFolder scratch;
    FrameCapture frame;
};

}  // namespace

TEST_F(LabelPixels, WrapsALongSentenceAtWordsWithin150PointsAndAlignsEachLine) {
    const std::string sentence = "The quick brown fox jumps over the lazy dog";
    // Line 1 holds 25 characters ending at 149, line 2 17 ending at 101; the
    // label is 150 wide and placed at x = 5.
    struct Case {
        TextHAlignment alignment;
        std::pair<int, int> line1, line2;  // lit pixel columns
    } cases[] = {
        {kTextAlignmentLeft, {10, 308}, {10, 212}},
        {kTextAlignmentCenter, {11, 309}, {59, 261}},
        {kTextAlignmentRight, {12, 310}, {108, 310}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        LabelBMFont* l = label(sentence, 150, c.alignment);
        ASSERT_NE(l, nullptr);
        // The line break exists only in the displayed text; getString still returns the sentence
        // as given.
        EXPECT_TRUE(l->getDisplayedText() == u"The quick brown fox jumps\nover the lazy dog");
        EXPECT_EQ(l->getString(), sentence);
        // Two lines of lineHeight 10 make the height 20; the width is the one asked for.
        EXPECT_EQ(l->getContentSize(), Size(150, 20));
        draw(l);
        // Glyph rows: line 1 at 30..38 (label bottom 20 + 10 + 1), line 2 at 21..29.
        EXPECT_EQ(litSpan(34), c.line1);
        EXPECT_EQ(litSpan(25), c.line2);
        // Point 40 is the label's top edge, above both glyph rows, so the row is dark.
        EXPECT_EQ(litSpan(40), std::make_pair(-1, 0));
        // Words stay whole: line 2 starts with the four blocks of "over".
        std::vector<std::pair<int, int>> words = runs(25);
        ASSERT_GE(words.size(), 4u);
        EXPECT_EQ(words[0].first, c.line2.first);
    }
}

TEST_F(LabelPixels, AppliesKerningPairs) {
    LabelBMFont* kerned = label("AVA", -1, kTextAlignmentLeft);
    LabelBMFont* plain = label("AVA", -1, kTextAlignmentLeft, "plain.fnt");
    ASSERT_TRUE(kerned && plain);
    draw(kerned);
    std::vector<std::pair<int, int>> k = runs(25);
    draw(plain);
    std::vector<std::pair<int, int>> p = runs(25);
    // A advances 8 and V 6 with 5-wide blocks, so both fonts leave gaps and draw three runs.
    ASSERT_EQ(k.size(), 3u);
    ASSERT_EQ(p.size(), 3u);
    // V moves one point (two pixels) left, and the A after it with it.
    EXPECT_EQ(k[0], p[0]);
    EXPECT_EQ(k[1].first, p[1].first - 2);
    EXPECT_EQ(k[2].first, p[2].first - 2);
    // The content width shrinks by the same one point.
    EXPECT_EQ(kerned->getContentSize().width, plain->getContentSize().width - 1);
}

TEST_F(LabelPixels, KerningStopsAtALineBreak) {
    // The font kerns A then V; "A\nV" must not pull the V of line two left.
    LabelBMFont* l = label("VA\nVA", -1, kTextAlignmentLeft);
    ASSERT_NE(l, nullptr);
    draw(l);
    // Point 35 crosses the upper line and point 25 the lower one.
    std::vector<std::pair<int, int>> first = runs(35), second = runs(25);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].first, 10);  // x = 0 of the label at point 5
    // Equal runs mean both lines are laid out alike, so the A ending line one did not kern the V
    // after the break.
    EXPECT_EQ(second, first);
}

TEST_F(LabelPixels, TintsItsCharactersAndHidesSurplusOnesOfAnEarlierText) {
    LabelBMFont* l = label("Hello world", -1, kTextAlignmentLeft);
    ASSERT_NE(l, nullptr);
    l->setColor(Color3B{181, 174, 74});
    // The colour is set before the text changes, so the characters reused for "Hi" must still
    // carry it.
    l->setString("Hi");
    EXPECT_EQ(l->getChildrenCount(), 11u);  // one per character of the longer text, the space included
    int visible = 0;
    // Surplus children are hidden rather than removed, so only the two characters of "Hi" stay
    // visible.
    for (uint32_t i = 0; i < l->getChildrenCount(); ++i) visible += l->childAt(i)->isVisible();
    EXPECT_EQ(visible, 2);
    draw(l);
    // H spans points 0 to 5 and i 6 to 11, pixels 10 to 2 * (5 + 11) = 32.
    EXPECT_EQ(litSpan(25), std::make_pair(10, 32));
    // Pixel column 12 at point height 25 lies inside the H; the white page times the tint gives
    // the tint itself.
    const uint8_t* p = frame.pixelAt(12, GLTestContext::PixelHeight - 1 - 50);
    EXPECT_EQ((Color3B{p[0], p[1], p[2]}), (Color3B{181, 174, 74}));
}

TEST_F(LabelPixels, RefusesFontsItCannotDrawWithOneLine) {
    scratch.write("nopage.fnt", fontDescription("gone.png", false));
    // A glyph at x 150 that is 20 wide reaches x 170, past the 160-point page.
    std::string outside = fontDescription("blocks.png", false) +
                          "char id=126 x=150 y=50 width=20 height=8 xoffset=0 yoffset=0 xadvance=6\n";
    scratch.write("outside.fnt", outside);
    struct Case {
        const char* font;
        const char* problem;
    } cases[] = {
        {"none.fnt", "cannot read the font description"},
        {"nopage.fnt", "gone.png\" cannot be loaded"},
        {"outside.fnt", "char 126 lies outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        // Capturing stderr lets each case check the message the refusal prints.
        testing::internal::CaptureStderr();
        EXPECT_EQ(LabelBMFont::create("x", scratch.path() + c.font), nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        // rfind from position 0 only matches at the start, so the message must begin with the font
        // path and a colon.
        EXPECT_EQ(err.rfind(scratch.path() + c.font + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.problem), std::string::npos) << err;
        // Exactly one newline: each refusal reports a single line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}
