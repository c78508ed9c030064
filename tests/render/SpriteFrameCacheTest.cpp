/*
 * Checks SpriteFrameCache against sprite sheets written into a scratch folder. It covers the four
 * sheet formats, aliases, when a sheet is read again, which sheet keeps a shared frame name, how
 * the texture file is found, and how broken sheets are refused. Each test writes a PNG and a
 * property list, loads them through the shared cache, and looks frames up by name. Because the
 * cache is one shared instance, each load builds on the last until frames are removed. A sheet is
 * recorded as loaded only when all of it loads, and later loads of a loaded sheet are skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/support/SpriteSheets.h"

using namespace vm;
using test::SheetFrame;
using test::sheetPlist;

namespace {

struct SpriteFrameCacheTest : test::SheetFolderTest {
    // Writes a 32×32 PNG with one red pixel at the corner; the frame bounds checks are made
    // against this size.
    void writeTexture(const std::string& path) {
        test::Canvas canvas(32, 32);
        canvas.set(0, 0, Color4B{255, 0, 0, 255});
        scratch.write(path, bytesOf(canvas.png()));
    }
    static SpriteFrameCache* cache() { return SpriteFrameCache::shared(); }
    // Builds a frame at the given rectangle with a zero offset and a 4×4 source size, in the field
    // names that format 2 reads.
    static SheetFrame plain(const std::string& name, const std::string& rect) {
        return {name, {{"frame", rect}, {"offset", "{0,0}"}, {"sourceSize", "{4,4}"}}};
    }
};

}  // namespace

TEST_F(SpriteFrameCacheTest, EveryFormatDescribesTheSameFrame) {
    // Rectangle (2, 4, 10, 20), offset (1, -1), untrimmed 16 × 24.
    struct Case {
        // Every case describes the same frame, so the checks below are the same for each format.
        int format;
        SheetFrame frame;
        bool rotated;
    } cases[] = {
        {0,
         {"f",
          {{"x", "2"}, {"y", "4"}, {"width", "10"}, {"height", "20"}, {"offsetX", "1"}, {"offsetY", "-1"},
           {"originalWidth", "-16"}, {"originalHeight", "24"}}},
         false},
        // Format 1 has no rotation, whatever the entry says.
        {1,
         {"f", {{"frame", "{{2,4},{10,20}}"}, {"offset", "{1,-1}"}, {"sourceSize", "{16,24}"}, {"rotated", "<true/>"}}},
         false},
        {2,
         {"f", {{"frame", "{{2,4},{10,20}}"}, {"offset", "{1,-1}"}, {"sourceSize", "{16,24}"}, {"rotated", "<true/>"}}},
         true},
        {3,
         {"f",
          {{"textureRect", "{{2,4},{99,99}}"}, {"spriteSize", "{10,20}"}, {"spriteOffset", "{1,-1}"},
           {"spriteSourceSize", "{16,24}"}, {"textureRotated", "<true/>"}}},
         true},
    };
    // Format 0 gives the untrimmed width as -16 and still yields 16, and format 3 takes the size
    // from spriteSize, ignoring the 99×99 in textureRect.
    writeTexture("tex.png");
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        // The cache is cleared for each case so that frame "f" comes from this format's sheet,
        // since otherwise the first sheet to define a name keeps it.
        cache()->removeSpriteFrames();
        const std::string sheet = "format" + std::to_string(c.format) + ".plist";
        scratch.write(sheet, sheetPlist(c.format, {c.frame}, "tex.png"));
        cache()->addSpriteFramesWithFile(sheet);

        SpriteFrame* frame = cache()->spriteFrameByName("f");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRectInPixels(), Rect(2, 4, 10, 20));
        EXPECT_EQ(frame->getRect(), Rect(2, 4, 10, 20));
        EXPECT_EQ(frame->getOffset(), Point(1, -1));
        EXPECT_EQ(frame->getOriginalSize(), Size(16, 24));
        EXPECT_EQ(frame->isRotated(), c.rotated);
        // The texture is registered in the texture cache under its file name.
        EXPECT_EQ(frame->getTexture(), TextureCache::shared()->textureForKey("tex.png"));
    }
}

TEST_F(SpriteFrameCacheTest, AliasesFindTheirFrameAndUnknownNamesFindNothing) {
    writeTexture("tex.png");
    scratch.write("a.plist", sheetPlist(3,
                                        {{"hero.png",
                                          {{"textureRect", "{{0,0},{4,4}}"},
                                           {"spriteSize", "{4,4}"},
                                           {"spriteSourceSize", "{4,4}"},
                                           {"aliases", "<array><string>hero</string><string>h</string></array>"}}}},
                                        "tex.png"));
    cache()->addSpriteFramesWithFile("a.plist");

    // Aliases resolve to the very same frame object, and sprites can be made through them.
    SpriteFrame* frame = cache()->spriteFrameByName("hero.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("hero"), frame);
    EXPECT_EQ(cache()->spriteFrameByName("h"), frame);
    EXPECT_EQ(cache()->spriteFrameByName("villain.png"), nullptr);
    EXPECT_NE(Sprite::createWithSpriteFrameName("hero"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("villain.png"), nullptr);
    // A null frame yields no sprite at all, rather than a sprite without a frame.
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(SpriteFrameCacheTest, ASheetIsReadOnceUntilUnusedFramesAreDropped) {
    writeTexture("s.png");
    scratch.write("s.plist", sheetPlist(2, {plain("a", "{{0,0},{4,4}}"), plain("b", "{{4,0},{4,4}}")}));
    cache()->addSpriteFramesWithFile("s.plist");
    ASSERT_EQ(cache()->frameCount(), 2u);

    // The sheet changes on disk; a second load does not read it.
    scratch.write("s.plist", sheetPlist(2, {plain("a", "{{8,8},{4,4}}"), plain("b", "{{4,0},{4,4}}"),
                                            plain("c", "{{0,4},{4,4}}")}));
    // The cache has recorded the sheet as read, so it ignores both the new frame c and a's new
    // rectangle.
    cache()->addSpriteFramesWithFile("s.plist");
    EXPECT_EQ(cache()->spriteFrameByName("c"), nullptr);

    // Someone holds a; b is held by the cache alone.
    SpriteFrame* a = cache()->spriteFrameByName("a");
    // a now has a holder besides the cache, so removeUnusedSpriteFrames drops only b; dropping a
    // frame also clears the sheet's loaded mark.
    a->retain();
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->spriteFrameByName("b"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("a"), a);

    // Now the sheet is read again: what was dropped or new comes in, a stays.
    cache()->addSpriteFramesWithFile("s.plist");
    // The re-read adds b and c, but it keeps the existing a with its old rectangle (0, 0, 4, 4)
    // rather than the (8, 8) on disk.
    EXPECT_NE(cache()->spriteFrameByName("b"), nullptr);
    EXPECT_NE(cache()->spriteFrameByName("c"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("a"), a);
    EXPECT_EQ(a->getRect(), Rect(0, 0, 4, 4));
    a->release();

    // Nothing unused: nothing dropped, so the sheet still counts as read.
    for (const char* name : {"a", "b", "c"}) cache()->spriteFrameByName(name)->retain();
    // All three frames are held, so nothing is dropped and the sheet keeps its loaded mark.
    cache()->removeUnusedSpriteFrames();
    EXPECT_TRUE(cache()->isSheetLoaded("s.plist"));
    for (const char* name : {"a", "b", "c"}) cache()->spriteFrameByName(name)->release();
}

TEST_F(SpriteFrameCacheTest, TheFirstSheetToDefineANameKeepsIt) {
    writeTexture("one.png");
    writeTexture("two.png");
    scratch.write("one.plist", sheetPlist(2, {plain("shared", "{{0,0},{4,4}}")}));
    scratch.write("two.plist", sheetPlist(2, {plain("shared", "{{8,8},{2,2}}"), plain("own", "{{0,0},{2,2}}")}));
    cache()->addSpriteFramesWithFile("one.plist");
    cache()->addSpriteFramesWithFile("two.plist");

    // The later sheet's "shared" frame, at (8, 8) on two.png, is ignored, while its other frames
    // still load.
    SpriteFrame* shared = cache()->spriteFrameByName("shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getRect(), Rect(0, 0, 4, 4));
    EXPECT_EQ(shared->getTexture(), TextureCache::shared()->textureForKey("one.png"));
    ASSERT_NE(cache()->spriteFrameByName("own"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("own")->getTexture(), TextureCache::shared()->textureForKey("two.png"));
}

TEST_F(SpriteFrameCacheTest, TheTextureIsFoundBesideTheSheetOrByTheSheetsName) {
    // Each case writes a sheet with one uniquely named frame and, when a path is given, a texture
    // at that path.
    struct Case {
        const char* what;
        const char* sheet;
        const char* textureFileName;  // metadata entry, "" for none
        const char* texture;          // where the texture file is, "" for nowhere
        bool loads;
    } cases[] = {
        {"named, beside the sheet", "sheets/a.plist", "a_tex.png", "sheets/a_tex.png", true},
        {"named, in a folder below the sheet", "sheets/b.plist", "img/b.png", "sheets/img/b.png", true},
        {"by the sheet's name", "sheets/c.plist", "", "sheets/c.png", true},
        {"by the sheet's name in a dotted folder", "v1.2/d.plist", "", "v1.2/d.png", true},
        {"named, above the sheet's folder", "sheets/e.plist", "../e.png", "e.png", false},
        {"named by an absolute path", "sheets/f.plist", "/tmp/f.png", "", false},
        {"missing", "sheets/g.plist", "g.png", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.texture) writeTexture(c.texture);
        scratch.write(c.sheet, sheetPlist(2, {plain(std::string("frame of ") + c.sheet, "{{0,0},{4,4}}")},
                                          c.textureFileName));
        // A named texture is looked up relative to the sheet's folder. With no name, the sheet's
        // file name with .png in place of its extension is used, so v1.2/d.plist looks for
        // v1.2/d.png. Names that climb above the folder or are absolute are refused even when the
        // file exists, as with e.png.
        cache()->addSpriteFramesWithFile(c.sheet);
        SpriteFrame* frame = cache()->spriteFrameByName(std::string("frame of ") + c.sheet);
        EXPECT_EQ(frame != nullptr, c.loads);
        // A sheet counts as loaded only when its texture was found.
        EXPECT_EQ(cache()->isSheetLoaded(c.sheet), c.loads);
        if (frame) {
            // The texture is keyed by its path within the scratch folder.
            EXPECT_EQ(frame->getTexture(), TextureCache::shared()->textureForKey(c.texture));
        }
    }

    // A sheet whose texture was missing is read again once the texture is there.
    writeTexture("sheets/g.png");
    // g was not recorded as loaded, so this load reads it again.
    cache()->addSpriteFramesWithFile("sheets/g.plist");
    EXPECT_NE(cache()->spriteFrameByName("frame of sheets/g.plist"), nullptr);
}

TEST_F(SpriteFrameCacheTest, EveryBrokenSheetIsRefusedWithOneLineAndAddsNothing) {
    writeTexture("tex.png");  // 32 x 32
    // Through the name fallback, broken.plist looks for broken.png.
    writeTexture("broken.png");  // for sheets that name no texture
    const std::string png = bytesOf(test::Canvas(8, 8).png());
    // Half of a valid PNG, and a text file starting with a GIF signature, give two textures that
    // exist but cannot be decoded.
    scratch.write("truncated.png", png.substr(0, png.size() / 2));
    scratch.write("fake.png", "GIF89a, not a PNG at all");

    // Frame cases put a good frame first: a refused sheet keeps none of its frames.
    const SheetFrame ok = plain("ok", "{{0,0},{4,4}}");
    // Builds a sheet with the good frame first and the bad one second, so a refusal must also undo
    // the frame already read.
    auto withBadFrame = [&](const SheetFrame& bad, int format = 2) {
        return sheetPlist(format, {ok, bad}, "tex.png");
    };
    const std::string good = sheetPlist(2, {ok}, "tex.png");
    // Among the frame cases, 30 + 4 = 34 passes the 32-pixel edge, and a 4×40 frame exceeds 32
    // whichever way it is turned. Huge values are printed back in exponent form, as 1e+30.
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // what follows "broken.plist: ", in part; empty for a sheet that loads
    } cases[] = {
        {"a good sheet", good, ""},
        {"truncated plist", good.substr(0, good.size() / 2), "not well-formed XML (XML_ERROR_"},
        {"empty plist", "", "the sprite sheet is empty"},
        {"junk plist", "\x89junk<<>>", "not well-formed XML (XML_ERROR_"},
        {"well-formed but no dictionary", "<plist><array/></plist>", "not a property list with a dictionary"},
        {"texture missing", sheetPlist(2, {ok}, "gone.png"), "gone.png\" is missing"},
        {"texture truncated", sheetPlist(2, {ok}, "truncated.png"),
         "truncated.png\" is not an image that can be decoded"},
        {"texture not a PNG", sheetPlist(2, {ok}, "fake.png"), "fake.png\" is not an image that can be decoded"},
        {"unknown format", sheetPlist(4, {ok}, "tex.png"), "format \"4\" is not one of 0, 1, 2, 3"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>", "no \"frames\" dictionary"},
        {"an entry that is not a dictionary",
         "<plist><dict><key>frames</key><dict><key>odd</key><string>x</string></dict></dict></plist>",
         "frame \"odd\" is not a dictionary"},
        {"frame outside its texture", withBadFrame(plain("bad", "{{30,30},{4,4}}")),
         "frame \"bad\": {{30,30},{4,4}} lies outside the 32x32 texture"},
        {"rotated frame outside its texture",
         withBadFrame({"bad", {{"frame", "{{0,0},{4,40}}"}, {"rotated", "<true/>"}, {"sourceSize", "{4,40}"}}}),
         "frame \"bad\": {{0,0},{4,40}} rotated lies outside the 32x32 texture"},
        {"negative width", withBadFrame(plain("bad", "{{8,0},{-4,4}}")), "frame \"bad\": negative size"},
        {"huge size", withBadFrame({"bad", {{"frame", "{{0,0},{1e30,4}}"}}}),
         "frame \"bad\": {{0,0},{1e+30,4}} lies outside the 32x32 texture"},
        {"non-numeric rectangle", withBadFrame(plain("bad", "{{a,b},{c,d}}")),
         "frame \"bad\": \"frame\" \"{{a,b},{c,d}}\" is not a rectangle {{x,y},{w,h}}"},
        {"non-numeric offset", withBadFrame({"bad", {{"frame", "{{0,0},{4,4}}"}, {"offset", "{1,x}"}}}),
         "frame \"bad\": \"offset\" \"{1,x}\" is not a point {x,y}"},
        {"source size smaller than the frame",
         withBadFrame({"bad", {{"frame", "{{0,0},{4,4}}"}, {"sourceSize", "{4,2}"}}}),
         "frame \"bad\": source size is smaller than the frame"},
        {"format 0 non-numeric width",
         withBadFrame({"bad", {{"x", "0"}, {"y", "0"}, {"width", "wide"}, {"height", "4"}}}, 0),
         "frame \"bad\": \"width\" \"wide\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the cache in each case also resets the loaded mark, so broken.plist is read
        // anew after the good case has loaded it.
        cache()->removeSpriteFrames();
        scratch.write("broken.plist", c.text);
        // stderr is captured around the load alone, so the line count below sees only the cache's
        // report.
        testing::internal::CaptureStderr();
        cache()->addSpriteFramesWithFile("broken.plist");
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.message.empty()) {
            EXPECT_EQ(err, "");
            // The good sheet loads silently, with its one frame.
            EXPECT_EQ(cache()->frameCount(), 1u);
            continue;
        }
        // A refused sheet adds no frame and is not marked loaded.
        EXPECT_EQ(cache()->frameCount(), 0u);
        EXPECT_FALSE(cache()->isSheetLoaded("broken.plist"));
        // One line: the sheet's file, then the problem.
        ASSERT_FALSE(err.empty());
        // The report must be a single line, with its one newline at the end.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.back(), '\n');
        const size_t at = err.find("broken.plist: ");
        ASSERT_NE(at, std::string::npos) << err;
        // The expected message is searched for after the prefix, so extra text, such as the rest
        // of an XML error name, may follow it.
        EXPECT_NE(err.find(c.message, at), std::string::npos) << err;
    }

    // A sheet that is not there at all stays quiet, like any missing data file.
    testing::internal::CaptureStderr();
    cache()->addSpriteFramesWithFile("no such sheet.plist");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(cache()->isSheetLoaded("no such sheet.plist"));
}
