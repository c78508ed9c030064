/*
 * Pixel tests for LayerColor. Each test builds a node tree of coloured layers, visits the root
 * into the offscreen frame and reads colours back at point coordinates, two pixels per point. near
 * compares with a per-channel tolerance to allow for rounding in blending. The tests cover draw
 * order by z and nesting, scale and rotation about a layer's centre, visibility, alpha blending, a
 * layer sized to the design resolution, and how often the GL state cache sets program, blend and
 * attributes for layers that share them.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Node.h"
#include "tests/support/GLTestContext.h"

using namespace vm;
using test::GLTestContext;

namespace {

struct LayerPixels : test::GLTest {
    void TearDown() override {
        test::keepFrameOfFailure(frame);
        test::GLTest::TearDown();
    }

    // The colour at the centre of the design-resolution point (x, y),
    // y up from the bottom.
    Color3B at(float x, float y) const {
        int px = static_cast<int>(x * 2);
        // Rows are flipped: the frame's row 0 is the top while points grow upward.
        int row = GLTestContext::PixelHeight - 1 - static_cast<int>(y * 2);
        const uint8_t* p = frame.pixelAt(px, row);
        return Color3B{p[0], p[1], p[2]};
    }

    void draw(Node* root) {
        GLTestContext::clear();
        root->visit();
        frame = GLTestContext::read();
    }

    static LayerColor* layer(Color4B c, float w, float h, float x, float y) {
        LayerColor* l = LayerColor::create(c, w, h);
        // A layer made with a size is placed by its bottom-left corner, so a at (10, 10), 40 wide,
        // covers 10 to 50.
        l->setPosition(x, y);
        return l;
    }

    FrameCapture frame;
};

const Color3B Dark{33, 32, 16};
const Color3B Red{255, 0, 0};
const Color3B Green{0, 255, 0};
const Color3B Blue{0, 0, 255};
const Color3B White{255, 255, 255};
const Color3B Yellow{255, 247, 123};

::testing::AssertionResult near(Color3B got, Color3B want, int tolerance = 0) {
    // A channel is off when it differs by more than the tolerance either way; the default 0
    // demands an exact match.
    auto off = [&](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                             << "), want (" << int(want.r) << ", " << int(want.g) << ", "
                                             << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(LayerPixels, NestedLayersLandWhereTheirTransformsPutThem) {
    Node* root = Node::create();
    // The background at z -10 is drawn before everything and shows wherever nothing covers it.
    root->addChild(layer(Color4B{33, 32, 16, 255}, 160, 144, 0, 0), -10);

    // a at 10..50; b, added later with a lower z, is drawn first and covered.
    LayerColor* a = layer(Color4B{255, 0, 0, 255}, 40, 40, 10, 10);
    root->addChild(a, 0);
    // b spans 30 to 70; among siblings, z orders drawing, not the order of addChild.
    root->addChild(layer(Color4B{0, 255, 0, 255}, 40, 40, 30, 30), -1);
    // Children of a: blue above it, white (negative z) below it.
    a->addChild(layer(Color4B{0, 0, 255, 255}, 10, 10, 5, 5), 0);
    // The white child at a-local (-10, -10) covers points 0 to 20 and is drawn before a, so a
    // hides its upper-right part.
    a->addChild(layer(Color4B{255, 255, 255, 255}, 20, 20, -10, -10), -1);

    // Scaled by 2 and turned 90° about its centre, which sits at
    // position + half the size = (110, 65): 40×20 becomes 20 wide, 40 tall.
    LayerColor* turned = layer(Color4B{255, 247, 123, 255}, 20, 10, 100, 60);
    turned->setScale(2);
    // The 90° turn swaps the scaled 40 by 20, giving x 100 to 120 and y 45 to 85, which the probes
    // below bracket.
    turned->setRotation(90);
    root->addChild(turned, 3);

    LayerColor* hidden = layer(Color4B{255, 0, 255, 255}, 20, 20, 60, 100);
    hidden->setVisible(false);
    // A hidden layer is skipped entirely, so nothing shows at its place and it adds no draw call.
    root->addChild(hidden, 5);

    draw(root);

    struct Probe {
        const char* what;
        float x, y;
        Color3B want;
    } probes[] = {
        {"background", 2.5f, 140.5f, Dark},
        {"a alone", 40.5f, 15.5f, Red},
        {"a over b where they overlap", 45.5f, 45.5f, Red},
        {"b outside a", 55.5f, 55.5f, Green},
        {"a's child above a", 20.5f, 20.5f, Blue},
        {"a's negative-z child under a", 12.5f, 12.5f, Red},
        {"a's negative-z child outside a", 5.5f, 5.5f, White},
        {"turned: low end", 110.5f, 46.5f, Yellow},
        {"turned: high end", 110.5f, 84.5f, Yellow},
        {"turned: left edge", 100.5f, 65.5f, Yellow},
        {"beyond turned: above", 110.5f, 86.5f, Dark},
        {"beyond turned: left", 98.5f, 65.5f, Dark},
        {"beyond turned: right", 121.5f, 65.5f, Dark},
        {"invisible layer", 70.5f, 110.5f, Dark},
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(at(p.x, p.y), p.want)) << p.what;
    // Background, a, b, a's two children and the turned layer make six.
    EXPECT_EQ(gl::drawCalls(), 6u);  // every visible layer once
}

TEST_F(LayerPixels, HalfTransparentLayerBlendsWithWhatIsBelow) {
    Node* root = Node::create();
    root->addChild(layer(Color4B{255, 255, 255, 255}, 160, 144, 0, 0));
    root->addChild(layer(Color4B{0, 0, 0, 128}, 80, 144, 0, 0));  // left half
    LayerColor* faded = layer(Color4B{255, 0, 0, 255}, 20, 20, 100, 100);
    faded->setOpacity(64);  // opacity set later must reach the corners too
    root->addChild(faded);
    draw(root);

    // 255 · (1 - 128/255) = 127
    EXPECT_TRUE(near(at(40.5f, 70.5f), Color3B{127, 127, 127}, 1));
    EXPECT_TRUE(near(at(120.5f, 70.5f), White));
    // red over white at 64/255: (255, 255·191/255, same)
    EXPECT_TRUE(near(at(110.5f, 110.5f), Color3B{255, 191, 191}, 1));
}

TEST_F(LayerPixels, WindowSizedLayerCoversEveryPixelWhateverItsAnchor) {
    // The design resolution becomes the context's point size, so a layer made with a colour only
    // takes that size, 160 by 144.
    Director::shared()->designResolutionChanged(Size(GLTestContext::PointWidth, GLTestContext::PointHeight));
    // The 2D projection is set up again after the design resolution changes and before drawing.
    GLTestContext::setUp2DProjection();
    LayerColor* full = LayerColor::create(Color4B{181, 174, 74, 255});
    EXPECT_EQ(full->getContentSize(), Size(160, 144));
    EXPECT_EQ(full->getAnchorPoint(), Point(0.5f, 0.5f));
    Node* root = Node::create();
    root->addChild(full);
    draw(root);
    const Color3B want{181, 174, 74};
    // Probing all four corners shows the centred anchor leaves no edge uncovered.
    for (Point corner : {Point(0, 0), Point(159.5f, 0), Point(0, 143.5f), Point(159.5f, 143.5f)})
        EXPECT_TRUE(near(at(corner.x, corner.y), want)) << corner.x << ", " << corner.y;
}

TEST_F(LayerPixels, LayersSharingProgramAndBlendSetStateOncePerFrame) {
    Node* root = Node::create();
    // Ten alike layers, 10 points apart, each needing the same program and blend.
    for (int i = 0; i < 10; ++i) root->addChild(layer(Color4B{255, 0, 0, 200}, 8, 8, float(i) * 10, 0));
    GLTestContext::clear();
    // Invalidating first makes the first layer's state calls real; resetting the counters after
    // the projection setup keeps the projection's own calls out of the counts.
    gl::invalidateStateCache();
    GLTestContext::setUp2DProjection();
    gl::resetStateCacheCounters();
    root->visit();
    const gl::StateCacheCounters& c = gl::stateCacheCounters();
    // One program switch and one blend setting for all ten layers means each repeat was skipped by
    // the cache.
    EXPECT_EQ(c.useProgram, 1u);
    EXPECT_EQ(c.blendFunc, 1u);
    EXPECT_EQ(c.attribToggle, 2u);  // position and colour, once
    // Each layer still draws once.
    EXPECT_EQ(gl::drawCalls(), 10u);
}
