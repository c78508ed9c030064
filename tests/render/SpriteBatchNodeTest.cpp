/*
 * Checks that SpriteBatchNode keeps its texture atlas in step with the sprite tree it holds. A
 * fixture builds a 16×16 white texture and a batch on it, and makes 1×1 sprites whose position
 * marks their quad. The helpers check that each descendant's atlas index equals its place in the
 * batch's descendants list, and that each quad matches its sprite. The tests cover atlas growth, z
 * ordering through nested sprites, removal, dirty tracking with partial uploads, single draw
 * calls, refused children, hidden sprites, sprites that outlive their batch, and subclasses that
 * manage quads themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Array.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "tests/support/SpriteSheets.h"

using namespace vm;

namespace {

struct SpriteBatchNodeTest : test::SheetFolderTest {
    void SetUp() override {
        test::SheetFolderTest::SetUp();
        // A fatal failure in the base fixture's setup ends setup here, before any texture or batch
        // is made.
        if (HasFatalFailure()) return;
        texture = test::solidTexture(16, 16, Color4B{255, 255, 255, 255}, true);
        batch = SpriteBatchNode::createWithTexture(texture);
    }

    // A 1 × 1 sprite whose position marks it: its quad's bottom-left corner
    // lands on (x, y) in batch space.
    Sprite* sprite(float x, float y = 0) {
        Sprite* s = Sprite::createWithTexture(texture, Rect(0, 0, 1, 1));
        // With the anchor at the origin, the quad's bottom-left corner equals the position, which
        // the tests use as a marker.
        s->setAnchorPoint(Point(0, 0));
        s->setPosition(x, y);
        return s;
    }

    // Sprites in descendants order, checked against their atlas indices.
    std::vector<Sprite*> atlasOrder() {
        std::vector<Sprite*> order;
        Array* d = batch->getDescendants();
        for (uint32_t i = 0; i < d->count(); ++i) {
            auto* s = static_cast<Sprite*>(d->at(i));
            // Atlas indices must be dense and follow the descendants list, so the i-th descendant
            // owns quad i.
            EXPECT_EQ(s->getAtlasIndex(), int32_t(i)) << "descendant " << i;
            order.push_back(s);
        }
        return order;
    }

    // Each quad of the atlas must be the quad of the sprite at that index.
    void expectQuadsMatchSprites() {
        const Quad* quads = batch->getTextureAtlas()->quads();
        // There must be exactly one quad per descendant; only the bottom-left corner is compared,
        // since it carries the position each test gives its sprites.
        ASSERT_EQ(batch->getTextureAtlas()->getTotalQuads(), batch->getDescendants()->count());
        for (Sprite* s : atlasOrder()) {
            const Quad& q = quads[s->getAtlasIndex()];
            EXPECT_EQ(q.bl.x, s->getQuad().bl.x) << "quad " << s->getAtlasIndex();
            EXPECT_EQ(q.bl.y, s->getQuad().bl.y) << "quad " << s->getAtlasIndex();
        }
    }

    Texture2D* texture = nullptr;
    SpriteBatchNode* batch = nullptr;
};

}  // namespace

TEST_F(SpriteBatchNodeTest, AFullAtlasGrowsByAThirdAndKeepsItsQuads) {
    TextureAtlas* atlas = batch->getTextureAtlas();
    // A new batch starts with room for 29 quads; 29 sprites fill it exactly, so the visit must not
    // grow it.
    EXPECT_EQ(atlas->getCapacity(), 29u);
    for (int i = 0; i < 29; ++i) batch->addChild(sprite(float(i)));
    batch->visit();
    EXPECT_EQ(atlas->getCapacity(), 29u);

    // The 30th sprite overflows the atlas. The expected capacities fit (capacity + 1) × 4 / 3,
    // truncated: 30 × 4 / 3 = 40, and the 41st sprite gives 41 × 4 / 3 = 54.
    batch->addChild(sprite(29));
    EXPECT_EQ(atlas->getCapacity(), 40u);
    for (int i = 30; i < 41; ++i) batch->addChild(sprite(float(i)));
    EXPECT_EQ(atlas->getCapacity(), 54u);
    batch->visit();
    ASSERT_EQ(atlas->getTotalQuads(), 41u);
    // Growth must carry the existing quads across, so quad i still holds the sprite placed at x =
    // i.
    for (uint32_t i = 0; i < 41; ++i) EXPECT_EQ(atlas->quads()[i].bl.x, float(i)) << "quad " << i;
}

TEST_F(SpriteBatchNodeTest, QuadsFollowTheDrawingOrderOfTheSpriteTree) {
    // a (z 0) with children b (z -1) and c (z 1); d (z -1) beside a.
    Sprite *a = sprite(1), *b = sprite(2), *c = sprite(3), *d = sprite(4);
    // Children are drawn in z order, with negative z before their parent, so the atlas order is d,
    // then a's subtree as b, a, c.
    a->addChild(b, -1);
    a->addChild(c, 1);
    batch->addChild(a, 0);
    batch->addChild(d, -1);
    batch->visit();
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{d, b, a, c}));
    expectQuadsMatchSprites();

    // Re-ordering through the children's own z, inside a sprite and in the batch.
    c->setZOrder(-2);
    // Setting c to -2 moves it before b inside a; setting a to -5 then puts a's whole subtree
    // before d.
    batch->visit();
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{d, c, b, a}));
    a->setZOrder(-5);
    batch->visit();
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{c, b, a, d}));
    expectQuadsMatchSprites();

    // Equal z: the sprite re-ordered last goes after the others.
    d->setZOrder(-5);
    // Setting d to -5 ties it with a; since d was re-ordered after a, it stays last.
    batch->visit();
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{c, b, a, d}));
    // Moving a away and back makes it the last of the -5 pair to be re-ordered, so its subtree now
    // follows d.
    a->setZOrder(0);
    a->setZOrder(-5);
    batch->visit();
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{d, c, b, a}));
    expectQuadsMatchSprites();
}

TEST_F(SpriteBatchNodeTest, RemovingSpritesClosesTheGap) {
    Sprite *a = sprite(1), *b = sprite(2), *c = sprite(3), *child = sprite(4);
    b->addChild(child);
    for (Sprite* s : {a, b, c}) batch->addChild(s);
    batch->visit();

    // Removing a shifts every later quad down one place, leaving no hole in the atlas, and clears
    // a's batch node.
    batch->removeChild(a, true);
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{b, child, c}));
    expectQuadsMatchSprites();
    EXPECT_EQ(a->getBatchNode(), nullptr);

    // A sprite's children leave with it; one removed from its parent alone too.
    b->removeChild(child, true);
    // Removing child from b takes its quad out too and resets its atlas index to -1.
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{b, c}));
    EXPECT_EQ(child->getAtlasIndex(), -1);
    b->addChild(sprite(5));
    // b takes its newly added child out with it, leaving only c.
    batch->removeChild(b, true);
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{c}));
    expectQuadsMatchSprites();

    batch->removeChild(sprite(9), true);  // not a child: nothing happens
    EXPECT_EQ(atlasOrder(), (std::vector<Sprite*>{c}));
    // Removing all children empties the atlas and detaches each sprite from the batch.
    batch->removeAllChildren();
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(c->getBatchNode(), nullptr);
}

TEST_F(SpriteBatchNodeTest, MovingOneSpriteRecomputesAndUploadsOnlyItsQuads) {
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 10; ++i) {
        sprites.push_back(sprite(float(i)));
        batch->addChild(sprites.back());
    }
    Sprite* child = sprite(0, 5);
    sprites[7]->addChild(child);
    batch->visit();
    TextureAtlas* atlas = batch->getTextureAtlas();
    // Upload counts are compared against this baseline, which is taken after the first visit has
    // uploaded everything.
    const uint32_t uploads = atlas->uploadCount();

    batch->visit();
    EXPECT_EQ(atlas->uploadCount(), uploads) << "nothing changed, nothing uploaded";

    sprites[7]->setPosition(50, 60);
    // Moving a sprite marks only that sprite dirty, not its siblings.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(sprites[i]->isDirty(), i == 7) << "sprite " << i;
    EXPECT_TRUE(child->isDirty()) << "a moved sprite takes its children along";

    // The next visit must make one upload that covers just the two dirty quads.
    const size_t bytes = atlas->uploadedBytes();
    batch->visit();
    EXPECT_EQ(atlas->uploadCount(), uploads + 1);
    EXPECT_EQ(atlas->uploadedBytes() - bytes, 2 * sizeof(Quad)) << "the sprite's quad and its child's";
    // The child sits at (0, 5) inside its parent, which is now at (50, 60), so its quad's corner
    // lands on (50, 65).
    EXPECT_EQ(atlas->quads()[child->getAtlasIndex()].bl.x, 50.0f);
    EXPECT_EQ(atlas->quads()[child->getAtlasIndex()].bl.y, 65.0f);
}

TEST_F(SpriteBatchNodeTest, DrawsEverySpriteWithOneCallAndAnEmptyBatchWithNone) {
    batch->visit();
    // An empty batch issues no draw call.
    EXPECT_EQ(gl::drawCalls(), 0u) << "empty batch";

    std::vector<Sprite*> sprites;
    for (int i = 0; i < 1000; ++i) {
        // The 1000 sprites lie on a grid 150 wide, with x = i % 150 and y = i / 150, which gives 7
        // rows.
        sprites.push_back(sprite(float(i % 150), float(i / 150)));
        batch->addChild(sprites.back());
    }
    for (int frame = 0; frame < 3; ++frame) {
        // Every sprite moves in every frame, yet all the quads still go out in a single draw call.
        for (Sprite* s : sprites) s->setPosition(s->getPosition() + Point(0.5f, 0.25f));
        gl::resetDrawCalls();
        batch->visit();
        EXPECT_EQ(gl::drawCalls(), 1u) << "frame " << frame;
    }
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1000u);
}

TEST_F(SpriteBatchNodeTest, RefusesChildrenItCannotDraw) {
    Texture2D* other = test::solidTexture(16, 16, Color4B{}, true);
    // A plain node and a sprite on another texture are both refused at the top level of the batch.
    batch->addChild(Node::create());
    batch->addChild(Sprite::createWithTexture(other));
    EXPECT_EQ(batch->getChildrenCount(), 0u);

    Sprite* inside = sprite(1);
    batch->addChild(inside);
    // The same refusal holds for children of a sprite that is already inside the batch.
    inside->addChild(Node::create());
    inside->addChild(Sprite::createWithTexture(other));
    EXPECT_EQ(inside->getChildrenCount(), 0u);
    Sprite* untextured = Sprite::create();
    inside->addChild(untextured);
    EXPECT_EQ(untextured->getBatchNode(), batch) << "a sprite without a texture draws from the batch's";
    // Only inside and untextured have quads.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);
}

TEST_F(SpriteBatchNodeTest, HiddenSpritesAndTheirChildrenCollapseTheirQuads) {
    Sprite *parent = sprite(3, 4), *child = sprite(1, 1);
    parent->addChild(child);
    batch->addChild(parent);
    batch->visit();
    const Quad* quads = batch->getTextureAtlas()->quads();
    // The child is 1×1 at (1, 1) inside a parent at (3, 4), so its top-right x is 3 + 1 + 1 = 5.
    EXPECT_EQ(quads[child->getAtlasIndex()].tr.x, 5.0f);

    parent->setVisible(false);
    batch->visit();
    // Hiding the parent zeroes the corners of its own quad and of its child's quad.
    for (Sprite* s : {parent, child}) {
        const Quad& q = quads[s->getAtlasIndex()];
        EXPECT_TRUE(q.tr.x == 0 && q.tr.y == 0 && q.bl.x == 0 && q.bl.y == 0) << "atlas index " << s->getAtlasIndex();
    }
    parent->setVisible(true);
    batch->visit();
    // Showing the parent again restores the earlier corner.
    EXPECT_EQ(quads[child->getAtlasIndex()].tr.x, 5.0f);
}

TEST_F(SpriteBatchNodeTest, SpritesThatOutliveTheirBatchDrawAlone) {
    Sprite* s = sprite(2);
    // The test's own reference keeps the sprite alive after its batch is released.
    s->retain();
    {
        SpriteBatchNode* doomed = SpriteBatchNode::createWithTexture(texture);
        doomed->addChild(s);
        doomed->visit();
    }
    drain();  // the batch goes; its child stays alive through our reference
    // The sprite must let go of both the released batch and its atlas.
    EXPECT_EQ(s->getBatchNode(), nullptr);
    EXPECT_EQ(s->getTextureAtlas(), nullptr);
    s->setOpacity(100);  // would write into the dead atlas if it still pointed there
    // With the batch gone, bl.x is 0 rather than the batch-space value of 2.
    EXPECT_EQ(s->getQuad().bl.x, 0.0f) << "the quad is back in the sprite's own space";
    s->release();
}

TEST_F(SpriteBatchNodeTest, QuadManagingSubclassesPlaceSpritesOnExistingQuads) {
    // Five quads written by one reused sprite, as a tile layer does.
    Sprite* writer = sprite(0);
    // The writer is never added as a child, so the test holds its own reference while reusing it
    // for each quad.
    writer->retain();
    for (uint32_t i = 0; i < 5; ++i) {
        writer->setPosition(float(i * 10), 0);
        // Each call copies the writer's current quad into atlas slot i, so slot i holds x = i ×
        // 10.
        batch->insertQuadFromSprite(writer, i);
    }
    TextureAtlas* atlas = batch->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(atlas->quads()[i].bl.x, float(i * 10));

    // Sprites for quads 3, 1 and 4, added out of order.
    Sprite *on3 = sprite(30), *on1 = sprite(10), *on4 = sprite(40);
    for (auto [s, index] : {std::pair{on3, 3u}, std::pair{on1, 1u}, std::pair{on4, 4u}}) {
        s->setBatchNode(batch);
        // Attaches the sprite to the existing quad at the given atlas index, with a z equal to
        // that index; the descendants list ends up sorted by atlas index, whatever the order of
        // adding.
        batch->addSpriteWithoutQuad(s, index, int32_t(index));
    }
    EXPECT_EQ(atlas->getTotalQuads(), 5u) << "no quad added";
    Array* d = batch->getDescendants();
    ASSERT_EQ(d->count(), 3u);
    EXPECT_EQ(d->at(0), on1);
    EXPECT_EQ(d->at(1), on3);
    EXPECT_EQ(d->at(2), on4);

    // Removing the sprite of quad 1 moves the later sprites down with their quads.
    batch->removeChild(on1, true);
    // Removing on1 deletes quad 1, so quads 2 to 4 move to slots 1 to 3, and on3 and on4 follow
    // with indices 2 and 3.
    EXPECT_EQ(atlas->getTotalQuads(), 4u);
    EXPECT_EQ(on3->getAtlasIndex(), 2);
    EXPECT_EQ(on4->getAtlasIndex(), 3);
    on4->setPosition(41, 0);
    batch->visit();
    // Moving on4 updates its new slot 3, while slot 2 still holds on3's quad at x = 30.
    EXPECT_EQ(atlas->quads()[3].bl.x, 41.0f);
    EXPECT_EQ(atlas->quads()[2].bl.x, 30.0f);
    writer->release();
}
