/*
 * Tests TextureAtlas, a quad array of fixed capacity drawn with one texture: edits keeping order
 * and bounds, capacity changes, and drawing a range of quads. Each test quad is identified by the
 * x of its bottom-left vertex through marks(), so order can be checked without comparing every
 * vertex. The draw test renders into the test GL context, samples the captured frame and counts
 * draw calls and buffer uploads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "tests/support/SpriteSheets.h"

using namespace vm;
using test::GLTestContext;

namespace {

// A quad covering the design-space square (x, y, size) in one colour.
Quad square(float x, float y, float size, Color4B color) {
    Quad q;
    // Bottom vertices take texture v = 1 and top ones v = 0, so texture rows run opposite to
    // design y.
    q.bl = {x, y, 0, color, 0, 1};
    q.br = {x + size, y, 0, color, 1, 1};
    q.tl = {x, y + size, 0, color, 0, 0};
    q.tr = {x + size, y + size, 0, color, 1, 0};
    return q;
}

// The quads' x coordinates in order: each test quad is marked by its x.
std::vector<float> marks(const TextureAtlas* atlas) {
    std::vector<float> xs;
    // Reads only up to getTotalQuads, not the capacity, so quads out of use never appear in the
    // marks.
    for (uint32_t i = 0; i < atlas->getTotalQuads(); ++i) xs.push_back(atlas->quads()[i].bl.x);
    return xs;
}

struct TextureAtlasTest : test::GLTest {
    TextureAtlas* atlas(uint32_t capacity) {
        // A 2×2 solid white texture; capacity is how many quads the atlas has room for.
        return TextureAtlas::createWithTexture(test::solidTexture(2, 2, Color4B{255, 255, 255, 255}, true), capacity);
    }
    static Quad mark(float x) { return square(x, 0, 1, Color4B{}); }
};

}  // namespace

TEST_F(TextureAtlasTest, EditsKeepTheOtherQuadsInOrder) {
    TextureAtlas* a = atlas(4);
    // Updating index 0 of an empty atlas counts the quad in, so the total becomes 1 and later
    // inserts have something to shift.
    a->updateQuad(mark(1), 0);
    a->insertQuad(mark(0), 0);  // before
    a->insertQuad(mark(3), 2);  // at the end
    a->insertQuad(mark(2), 2);  // between
    EXPECT_EQ(marks(a), (std::vector<float>{0, 1, 2, 3}));
    a->insertQuad(mark(9), 0);  // full: refused
    EXPECT_EQ(marks(a), (std::vector<float>{0, 1, 2, 3}));

    a->removeQuadAtIndex(1);
    EXPECT_EQ(marks(a), (std::vector<float>{0, 2, 3}));
    a->removeQuadAtIndex(7);  // beyond the quads in use: nothing
    EXPECT_EQ(marks(a), (std::vector<float>{0, 2, 3}));

    a->updateQuad(mark(5), 3);  // past the end: counted in
    EXPECT_EQ(marks(a), (std::vector<float>{0, 2, 3, 5}));
    a->updateQuad(mark(9), 4);  // beyond the capacity: nothing
    EXPECT_EQ(a->getTotalQuads(), 4u);

    // removeAllQuads resets only the count; the quad data stays, as the next increase shows.
    a->removeAllQuads();
    a->increaseTotalQuadsWith(2);  // the old quads come back into use
    EXPECT_EQ(marks(a), (std::vector<float>{0, 2}));
    // Growth past the capacity is clamped, so the total stops at 4.
    a->increaseTotalQuadsWith(100);
    EXPECT_EQ(a->getTotalQuads(), 4u);
}

TEST_F(TextureAtlasTest, ResizingKeepsWhatFitsAndRefusesTooMuch) {
    TextureAtlas* a = atlas(3);
    for (uint32_t i = 0; i < 3; ++i) a->updateQuad(mark(float(i)), i);

    ASSERT_TRUE(a->resizeCapacity(6));
    EXPECT_EQ(a->getCapacity(), 6u);
    EXPECT_EQ(marks(a), (std::vector<float>{0, 1, 2}));
    a->increaseTotalQuadsWith(3);
    EXPECT_EQ(marks(a), (std::vector<float>{0, 1, 2, 0, 0, 0})) << "new space is zeroed";

    // Shrinking below the number in use drops the quads that no longer fit, here the one marked 2.
    ASSERT_TRUE(a->resizeCapacity(2));
    EXPECT_EQ(marks(a), (std::vector<float>{0, 1}));

    // Four vertices per quad must stay within 16-bit indices.
    EXPECT_FALSE(a->resizeCapacity(TextureAtlas::MaxCapacity + 1));
    EXPECT_EQ(a->getCapacity(), 2u);
    EXPECT_EQ(marks(a), (std::vector<float>{0, 1}));
    // Creation with a capacity above the limit yields no atlas.
    EXPECT_EQ(TextureAtlas::createWithTexture(nullptr, TextureAtlas::MaxCapacity + 1), nullptr);
}

TEST_F(TextureAtlasTest, DrawsARangeOfQuadsWithOneCallAfterUploadingWhatChanged) {
    TextureAtlas* a = atlas(2);
    // Three quads against a capacity of 2, so the third insert first grows the atlas to 4.
    const Color4B colors[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (uint32_t i = 0; i < 3; ++i) {
        if (a->getTotalQuads() == a->getCapacity()) {
            ASSERT_TRUE(a->resizeCapacity(a->getCapacity() + 2));
        }
        a->insertQuad(square(10 + 30 * float(i), 10, 20, colors[i]), i);
    }
    GLProgram* program = ShaderCache::shared()->programForKey(ShaderCache::PositionTextureColor);
    auto drawRange = [&](uint32_t n, uint32_t start) {
        GLTestContext::clear();
        gl::resetDrawCalls();
        program->use();
        program->setUniformsForBuiltins();
        a->drawNumberOfQuads(n, start);
        return GLTestContext::read();
    };
    auto colorAt = [](const FrameCapture& f, float x, float y) {
        // Design coordinates are scaled by 2 to pixels and y is flipped against the frame's rows;
        // for example (20,20) samples pixel (40, PixelHeight − 41).
        const uint8_t* p = f.pixelAt(int(x * 2), GLTestContext::PixelHeight - 1 - int(y * 2));
        return Color4B{p[0], p[1], p[2], 255};
    };

    // Quads cover x 10–30, 40–60 and 70–90; two quads from index 1 draw quads 1 and 2 in a single
    // call.
    FrameCapture frame = drawRange(2, 1);
    EXPECT_EQ(gl::drawCalls(), 1u);
    EXPECT_EQ(colorAt(frame, 20, 20), (Color4B{0, 0, 0, 255})) << "quad 0 is not in the range";
    EXPECT_EQ(colorAt(frame, 50, 20), colors[1]);
    EXPECT_EQ(colorAt(frame, 80, 20), colors[2]);

    // A change reaches the screen with the next draw, uploaded once.
    const uint32_t uploads = a->uploadCount();
    // Moves quad 2 up to y 50–70 and recolours it through the raw array; the next draw must upload
    // this before drawing.
    a->getQuads()[2] = square(80, 50, 20, colors[0]);
    frame = drawRange(3, 0);
    EXPECT_EQ(a->uploadCount(), uploads + 1);
    EXPECT_EQ(colorAt(frame, 20, 20), colors[0]);
    EXPECT_EQ(colorAt(frame, 80, 20), (Color4B{0, 0, 0, 255}));
    EXPECT_EQ(colorAt(frame, 90, 60), colors[0]);
    drawRange(3, 0);
    EXPECT_EQ(a->uploadCount(), uploads + 1) << "nothing changed since";

    // Drawing zero quads issues no draw call at all.
    drawRange(0, 0);
    EXPECT_EQ(gl::drawCalls(), 0u);
}
