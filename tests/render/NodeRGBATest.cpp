/*
 * Tests how NodeRGBA opacity and color cascade down a node tree. Each node keeps its real values
 * and, separately, the values it displays. A child's displayed channel is its own value times the
 * cascading parent's displayed value, divided by 255 and truncated. A cascading parent pushes its
 * displayed values to its RGBA children when it changes. A cascading child that sets its own value
 * reads its parent's displayed value, and a parent that does not cascade counts as opaque white. A
 * plain Node in between breaks the chain.
 */
#include <gtest/gtest.h>

#include "engine/render/LayerRGBA.h"
#include "engine/render/NodeRGBA.h"
#include "tests/support/PoolTest.h"

using namespace vm;

namespace {

using CascadeTest = test::PoolTest;

}  // namespace

TEST_F(CascadeTest, WithCascadingOffDisplayedValuesEqualRealOnes) {
    NodeRGBA* parent = NodeRGBA::create();
    NodeRGBA* child = NodeRGBA::create();
    parent->addChild(child);
    // New nodes start opaque white.
    EXPECT_EQ(child->getColor(), (Color3B{255, 255, 255}));
    EXPECT_EQ(child->getOpacity(), 255);
    parent->setOpacity(100);
    parent->setColor(Color3B{10, 20, 30});
    // Cascading is off by default, so the parent's changes leave the child's displayed values at
    // their own real values.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 255, 255}));
    EXPECT_EQ(parent->getDisplayedColor(), (Color3B{10, 20, 30}));
    // Opacity is not premultiplied into RGB unless that is switched on.
    EXPECT_FALSE(parent->isOpacityModifyRGB());
}

TEST_F(CascadeTest, CascadingParentScalesItsChildrenTruncatingEachChannel) {
    NodeRGBA* parent = NodeRGBA::create();
    NodeRGBA* child = NodeRGBA::create();
    NodeRGBA* grandchild = NodeRGBA::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    child->setOpacity(200);
    child->setColor(Color3B{200, 100, 255});

    parent->setOpacity(128);
    parent->setColor(Color3B{128, 255, 1});
    // 200·128/255 = 100.39 → 100; 100·255/255 = 100; 255·1/255 = 1
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{100, 100, 1}));
    // Cascading changes only the displayed value. The child's own opacity stays 200.
    EXPECT_EQ(child->getOpacity(), 200);
    // The child does not cascade, so the grandchild keeps its own values.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);

    child->setCascadeOpacityEnabled(true);
    parent->setOpacity(51);  // child 200·51/255 = 40, grandchild 255·40/255 = 40
    EXPECT_EQ(child->getDisplayedOpacity(), 40);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 40);
}

TEST_F(CascadeTest, ChildSettingItsOwnValueStartsFromACascadingParentsDisplayedValue) {
    LayerRGBA* parent = LayerRGBA::create();
    NodeRGBA* child = NodeRGBA::create();
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    // 102 is 40% of 255, which makes the cascaded result a round number below.
    parent->setOpacity(102);
    child->setOpacity(250);
    EXPECT_EQ(child->getDisplayedOpacity(), 250);  // the child itself does not cascade

    child->setCascadeOpacityEnabled(true);
    child->setOpacity(250);  // 250·102/255 = 100
    EXPECT_EQ(child->getDisplayedOpacity(), 100);

    // A parent that does not cascade counts as opaque white.
    parent->setCascadeOpacityEnabled(false);
    child->setOpacity(250);
    EXPECT_EQ(child->getDisplayedOpacity(), 250);
}

TEST_F(CascadeTest, PlainNodesAreSkippedAndDoNotPassTheCascadeOn) {
    NodeRGBA* parent = NodeRGBA::create();
    Node* plain = Node::create();
    NodeRGBA* below = NodeRGBA::create();
    NodeRGBA* direct = NodeRGBA::create();
    parent->addChild(plain);
    plain->addChild(below);
    parent->addChild(direct);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(0);
    // direct is an RGBA child of the cascading parent: 255·0/255 = 0. below sits under a plain
    // Node, so nothing reaches it and it keeps 255.
    EXPECT_EQ(direct->getDisplayedOpacity(), 0);
    EXPECT_EQ(below->getDisplayedOpacity(), 255);
}
