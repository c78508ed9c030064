/*
 * Draws sprites cut from a generated sprite sheet into an offscreen GL frame and checks their
 * pixels, both as separate sprites and under one SpriteBatchNode. SetUp paints the sheet, writes
 * it with a plist that describes a plain frame, a frame stored turned and a trimmed frame, loads
 * the frames into the shared SpriteFrameCache and keeps the texture. Each test builds a node tree,
 * calls draw, and reads colours back through at. Expected colours come from the same picture
 * function that painted the sheet, mirrored for flips.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/GLStateCache.h"
#include "engine/render/Node.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/support/SpriteSheets.h"

using namespace vm;
using test::GLTestContext;

namespace {

const Color4B Red{255, 0, 0, 255};
const Color4B Green{0, 255, 0, 255};
const Color4B Blue{0, 0, 255, 255};
const Color4B Yellow{255, 255, 0, 255};
const Color4B White{255, 255, 255, 255};
const Color4B Black{0, 0, 0, 255};

// The pictures of the test sheet: quadrants red, green (top), blue, yellow
// (bottom), with a white first pixel, so any turn or mirror shows. i is the
// column, r the row from the top.
Color4B picture(uint32_t w, uint32_t h, uint32_t i, uint32_t r) {
    if (i == 0 && r == 0) return White;
    // w / 2 and h / 2 split the picture; for 8 × 4, columns 0 to 3 are left and rows 0 and 1 are
    // top.
    bool left = i < w / 2, top = r < h / 2;
    return top ? (left ? Red : Green) : (left ? Blue : Yellow);
}

struct SheetPicture {
    const char* name;
    uint32_t width, height;
};
const SheetPicture Plain{"plain.png", 8, 8};
const SheetPicture Turned{"turned.png", 8, 4};  // stored turned clockwise
const SheetPicture Trimmed{"trimmed.png", 8, 8};  // cut from 16 × 16

struct SpritePixels : test::SheetFolderTest {
    void SetUp() override {
        test::SheetFolderTest::SetUp();
        if (HasFatalFailure()) return;
        // A 64 × 64 texture with the pictures away from the origin, so that
        // wrong texture coordinates show.
        test::Canvas canvas(64, 64);
        for (uint32_t r = 0; r < 8; ++r)
            for (uint32_t i = 0; i < 8; ++i) {
                // Plain is painted at (4, 20) and Trimmed at (40, 30), both from the same 8 × 8
                // picture, matching the frame rectangles in the plist below.
                canvas.set(4 + i, 20 + r, picture(8, 8, i, r));
                canvas.set(40 + i, 30 + r, picture(8, 8, i, r));
            }
        // Turned clockwise: the picture's rows become columns from the right.
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t i = 0; i < 8; ++i) canvas.set(24 + (3 - r), 8 + i, picture(8, 4, i, r));
        scratch.write("sheet.png", bytesOf(canvas.png()));
        // The turned frame's rectangle gives its unturned size 8 × 4, while the canvas holds it as
        // 4 columns by 8 rows at (24, 8); the trimmed frame's sourceSize is the uncut size its
        // offset is measured in.
        scratch.write("sheet.plist",
                      test::sheetPlist(2, {
                          {Plain.name, {{"frame", "{{4,20},{8,8}}"}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}}},
                          {Turned.name,
                           {{"frame", "{{24,8},{8,4}}"}, {"rotated", "<true/>"}, {"offset", "{0,0}"},
                            {"sourceSize", "{8,4}"}}},
                          {Trimmed.name,
                           {{"frame", "{{40,30},{8,8}}"}, {"offset", "{2,-1}"}, {"sourceSize", "{16,16}"}}},
                      }));
        SpriteFrameCache::shared()->addSpriteFramesWithFile("sheet.plist");
        // The texture is fetched by the key sheet.png, so loading the plist must have loaded the
        // sheet under that name.
        texture = TextureCache::shared()->textureForKey("sheet.png");
        ASSERT_NE(texture, nullptr);
        // Zero-tolerance pixel checks need nearest sampling; linear filtering would blend the
        // colours at quadrant edges and at the frame borders.
        texture->setAliasTexParameters();
    }

    void TearDown() override {
        test::keepFrameOfFailure(frame);
        test::SheetFolderTest::TearDown();
    }

    void draw(Node* root) {
        GLTestContext::clear();
        // Resetting the counter here makes gl::drawCalls count only the calls of this visit.
        gl::resetDrawCalls();
        root->visit();
        frame = GLTestContext::read();
    }

    // The colour at the centre of design point (x, y), y up.
    Color4B at(float x, float y) const {
        // Two frame pixels per design point: point x samples column 2x + 1, and the row is counted
        // from the bottom. Example: point (3, 0) reads column 7, row PixelHeight - 2.
        const uint8_t* p = frame.pixelAt(int(x * 2 + 1), GLTestContext::PixelHeight - 1 - int(y * 2 + 1));
        return Color4B{p[0], p[1], p[2], 255};
    }

    Texture2D* texture = nullptr;
    FrameCapture frame;
};

::testing::AssertionResult near(Color4B got, Color4B want, int tolerance = 0) {
    // A channel is off when it differs by more than tolerance in either direction; alpha is never
    // compared.
    auto off = [&](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                             << "), want (" << int(want.r) << ", " << int(want.g) << ", "
                                             << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}

struct Shown {
    SheetPicture picture;
    bool flipX, flipY;
    Point offset;  // where the picture sits inside the sprite
};

const Shown shownCases[] = {
    {Plain, false, false, {0, 0}},   {Plain, true, false, {0, 0}},   {Plain, false, true, {0, 0}},
    {Plain, true, true, {0, 0}},     {Turned, false, false, {0, 0}}, {Turned, true, false, {0, 0}},
    {Turned, false, true, {0, 0}},
    // Offset (2, -1) from the centre of 16 × 16: (2 + 4, -1 + 4); flips mirror the offset.
    {Trimmed, false, false, {6, 3}}, {Trimmed, true, false, {2, 3}}, {Trimmed, false, true, {6, 5}},
};
constexpr int caseCount = sizeof(shownCases) / sizeof(shownCases[0]);

// Five cases per row, 30 points apart, rows 40 apart; case 7 sits at (64, 50). Pictures reach at
// most 14 points from their place, so neighbours never touch, which the black-border checks rely
// on.
Point placeOf(int k) { return Point(4 + 30 * float(k % 5), 10 + 40 * float(k / 5)); }

Sprite* spriteFor(const Shown& c, int k) {
    Sprite* s = Sprite::createWithSpriteFrameName(c.picture.name);
    // Anchor (0, 0) puts the sprite's bottom-left corner at placeOf(k), so the test's origin is
    // that corner plus the picture's offset.
    s->setAnchorPoint(Point(0, 0));
    s->setPosition(placeOf(k));
    s->setFlipX(c.flipX);
    s->setFlipY(c.flipY);
    return s;
}

}  // namespace

TEST_F(SpritePixels, FramesDrawTurnedTrimmedAndFlippedPixelForPixelAloneAndBatched) {
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch" : "alone");
        Node* root = Node::create();
        Node* parent = root;
        if (batched) {
            parent = SpriteBatchNode::createWithTexture(texture);
            root->addChild(parent);
        }
        for (int k = 0; k < caseCount; ++k) parent->addChild(spriteFor(shownCases[k], k));
        draw(root);
        // Batched, all ten sprites go out in one draw call; alone, each sprite makes its own.
        EXPECT_EQ(gl::drawCalls(), batched ? 1u : uint32_t(caseCount));

        for (int k = 0; k < caseCount; ++k) {
            const Shown& c = shownCases[k];
            SCOPED_TRACE(std::string(c.picture.name) + (c.flipX ? " flipX" : "") + (c.flipY ? " flipY" : ""));
            const uint32_t w = c.picture.width, h = c.picture.height;
            const Point origin = placeOf(k) + c.offset;
            int wrong = 0;
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t i = 0; i < w; ++i) {
                    // With flipX, screen column i shows source column w - 1 - i; flipY mirrors the
                    // rows the same way.
                    Color4B want = picture(w, h, c.flipX ? w - 1 - i : i, c.flipY ? h - 1 - r : r);
                    // Row r from the top is h - 1 - r points up.
                    auto result = near(at(origin.x + i, origin.y + (h - 1 - r)), want);
                    // Only the first three wrong pixels per case are reported; wrong still counts
                    // every one for the check below.
                    if (!result && wrong++ < 3) ADD_FAILURE() << "pixel " << i << ", " << r << ": " << result.message();
                }
            EXPECT_EQ(wrong, 0);
            // Nothing just outside the picture.
            EXPECT_TRUE(near(at(origin.x - 1, origin.y), Black));
            EXPECT_TRUE(near(at(origin.x + w, origin.y + h - 1), Black));
            EXPECT_TRUE(near(at(origin.x, origin.y - 1), Black));
            EXPECT_TRUE(near(at(origin.x + w - 1, origin.y + h), Black));
        }
    }
}

TEST_F(SpritePixels, TintAndOpacityReachThePixelsAloneAndBatched) {
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch" : "alone");
        Node* root = Node::create();
        Node* parent = root;
        if (batched) {
            parent = SpriteBatchNode::createWithTexture(texture);
            root->addChild(parent);
        }
        Sprite* faded = Sprite::createWithSpriteFrameName(Plain.name);
        faded->setAnchorPoint(Point(0, 0));
        faded->setPosition(10, 10);
        Sprite* tinted = Sprite::createWithSpriteFrameName(Plain.name);
        tinted->setAnchorPoint(Point(0, 0));
        tinted->setPosition(30, 10);
        parent->addChild(faded);
        parent->addChild(tinted);
        // Once before the change and once after, so a batch has to rewrite
        // quads it already uploaded.
        draw(root);
        faded->setOpacity(128);
        tinted->setColor(Color3B{0, 255, 255});
        draw(root);

        // Premultiplied texture: half opacity halves the colour over black.
        EXPECT_TRUE(near(at(11, 17), Color4B{128, 0, 0, 255}, 1)) << "red quadrant at half opacity";
        EXPECT_TRUE(near(at(17, 11), Color4B{128, 128, 0, 255}, 1)) << "yellow quadrant at half opacity";
        // Tint multiplies channel by channel: red (255, 0, 0) times cyan (0, 255, 255) is black,
        // yellow gives green, blue stays blue.
        EXPECT_TRUE(near(at(31, 17), Black)) << "red tinted cyan";
        EXPECT_TRUE(near(at(37, 11), Green)) << "yellow tinted cyan";
        EXPECT_TRUE(near(at(31, 11), Blue)) << "blue tinted cyan";
    }
}
