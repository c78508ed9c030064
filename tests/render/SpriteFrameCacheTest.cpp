#include <gtest/gtest.h>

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
    void writeTexture(const std::string& path) {
        test::Canvas canvas(32, 32);
        canvas.set(0, 0, Color4B{255, 0, 0, 255});
        scratch.write(path, bytesOf(canvas.png()));
    }
    static SpriteFrameCache* cache() { return SpriteFrameCache::shared(); }
    static SheetFrame plain(const std::string& name, const std::string& rect) {
        return {name, {{"frame", rect}, {"offset", "{0,0}"}, {"sourceSize", "{4,4}"}}};
    }
};

}  // namespace

TEST_F(SpriteFrameCacheTest, EveryFormatDescribesTheSameFrame) {
    // Rectangle (2, 4, 10, 20), offset (1, -1), untrimmed 16 × 24.
    struct Case {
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
    writeTexture("tex.png");
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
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

    SpriteFrame* frame = cache()->spriteFrameByName("hero.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("hero"), frame);
    EXPECT_EQ(cache()->spriteFrameByName("h"), frame);
    EXPECT_EQ(cache()->spriteFrameByName("villain.png"), nullptr);
    EXPECT_NE(Sprite::createWithSpriteFrameName("hero"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("villain.png"), nullptr);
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
    cache()->addSpriteFramesWithFile("s.plist");
    EXPECT_EQ(cache()->spriteFrameByName("c"), nullptr);

    // Someone holds a; b is held by the cache alone.
    SpriteFrame* a = cache()->spriteFrameByName("a");
    a->retain();
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->spriteFrameByName("b"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("a"), a);

    // Now the sheet is read again: what was dropped or new comes in, a stays.
    cache()->addSpriteFramesWithFile("s.plist");
    EXPECT_NE(cache()->spriteFrameByName("b"), nullptr);
    EXPECT_NE(cache()->spriteFrameByName("c"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("a"), a);
    EXPECT_EQ(a->getRect(), Rect(0, 0, 4, 4));
    a->release();

    // Nothing unused: nothing dropped, so the sheet still counts as read.
    for (const char* name : {"a", "b", "c"}) cache()->spriteFrameByName(name)->retain();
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

    SpriteFrame* shared = cache()->spriteFrameByName("shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getRect(), Rect(0, 0, 4, 4));
    EXPECT_EQ(shared->getTexture(), TextureCache::shared()->textureForKey("one.png"));
    ASSERT_NE(cache()->spriteFrameByName("own"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("own")->getTexture(), TextureCache::shared()->textureForKey("two.png"));
}

TEST_F(SpriteFrameCacheTest, TheTextureIsFoundBesideTheSheetOrByTheSheetsName) {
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
        cache()->addSpriteFramesWithFile(c.sheet);
        SpriteFrame* frame = cache()->spriteFrameByName(std::string("frame of ") + c.sheet);
        EXPECT_EQ(frame != nullptr, c.loads);
        EXPECT_EQ(cache()->isSheetLoaded(c.sheet), c.loads);
        if (frame) {
            EXPECT_EQ(frame->getTexture(), TextureCache::shared()->textureForKey(c.texture));
        }
    }

    // A sheet whose texture was missing is read again once the texture is there.
    writeTexture("sheets/g.png");
    cache()->addSpriteFramesWithFile("sheets/g.plist");
    EXPECT_NE(cache()->spriteFrameByName("frame of sheets/g.plist"), nullptr);
}

TEST_F(SpriteFrameCacheTest, BrokenSheetsAddNothingAndBrokenEntriesAreSkipped) {
    writeTexture("tex.png");
    // Every sheet names a texture that loads, so only its own faults count.
    auto sheet = [](const std::string& framesEntry, const std::string& format) {
        return "<plist><dict>" + framesEntry + "<key>metadata</key><dict><key>format</key><integer>" + format +
               "</integer><key>textureFileName</key><string>tex.png</string></dict></dict></plist>";
    };
    const std::string good = "<key>frames</key><dict><key>ok</key><dict><key>frame</key>"
                             "<string>{{0,0},{4,4}}</string></dict></dict>";
    struct Case {
        const char* what;
        std::string text;
        uint32_t frames;
    } cases[] = {
        {"a good sheet", sheet(good, "2"), 1},
        {"unknown format", sheet(good, "4"), 0},
        {"negative format", sheet(good, "-1"), 0},
        {"no frames", sheet("", "2"), 0},
        {"frames is not a dictionary", sheet("<key>frames</key><string>x</string>", "2"), 0},
        {"one entry is not a dictionary",
         sheet("<key>frames</key><dict><key>odd</key><string>not a frame</string><key>ok</key><dict>"
               "<key>frame</key><string>{{0,0},{4,4}}</string></dict></dict>",
               "2"),
         1},
        {"not a property list", "this is not XML", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache()->removeSpriteFrames();
        scratch.write("broken.plist", c.text);
        cache()->addSpriteFramesWithFile("broken.plist");
        EXPECT_EQ(cache()->frameCount(), c.frames);
    }
    cache()->addSpriteFramesWithFile("no such sheet.plist");
    EXPECT_FALSE(cache()->isSheetLoaded("no such sheet.plist"));
}
