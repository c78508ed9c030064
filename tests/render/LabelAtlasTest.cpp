#include <gtest/gtest.h>

#include <png.h>

#include <string>

#include "engine/render/LabelAtlas.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ImageEncoding.h"
#include "tests/support/ScratchFolder.h"

using namespace vm;
using namespace vm::test;

namespace {

// Twelve glyphs of 4 x 8 pixels in a row, for the characters "./0123456789";
// glyph g is solid red 20 g + 10.
std::string digitStrip() {
    PngPicture picture;
    picture.width = 48;
    picture.height = 8;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 48; ++x) picture.rows.insert(picture.rows.end(), {uint8_t(20 * (x / 4) + 10), 0, 0, 255});
    }
    Bytes png = encodePng(picture);
    return std::string(png.begin(), png.end());
}

struct LabelAtlasPixels : GLTest {
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(GLTestContext::make()) << GLTestContext::error();
        scratch.write("digits.png", digitStrip());
    }

    LabelAtlas* make(const std::string& text) {
        LabelAtlas* label = LabelAtlas::create(text, scratch.path() + "digits.png", 4, 8, '.');
        if (label) label->setPosition(10, 10);
        return label;
    }

    // Red of the glyph drawn at character slot i (the label sits at (10, 10)).
    int redAt(int i) const {
        const uint8_t* p = frame.pixelAt((10 + i * 4 + 2) * 2, GLTestContext::PixelHeight - 1 - (10 + 4) * 2);
        return p[0];
    }

    void draw(Node* node) {
        GLTestContext::clear();
        node->visit();
        frame = GLTestContext::read();
    }

    ScratchFolder scratch;
    FrameCapture frame;
};

}  // namespace

TEST_F(LabelAtlasPixels, MapsCharactersToGlyphsFromTheStartCharacter) {
    LabelAtlas* label = make("0");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemsPerRow(), 12);
    EXPECT_EQ(label->getItemsPerColumn(), 1);
    draw(label);
    EXPECT_EQ(redAt(0), 20 * 2 + 10);  // "0" is glyph 2 after "." and "/"

    // A longer text grows the atlas; each character finds its own glyph.
    label->setString("10.59");
    EXPECT_EQ(label->getContentSize(), Size(20, 8));
    EXPECT_EQ(label->getQuadsToDraw(), 5u);
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 5u);
    draw(label);
    const int glyphs[] = {3, 2, 0, 7, 11};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(redAt(i), 20 * glyphs[i] + 10) << i;
    EXPECT_EQ(redAt(5), 0);

    // A shorter text draws fewer quads.
    label->setString("9");
    draw(label);
    EXPECT_EQ(redAt(0), 20 * 11 + 10);
    EXPECT_EQ(redAt(1), 0);
}

TEST_F(LabelAtlasPixels, TintsThroughTheColourUniformAndKeepsTheSetColour) {
    LabelAtlas* label = make("9");
    ASSERT_NE(label, nullptr);
    label->setColor(Color3B{128, 255, 255});
    draw(label);
    EXPECT_NEAR(redAt(0), 230 * 128 / 255, 1);

    // PNG pages load premultiplied: opacity scales the colour shown, not the one set.
    ASSERT_TRUE(label->isOpacityModifyRGB());
    label->setOpacity(128);
    EXPECT_EQ(label->getColor(), (Color3B{128, 255, 255}));
    EXPECT_EQ(label->getDisplayedColor(), (Color3B{64, 128, 128}));
    draw(label);
    EXPECT_NEAR(redAt(0), 230 * 64 / 255, 1);  // premultiplied: blended with (ONE, 1 - alpha) over black
}

TEST_F(LabelAtlasPixels, RefusesATextureSmallerThanOneItem) {
    EXPECT_EQ(LabelAtlas::create("0", scratch.path() + "digits.png", 64, 8, '.'), nullptr);
    EXPECT_EQ(LabelAtlas::create("0", scratch.path() + "digits.png", 0, 8, '.'), nullptr);
    EXPECT_EQ(LabelAtlas::create("0", scratch.path() + "none.png", 4, 8, '.'), nullptr);
}
