/*
 * Checks the numbers a Sprite computes without drawing: texture coordinates of turned frames under
 * flips, vertex positions of trimmed frames, quads in local versus batch space, vertex colours and
 * blend functions, frame identity, and creation from image files. Textures come from
 * test::solidTexture, whose last argument the opacity test treats as premultiplied alpha. Most
 * checks read the four vertices of getQuad with exact float comparisons.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "tests/support/SpriteSheets.h"

using namespace vm;

namespace {

struct SpriteTest : test::SheetFolderTest {};

struct UV {
    float u, v;
};

::testing::AssertionResult uvIs(const QuadVertex& vertex, UV want) {
    // Exact equality holds because every expected coordinate is a whole number of 64ths, which a
    // float stores exactly; the message prints coordinates in 64ths to match the 64-wide texture.
    if (vertex.u == want.u && vertex.v == want.v) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << vertex.u * 64 << ", " << vertex.v * 64 << ")/64, want ("
                                         << want.u * 64 << ", " << want.v * 64 << ")/64";
}

::testing::AssertionResult at(const QuadVertex& vertex, float x, float y, float z = 0) {
    if (vertex.x == x && vertex.y == y && vertex.z == z) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << vertex.x << ", " << vertex.y << ", " << vertex.z << "), want ("
                                         << x << ", " << y << ", " << z << ")";
}

}  // namespace

TEST_F(SpriteTest, TurnedFramesMapTheirCornersAcrossTheStoredRectangle) {
    Texture2D* texture = test::solidTexture(64, 64, Color4B{}, true);
    // Stored turned: 10 × 20 occupies 20 columns and 10 rows from (2, 4).
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(2, 4, 10, 20), true, Point(), Size(12, 24));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    // s turns texels of the 64-wide texture into texture coordinates. Unflipped, moving right on
    // screen (bl to br) walks v from 4 to 14, and moving up (bl to tl) walks u from 2 to 22; flipX
    // swaps left and right corners, flipY swaps bottom and top.
    const float s = 1 / 64.0f;
    struct Case {
        bool flipX, flipY;
        UV bl, br, tl, tr;
    } cases[] = {
        {false, false, {2 * s, 4 * s}, {2 * s, 14 * s}, {22 * s, 4 * s}, {22 * s, 14 * s}},
        {true, false, {2 * s, 14 * s}, {2 * s, 4 * s}, {22 * s, 14 * s}, {22 * s, 4 * s}},
        {false, true, {22 * s, 4 * s}, {22 * s, 14 * s}, {2 * s, 4 * s}, {2 * s, 14 * s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        const Quad& q = sprite->getQuad();
        EXPECT_TRUE(uvIs(q.bl, c.bl));
        EXPECT_TRUE(uvIs(q.br, c.br));
        EXPECT_TRUE(uvIs(q.tl, c.tl));
        EXPECT_TRUE(uvIs(q.tr, c.tr));
    }
    EXPECT_EQ(sprite->getContentSize(), Size(12, 24));
}

TEST_F(SpriteTest, TrimmedFramesSitAtTheirOffsetInsideTheUntrimmedSize) {
    Texture2D* texture = test::solidTexture(32, 32, Color4B{}, true);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 12), false, Point(1, -1), Size(16, 16));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 16));
    // The 10 × 12 rect is centred in 16 × 16 and moved by the offset: (16 - 10) / 2 + 1 = 4 and
    // (16 - 12) / 2 - 1 = 1.
    EXPECT_EQ(sprite->getOffsetPosition(), Point(4, 1));
    // Alone, the quad is in the sprite's own space.
    const Quad& q = sprite->getQuad();
    EXPECT_TRUE(at(q.bl, 4, 1));
    EXPECT_TRUE(at(q.br, 14, 1));
    EXPECT_TRUE(at(q.tl, 4, 13));
    EXPECT_TRUE(at(q.tr, 14, 13));
    sprite->setFlipX(true);
    // Flipping X negates the offset's x: 3 - 1 = 2, while y stays 1.
    EXPECT_EQ(sprite->getOffsetPosition(), Point(2, 1));
}

TEST_F(SpriteTest, QuadIsLocalAloneAndInBatchSpaceWhenBatched) {
    Texture2D* texture = test::solidTexture(16, 16, Color4B{}, true);
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 8, 4));
    sprite->setPosition(20, 30);  // anchor in the middle
    sprite->setVertexZ(2);
    EXPECT_TRUE(at(sprite->getQuad().bl, 0, 0));
    EXPECT_TRUE(at(sprite->getQuad().tr, 8, 4));

    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    batch->setPosition(100, 100);  // the batch's own place does not enter its quads
    batch->addChild(sprite);
    batch->visit();
    // 8 × 4 centred on (20, 30) spans x 16 to 24 and y 28 to 32, and vertexZ 2 goes into z.
    EXPECT_TRUE(at(sprite->getQuad().bl, 16, 28, 2));
    EXPECT_TRUE(at(sprite->getQuad().tr, 24, 32, 2));

    // Turned a quarter clockwise about its centre.
    sprite->setRotation(90);
    batch->visit();
    // Corner (-4, -2) from the centre turns clockwise to (-2, 4), giving (18, 34); (4, 2) turns to
    // (2, -4), giving (22, 26).
    EXPECT_TRUE(at(sprite->getQuad().bl, 18, 34, 2));
    EXPECT_TRUE(at(sprite->getQuad().tr, 22, 26, 2));

    batch->removeChild(sprite, true);
    // Out of the batch, the quad returns to local space and atlas index -1 marks that the sprite
    // holds no slot.
    EXPECT_TRUE(at(sprite->getQuad().bl, 0, 0));
    EXPECT_EQ(sprite->getAtlasIndex(), -1);
}

TEST_F(SpriteTest, OpacityScalesTheColourOnlyForPremultipliedTextures) {
    struct Case {
        const char* what;
        bool premultiplied;
        Color3B color;
        uint8_t opacity;
        Color4B vertex;
        BlendFunc blend;
    } cases[] = {
        {"premultiplied, half", true, {255, 255, 255}, 128, {128, 128, 128, 128}, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
        {"straight, half", false, {255, 255, 255}, 128, {255, 255, 255, 128}, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
        {"premultiplied, tinted", true, {200, 100, 51}, 51, {40, 20, 10, 51}, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
        {"premultiplied, clear", true, {255, 255, 255}, 0, {0, 0, 0, 0}, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
    };
    // Premultiplied: each channel becomes colour × opacity / 255, so 200 × 51 / 255 = 40 and 51 ×
    // 51 / 255 = 10.2 becomes 10. Straight textures keep the colour and carry opacity only in
    // alpha.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* sprite = Sprite::createWithTexture(test::solidTexture(4, 4, Color4B{}, c.premultiplied));
        sprite->setColor(c.color);
        sprite->setOpacity(c.opacity);
        for (const QuadVertex* v : {&sprite->getQuad().bl, &sprite->getQuad().br, &sprite->getQuad().tl,
                                    &sprite->getQuad().tr})
            EXPECT_EQ(v->color, c.vertex) << int(v->color.r) << " " << int(v->color.g) << " " << int(v->color.b)
                                          << " " << int(v->color.a);
        EXPECT_EQ(sprite->getBlendFunc(), c.blend);
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.premultiplied);
    }
}

TEST_F(SpriteTest, DisplayedFramesAreRecognisedAndCanBeTakenBack) {
    Texture2D* sheet = test::solidTexture(32, 32, Color4B{}, true);
    Texture2D* other = test::solidTexture(32, 32, Color4B{}, true);
    SpriteFrame* a = SpriteFrame::createWithTexture(sheet, Rect(0, 0, 8, 8), false, Point(1, 2), Size(12, 12));
    SpriteFrame* b = SpriteFrame::createWithTexture(sheet, Rect(8, 0, 8, 8));
    SpriteFrame* elsewhere = SpriteFrame::createWithTexture(other, Rect(0, 0, 8, 8), false, Point(1, 2), Size(12, 12));

    Sprite* sprite = Sprite::createWithSpriteFrame(a);
    EXPECT_TRUE(sprite->isFrameDisplayed(a));
    EXPECT_FALSE(sprite->isFrameDisplayed(b));
    // elsewhere has a's rect, offset and original size but another texture, so the texture is part
    // of the match.
    EXPECT_FALSE(sprite->isFrameDisplayed(elsewhere));

    // Only the returned frame's values are checked, not whether it is a itself.
    SpriteFrame* taken = sprite->displayFrame();
    EXPECT_EQ(taken->getTexture(), sheet);
    EXPECT_EQ(taken->getRect(), a->getRect());
    EXPECT_EQ(taken->getOffset(), a->getOffset());
    EXPECT_EQ(taken->getOriginalSize(), a->getOriginalSize());
    EXPECT_TRUE(sprite->isFrameDisplayed(taken));

    sprite->setDisplayFrame(elsewhere);
    EXPECT_EQ(sprite->getTexture(), other);
    EXPECT_TRUE(sprite->isFrameDisplayed(elsewhere));
    sprite->setDisplayFrame(b);
    EXPECT_EQ(sprite->getTexture(), sheet);
    // Content size follows the new frame: b's 8 × 8 rect, not the 12 × 12 of the frame shown
    // before.
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
}

TEST_F(SpriteTest, SpritesFromFilesShowTheWholeImageOrAreNotMade) {
    test::Canvas canvas(12, 7);
    scratch.write("pic.png", bytesOf(canvas.png()));
    Sprite* sprite = Sprite::create("pic.png");
    ASSERT_NE(sprite, nullptr);
    // Without a rect, the texture rect is the whole 12 × 7 image.
    EXPECT_EQ(sprite->getContentSize(), Size(12, 7));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 12, 7));
    ASSERT_NE(Sprite::create("pic.png", Rect(2, 2, 4, 4)), nullptr);
    // A missing file yields nullptr whether or not a rect is given.
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::create("missing.png", Rect(0, 0, 1, 1)), nullptr);

    // With no image, create still returns a sprite, with no texture and zero size.
    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
}
