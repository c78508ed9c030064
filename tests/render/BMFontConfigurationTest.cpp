/*
 * Tests how BMFont text descriptions are parsed into BMFontConfiguration objects, and the per-path
 * cache that holds them. The BMFontParse cases pass text straight to createWithText through the
 * parse helper. They check metrics, glyphs and kerning, and that every malformed input returns
 * null with exactly one stderr line that starts with the description's path. The BMFontCache cases
 * write files into a scratch folder and load them through configurationForFile. They check that a
 * path is parsed once, that purgeCachedData and the director's trim and tear-down drop the cache's
 * reference, and that a failed load is not remembered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/render/BMFontConfiguration.h"
#include "tests/support/PoolTest.h"
#include "tests/support/ScratchFolder.h"

using namespace vm;

namespace {

// The layout the BMFont generator writes, with CR LF line ends.
const char* kFont =
    "info face=\"Murk Sans\" size=8 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 "
    "padding=1,2,3,4 spacing=1,1\r\n"
    "common lineHeight=10 base=8 scaleW=64 scaleH=32 pages=1 packed=0\r\n"
    "page id=0 file=\"old.png\"\r\n"
    "page id=0 file=\"murk sans.png\"\r\n"
    "chars count=3\r\n"
    "char id=65   x=1     y=2     width=7     height=9     xoffset=0     yoffset=1     xadvance=8     page=0  chnl=15\r\n"
    "char id=86   x=9     y=2     width=9     height=9     xoffset=-1    yoffset=1     xadvance=8     page=0  chnl=15\r\n"
    "char id=65   x=20    y=2.5   width=7     height=9     xoffset=0     yoffset=1     xadvance=8     page=0  chnl=15\r\n"
    "kernings count=1\r\n"
    "kerning first=65  second=86  amount=-1\r\n";

// Passes the length explicitly, so the parser works from a size rather than a terminator. The path
// is what the page file is resolved against: "fonts/murk.fnt" with page "murk sans.png" gives
// "fonts/murk sans.png".
BMFontConfiguration* parse(const std::string& text, const std::string& path = "fonts/murk.fnt") {
    return BMFontConfiguration::createWithText(text.data(), text.size(), path);
}

using BMFontParse = vm::test::PoolTest;

}  // namespace

TEST_F(BMFontParse, ReadsMetricsGlyphsAndKerning) {
    BMFontConfiguration* font = parse(kFont);
    ASSERT_NE(font, nullptr);
    // Comes from lineHeight=10 on the common line.
    EXPECT_EQ(font->commonHeight(), 10);
    // The file lists padding as top, right, bottom, left.
    EXPECT_EQ(font->padding().top, 1);
    EXPECT_EQ(font->padding().right, 2);
    EXPECT_EQ(font->padding().bottom, 3);
    EXPECT_EQ(font->padding().left, 4);
    // The last page line wins and is found beside the description.
    EXPECT_EQ(font->atlasName(), "fonts/murk sans.png");

    // 'V' is id 86 in kFont, the second char line.
    const BMFontConfiguration::CharDef* v = font->charDef('V');
    ASSERT_NE(v, nullptr);
    // Rect takes x, y, width, height, here from x=9 y=2 width=9 height=9.
    EXPECT_EQ(v->rect, Rect(9, 2, 9, 9));
    EXPECT_EQ(v->xOffset, -1);
    EXPECT_EQ(v->yOffset, 1);
    EXPECT_EQ(v->xAdvance, 8);
    // A repeated id replaces the earlier definition.
    EXPECT_EQ(font->charDef('A')->rect, Rect(20, 2.5f, 7, 9));
    // kFont has three char lines but only two distinct ids, because 65 appears twice.
    EXPECT_EQ(font->fontDefs().size(), 2u);
    // The character set holds the parsed ids, 65 and 86.
    EXPECT_EQ(font->characterSet(), (std::set<uint32_t>{'A', 'V'}));
    EXPECT_EQ(font->charDef('B'), nullptr);

    // Kerning is directional: only the pair first=65 second=86 is listed, so the reverse order
    // finds nothing and yields 0.
    EXPECT_EQ(font->kerningAmount('A', 'V'), -1);
    EXPECT_EQ(font->kerningAmount('V', 'A'), 0);
    // kerningKey builds the map key from the ordered pair, so the stored entry is found only with
    // 'A' first.
    EXPECT_EQ(font->kerning().count(BMFontConfiguration::kerningKey('A', 'V')), 1u);
}

TEST_F(BMFontParse, IgnoresUnknownLinesAndFindsKeysOnlyAtWordStarts) {
    // "x=" must not be found inside "xadvance=" or "index=", nor "id=" inside "grid=".
    std::string text =
        "common lineHeight=12\n"
        "page id=0 file=\"p.png\"\n"
        "comment anything=1\n"
        "char grid=9 id=33 index=5 x=3 y=4 width=5 height=6 xoffset=1 yoffset=2 xadvance=7\n";
    // With no folder in "p.fnt", the atlas name stays the bare page file.
    BMFontConfiguration* font = parse(text, "p.fnt");
    ASSERT_NE(font, nullptr);
    // Had "id=" matched inside "grid=9", the id would be 9 and this lookup would find nothing.
    const BMFontConfiguration::CharDef* c = font->charDef(33);
    ASSERT_NE(c, nullptr);
    // Had "x=" matched inside "index=5", x would read 5 instead of 3.
    EXPECT_EQ(c->rect, Rect(3, 4, 5, 6));
    EXPECT_EQ(c->xAdvance, 7);
    EXPECT_EQ(font->atlasName(), "p.png");
}

TEST_F(BMFontParse, RejectsMalformedDescriptionsWithOneLineNamingFileAndProblem) {
    const std::string head = "common lineHeight=10\npage id=0 file=\"p.png\"\n";
    const std::string glyph = "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n";
    // what labels the SCOPED_TRACE; problem is a substring that the single error line must
    // contain.
    struct Case {
        const char* what;
        std::string text;
        const char* problem;
    } cases[] = {
        {"empty file", "", "empty"},
        {"no common line", "page id=0 file=\"p.png\"\n" + glyph, "line height"},
        {"zero line height", "common lineHeight=0\npage id=0 file=\"p.png\"\n" + glyph, "lineHeight=0"},
        {"huge line height", "common lineHeight=99999\npage id=0 file=\"p.png\"\n" + glyph, "lineHeight=99999"},
        {"no page", "common lineHeight=10\n" + glyph, "page"},
        {"unquoted page", "common lineHeight=10\npage id=0 file=p.png\n" + glyph, "double quotes"},
        {"page outside the folder", "common lineHeight=10\npage id=0 file=\"../x.png\"\n" + glyph, "../x.png"},
        {"absolute page", "common lineHeight=10\npage id=0 file=\"/etc/x.png\"\n" + glyph, "/etc/x.png"},
        {"no characters", head, "no characters"},
        {"char without id", head + "char x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n", "id="},
        {"char without width", head + "char id=65 x=0 y=0 height=4 xoffset=0 yoffset=0 xadvance=5\n", "width="},
        {"id beyond unicode", head + "char id=4294967295 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n",
         "id=4294967295"},
        {"negative id", head + "char id=-3 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n", "id=-3"},
        {"not a number", head + "char id=65 x=zero y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n", "x=zero"},
        {"nan width", head + "char id=65 x=0 y=0 width=nan height=4 xoffset=0 yoffset=0 xadvance=5\n", "width=nan"},
        {"negative height", head + "char id=65 x=0 y=0 width=4 height=-4 xoffset=0 yoffset=0 xadvance=5\n",
         "height=-4"},
        {"rectangle off any page", head + "char id=65 x=16000 y=0 width=900 height=4 xoffset=0 yoffset=0 xadvance=5\n",
         "beyond"},
        {"advance beyond 16 bits", head + "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=70000\n",
         "xadvance=70000"},
        {"kerning without amount", head + glyph + "kerning first=65 second=65\n", "amount="},
        {"bad padding", "info face=\"f\" padding=1,2,x,4\n" + head + glyph, "padding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Capture starts afresh for each case, so each check sees only that case's output.
        testing::internal::CaptureStderr();
        BMFontConfiguration* font = parse(c.text, "fonts/bad.fnt");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(font, nullptr);
        // rfind with position 0 is a starts-with test: the message must begin with the path and a
        // colon.
        EXPECT_EQ(err.rfind("fonts/bad.fnt: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.problem), std::string::npos) << err;
        // Exactly one newline means one line per failure, whichever check fails first.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(BMFontParse, SurvivesLinesCutShort) {
    // Keys at the very end of a line, or without a value, must not read past it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse("common lineHeight="), nullptr);
    // The key with its empty value is quoted in the message as "lineHeight=".
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"lineHeight=\""), std::string::npos);
    testing::internal::CaptureStderr();
    // The text ends right after the opening quote of file=, so there is no closing quote to find.
    EXPECT_EQ(parse("common lineHeight=10\npage id=0 file=\""), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("double quotes"), std::string::npos);
}

namespace {

// Fixture with a scratch folder. As the atlasName check below shows, relative paths given to
// configurationForFile resolve inside it.
class BMFontCache : public vm::test::ScratchFolderTest {
protected:
    // Purges the font cache first, then destroys the pool stack, and only then removes the scratch
    // folder.
    void TearDown() override {
        BMFontConfiguration::purgeCachedData();
        AutoreleasePoolStack::destroyShared();
        ScratchFolderTest::TearDown();
    }
};

}  // namespace

TEST_F(BMFontCache, ParsesEachFontOnceUntilPurged) {
    scratch.write("fonts/murk.fnt", kFont);
    BMFontConfiguration* first = BMFontConfiguration::configurationForFile("fonts/murk.fnt");
    ASSERT_NE(first, nullptr);
    // The atlas is resolved beside the description, so it carries the scratch folder's prefix.
    EXPECT_EQ(first->atlasName(), scratch.path() + "fonts/murk sans.png");
    // The second request returns the same object, so the file was parsed only once.
    EXPECT_EQ(BMFontConfiguration::configurationForFile("fonts/murk.fnt"), first);

    // A label keeps its configuration across a purge; the next request parses again.
    first->retain();
    BMFontConfiguration::purgeCachedData();
    BMFontConfiguration* second = BMFontConfiguration::configurationForFile("fonts/murk.fnt");
    ASSERT_NE(second, nullptr);
    // After the purge a new object is parsed; the old one lives on only through our retain.
    EXPECT_NE(second, first);
    // Still readable because the retain above kept it alive after the cache let go.
    EXPECT_EQ(first->commonHeight(), 10);
    // Balances the retain above.
    first->release();
}

TEST_F(BMFontCache, MissingFontFailsWithOneLineAndIsNotCached) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(BMFontConfiguration::configurationForFile("none.fnt"), nullptr);
    // The whole output is one line: the path, then the problem.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "none.fnt: cannot read the font description\n");
    scratch.write("none.fnt", kFont);
    // Once the file exists, the same path loads, which shows the earlier failure was not cached.
    EXPECT_NE(BMFontConfiguration::configurationForFile("none.fnt"), nullptr);
}

TEST_F(BMFontCache, DirectorTrimAndTearDownDropTheCache) {
    scratch.write("murk.fnt", kFont);
    BMFontConfiguration* first = BMFontConfiguration::configurationForFile("murk.fnt");
    ASSERT_NE(first, nullptr);
    first->retain();
    // trimCaches empties the font cache, so the next request parses again.
    Director::shared()->trimCaches();
    BMFontConfiguration* second = BMFontConfiguration::configurationForFile("murk.fnt");
    EXPECT_NE(second, first);
    first->release();

    // The tear-down releases the cache's reference: only ours is left.
    second->retain();
    // requestEnd alone does not tear down: the following runFrame does, as the count checked below
    // shows.
    Director::shared()->requestEnd();
    Director::shared()->runFrame();
    // Only our retain remains, because the tear-down released the cache's reference.
    EXPECT_EQ(second->retainCount(), 1);
    second->release();
}
