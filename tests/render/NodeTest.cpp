/*
 * Tests the core of Node. This covers local, inverse and world transforms built from position,
 * anchor, scale, rotation and skew, and the draw order and model-view matrices produced by visit.
 * It also covers child ownership, tags, arrival numbers, and the enter, exit and cleanup
 * callbacks. Probe logs each draw and lifecycle call into a log owned by the fixture and records
 * the model-view matrix it was drawn with. drawOrder clears the log, visits a tree and returns
 * what was drawn. The fixture resets the gl matrix stacks around each test and releases every
 * probe it created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Array.h"
#include "engine/render/Layer.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Node.h"
#include "engine/render/Scene.h"
#include "tests/support/PoolTest.h"

using namespace vm;

namespace {

// A node that writes what happens to it into a shared log and exposes the
// cache flags.
struct Probe : Node {
    // log points at the fixture's vector and is not owned by the probe.
    Probe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}

    // Records the name and a copy of the model-view top at draw time, so tests can check the
    // matrix visit had built for this node.
    void draw() override {
        log->push_back(name);
        Mat4 mv;
        gl::getMatrix(gl::ModelView, &mv);
        drawnWith = mv;
    }
    // Each override logs before calling the base, so a node's entry comes before the entries its
    // base call causes in its children.
    void onEnter() override {
        log->push_back(name + ":enter");
        Node::onEnter();
    }
    void onEnterComplete() override {
        log->push_back(name + ":complete");
        Node::onEnterComplete();
    }
    void onExitBegin() override {
        log->push_back(name + ":exitBegin");
        Node::onExitBegin();
    }
    void onExit() override {
        log->push_back(name + ":exit");
        Node::onExit();
    }
    void cleanup() override {
        log->push_back(name + ":cleanup");
        Node::cleanup();
    }
    // These expose the protected cache flags so tests can see when a setter invalidates them.
    bool transformDirty() const { return transformDirty_; }
    bool inverseDirty() const { return inverseDirty_; }

    std::vector<std::string>* log;
    std::string name;
    Mat4 drawnWith = Mat4::identity();
};

struct NodeTest : test::PoolTest {
    void SetUp() override {
        test::PoolTest::SetUp();
        gl::freeAll();
    }
    void TearDown() override {
        for (Probe* p : probes) p->release();
        gl::freeAll();
        test::PoolTest::TearDown();
    }
    // Probes are made with new and kept in probes so TearDown can release the reference. Adding
    // one to a tree takes a separate reference.
    Probe* probe(const std::string& name) {
        probes.push_back(new Probe(&log, name));
        return probes.back();
    }
    std::vector<std::string> drawOrder(Node* root) {
        log.clear();
        root->visit();
        return log;
    }

    std::vector<std::string> log;
    std::vector<Probe*> probes;
};

// Translation gets a looser tolerance than the linear part, because it builds up larger values.
void expectTransform(const AffineTransform& t, const AffineTransform& want) {
    EXPECT_NEAR(t.a, want.a, 1e-5f);
    EXPECT_NEAR(t.b, want.b, 1e-5f);
    EXPECT_NEAR(t.c, want.c, 1e-5f);
    EXPECT_NEAR(t.d, want.d, 1e-5f);
    EXPECT_NEAR(t.tx, want.tx, 1e-4f);
    EXPECT_NEAR(t.ty, want.ty, 1e-4f);
}

void expectPoint(Point p, Point want) {
    EXPECT_NEAR(p.x, want.x, 1e-4f);
    EXPECT_NEAR(p.y, want.y, 1e-4f);
}

using Strings = std::vector<std::string>;

}  // namespace

// ---- transforms

TEST_F(NodeTest, LocalTransformFollowsPositionAnchorScaleRotationAndSkew) {
    // want lists a, b, c, d, tx, ty. Anchor cases: with anchor (5, 10) in points and scale 2, the
    // pivot is pulled back by (10, 20), so tx = 100 - 10 = 90 and ty = 50 - 20 = 30. A 90 degree
    // clockwise turn maps the pivot (5, 10) to (10, -5), giving 100 - 10 and 50 + 5. Skew x 45
    // sets c = tan 45 = 1, so the pivot (1, 1) maps to (2, 1).
    struct Case {
        const char* what;
        Point position;
        Size size;
        Point anchor;
        float scaleX, scaleY, rotation, skewX, skewY;
        bool ignoresAnchor;
        AffineTransform want;
    } cases[] = {
        {"identity", {0, 0}, {0, 0}, {0, 0}, 1, 1, 0, 0, 0, false, {1, 0, 0, 1, 0, 0}},
        {"position only", {7, -3}, {10, 10}, {0, 0}, 1, 1, 0, 0, 0, false, {1, 0, 0, 1, 7, -3}},
        {"rotation 90 is clockwise", {5, 6}, {0, 0}, {0, 0}, 1, 1, 90, 0, 0, false, {0, -1, 1, 0, 5, 6}},
        {"anchor pulls back by scaled anchor", {100, 50}, {10, 20}, {0.5f, 0.5f}, 2, 2, 0, 0, 0, false,
         {2, 0, 0, 2, 90, 30}},
        {"anchor under rotation", {100, 50}, {10, 20}, {0.5f, 0.5f}, 1, 1, 90, 0, 0, false,
         {0, -1, 1, 0, 100 - 10, 50 + 5}},
        {"position ignoring anchor", {0, 0}, {160, 144}, {0.5f, 0.5f}, 1, 1, 0, 0, 0, true, {1, 0, 0, 1, 0, 0}},
        {"skew x 45", {3, 4}, {0, 0}, {0, 0}, 1, 1, 0, 45, 0, false, {1, 0, 1, 1, 3, 4}},
        {"skew with anchor", {3, 4}, {2, 2}, {0.5f, 0.5f}, 1, 1, 0, 45, 0, false, {1, 0, 1, 1, 3 - 1 - 1, 4 - 1}},
        {"non-uniform scale", {0, 0}, {0, 0}, {0, 0}, 2, -1, 0, 0, 0, false, {2, 0, 0, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = Node::create();
        n->setContentSize(c.size);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        n->setRotation(c.rotation);
        n->setSkewX(c.skewX);
        n->setSkewY(c.skewY);
        // The ignoring-anchor case has a (80, 72) pivot that is not subtracted, so the transform
        // stays identity.
        n->setPositionIgnoresAnchor(c.ignoresAnchor);
        expectTransform(n->localTransform(), c.want);
        // Without skew the pivot lands exactly on the position.
        if (!c.ignoresAnchor && c.skewX == 0 && c.skewY == 0)
            expectPoint(n->localTransform().apply(n->getAnchorPointInPoints()), c.position);
    }
}

TEST_F(NodeTest, SettersMarkCachesDirtyOnlyWhenTheyMust) {
    Probe* n = probe("n");
    n->setContentSize(Size(10, 20));
    // Computing both transforms clears both dirty flags before the no-op setters are tried.
    n->localTransform();
    n->inverseLocalTransform();
    ASSERT_FALSE(n->transformDirty());

    // Setting a value equal to the current one, and changing visibility, vertex z or tag, must
    // leave the 2D transform caches clean.
    n->setAnchorPoint(Point(0, 0));  // unchanged
    n->setContentSize(Size(10, 20));  // unchanged
    n->setPositionIgnoresAnchor(false);  // unchanged
    n->setVisible(false);
    n->setVertexZ(3);
    n->setTag(9);
    EXPECT_FALSE(n->transformDirty());
    EXPECT_FALSE(n->inverseDirty());

    n->setAnchorPoint(Point(0.5f, 0.25f));
    EXPECT_TRUE(n->transformDirty());
    EXPECT_TRUE(n->inverseDirty());
    // Anchor in points is 0.5·10 by 0.25·20 = (5, 5). A new content size then gives 0.5·40 by
    // 0.25·40 = (20, 10).
    EXPECT_EQ(n->getAnchorPointInPoints(), Point(5, 5));
    n->setContentSize(Size(40, 40));
    EXPECT_EQ(n->getAnchorPointInPoints(), Point(20, 10));
}

TEST_F(NodeTest, CachedTransformIsRecomputedAfterEachSetter) {
    Node* n = Node::create();
    n->setPosition(1, 2);
    expectTransform(n->localTransform(), {1, 0, 0, 1, 1, 2});
    n->setScale(3);
    expectTransform(n->localTransform(), {3, 0, 0, 3, 1, 2});
    // The forward map is x' = 3x + 1, so the inverse is (x' - 1)/3, giving tx = -1/3 and ty =
    // -2/3.
    expectTransform(n->inverseLocalTransform(), {1.0f / 3, 0, 0, 1.0f / 3, -1.0f / 3, -2.0f / 3});
    // Changing only x must invalidate the cached inverse as well as the forward transform.
    n->setPositionX(10);
    expectTransform(n->inverseLocalTransform(), {1.0f / 3, 0, 0, 1.0f / 3, -10.0f / 3, -2.0f / 3});
}

TEST_F(NodeTest, WorldTransformAndConversionsComposeUpTheTree) {
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    root->setPosition(100, 0);
    parent->setPosition(10, 20);
    parent->setScale(2);
    child->setPosition(5, 5);
    child->setRotation(90);
    child->setContentSize(Size(4, 2));
    child->setAnchorPoint(Point(0.5f, 0.5f));

    // Child's local (1, 0) turns clockwise to (0, -1) about its pivot...
    Point world = child->convertToWorldSpace(Point(2 + 1, 1));
    // The pivot (5, 5) plus (0, -1) is (5, 4) in parent space. The parent's scale 2 and position
    // (10, 20) give (20, 28), and the root's x of 100 gives (120, 28).
    expectPoint(world, Point(100 + 10 + 2 * 5, 20 + 2 * (5 - 1)));
    expectPoint(child->convertToNodeSpace(world), Point(3, 1));
    // The AR variants measure from the anchor in points, (2, 1), so (1, 0) there is (3, 1) in
    // plain node space.
    expectPoint(child->convertToWorldSpaceAR(Point(1, 0)), world);
    expectPoint(child->convertToNodeSpaceAR(world), Point(1, 0));
    // The inverse undoes the forward transform for an arbitrary point.
    expectPoint(child->inverseWorldTransform().apply(child->worldTransform().apply(Point(-7, 13))), Point(-7, 13));
}

TEST_F(NodeTest, BoundingBoxIsTheContentRectangleInParentSpace) {
    Node* n = Node::create();
    n->setContentSize(Size(10, 4));
    n->setAnchorPoint(Point(0.5f, 0.5f));
    n->setPosition(50, 50);
    n->setRotation(90);
    // A 10 by 4 rectangle turned a quarter turn about its centre at (50, 50) becomes 4 by 10, with
    // its corner at (48, 45).
    Rect box = n->boundingBox();
    EXPECT_NEAR(box.origin.x, 48, 1e-4f);
    EXPECT_NEAR(box.origin.y, 45, 1e-4f);
    EXPECT_NEAR(box.size.width, 4, 1e-4f);
    EXPECT_NEAR(box.size.height, 10, 1e-4f);
}

TEST_F(NodeTest, LayerAtOriginCoversTheWindowDespiteItsCentredAnchor) {
    Layer* layer = Layer::create();
    layer->setContentSize(Size(160, 144));
    EXPECT_EQ(layer->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_TRUE(layer->positionIgnoresAnchor());
    // The anchor is centred, but positionIgnoresAnchor stops it from shifting the layer, so the
    // transform stays identity.
    expectTransform(layer->localTransform(), {1, 0, 0, 1, 0, 0});
    // Scaling still happens about the centre.
    layer->setScale(2);
    // The centre (80, 72) is a fixed point, so scaling happens about it.
    expectPoint(layer->localTransform().apply(Point(80, 72)), Point(80, 72));
    EXPECT_TRUE(Scene::create()->positionIgnoresAnchor());
}

// ---- drawing order

TEST_F(NodeTest, VisitDrawsNegativeZThenSelfThenTheRestInArrivalOrder) {
    Probe* root = probe("root");
    root->addChild(probe("a"), 0);
    root->addChild(probe("b"), -1);
    root->addChild(probe("c"), 0);
    root->addChild(probe("d"), 2);
    root->addChild(probe("e"), -5);
    // Negative z children are drawn first in z order (e at -5, then b at -1), then root, then z 0
    // children by arrival (a, c), then d at 2.
    EXPECT_EQ(drawOrder(root), (Strings{"e", "b", "root", "a", "c", "d"}));
}

TEST_F(NodeTest, ReorderedChildSortsAfterVisitedSiblingsOfTheSameZ) {
    Probe* root = probe("root");
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* c = probe("c");
    root->addChild(a, 1);
    root->addChild(b, 0);
    root->addChild(c, 0);
    EXPECT_EQ(drawOrder(root), (Strings{"root", "b", "c", "a"}));
    // b gets a fresh arrival number while c keeps 0 from its visit.
    b->setZOrder(0);
    EXPECT_EQ(drawOrder(root), (Strings{"root", "c", "b", "a"}));
    a->setZOrder(0);
    // a takes a fresh arrival number, larger than those of b and c, so it stays last among the z 0
    // children.
    EXPECT_EQ(drawOrder(root), (Strings{"root", "c", "b", "a"}));
    c->setZOrder(-1);
    EXPECT_EQ(drawOrder(root), (Strings{"c", "root", "b", "a"}));
    // A newcomer of equal z still comes after siblings already visited.
    root->addChild(probe("d"), 0);
    EXPECT_EQ(drawOrder(root), (Strings{"c", "root", "b", "a", "d"}));
}

TEST_F(NodeTest, InvisibleNodeSkipsItsSubtreeAndKeepsItsArrivalOrder) {
    Probe* root = probe("root");
    Probe* hidden = probe("hidden");
    root->addChild(hidden);
    hidden->addChild(probe("inner"));
    uint32_t arrival = hidden->getArrivalOrder();
    ASSERT_NE(arrival, 0u);
    hidden->setVisible(false);
    // The hidden node and its child are not drawn, and since visit skipped it, its arrival number
    // is left alone.
    EXPECT_EQ(drawOrder(root), (Strings{"root"}));
    EXPECT_EQ(hidden->getArrivalOrder(), arrival);
    hidden->setVisible(true);
    EXPECT_EQ(drawOrder(root), (Strings{"root", "hidden", "inner"}));
    // Being visited sets the arrival number back to 0.
    EXPECT_EQ(hidden->getArrivalOrder(), 0u);
}

TEST_F(NodeTest, VisitDrawsEachNodeWithItsAccumulatedTransformAndRestoresTheStack) {
    Probe* root = probe("root");
    Probe* child = probe("child");
    root->addChild(child);
    root->setPosition(10, 0);
    root->setScale(2);
    child->setPosition(3, 4);
    child->setVertexZ(7);
    gl::translate(1000, 0, 0);
    drawOrder(root);

    Vec3 origin = child->drawnWith.transformPoint({0, 0, 0});
    // Model-view base 1000, plus root position 10, plus root scale 2 times the child x of 3, gives
    // 1016. The y is 2·4 = 8.
    EXPECT_FLOAT_EQ(origin.x, 1000 + 10 + 2 * 3);
    EXPECT_FLOAT_EQ(origin.y, 2 * 4);
    EXPECT_FLOAT_EQ(origin.z, 7);  // vertex z is not scaled by the parent's 2D scale
    // visit pushes and pops around each node, so one entry remains and it still holds the
    // translation made before visiting.
    EXPECT_EQ(gl::matrixStack(gl::ModelView).count(), 1u);
    Mat4 top;
    gl::getMatrix(gl::ModelView, &top);
    EXPECT_EQ(top, Mat4::translation(1000, 0, 0));
}

// ---- children, tags and ownership

TEST_F(NodeTest, AddChildTakesAReferenceAndRemovalGivesItBack) {
    Node* parent = Node::create();
    Node* child = Node::create();
    // create hands back pooled objects, and draining after these retains leaves only the test's
    // references, so the counts below are exact.
    child->retain();  // keep both past the pool
    parent->retain();
    test::PoolTest::drain();
    ASSERT_EQ(child->retainCount(), 1);

    parent->addChild(child, 3, 42);
    // addChild takes a reference: 1 + 1 = 2.
    EXPECT_EQ(child->retainCount(), 2);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->getZOrder(), 3);
    EXPECT_EQ(child->getTag(), 42);
    parent->removeChild(child);
    EXPECT_EQ(child->retainCount(), 1);
    EXPECT_EQ(child->getParent(), nullptr);

    // Destroying a parent detaches the children it still holds.
    parent->addChild(child);
    // The last release destroys the parent, which detaches the child and gives back its reference,
    // bringing the count to 1.
    parent->release();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->retainCount(), 1);
    child->release();
}

TEST_F(NodeTest, AddChildRejectsNullSelfAndNodesThatAlreadyHaveAParent) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    // Each rejected add, whether the child already has a parent, the child is null, or a node is
    // added to itself, leaves both trees unchanged.
    b->addChild(child);
    b->addChild(nullptr);
    a->addChild(a);
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

TEST_F(NodeTest, TagsFindAndRemoveTheFirstMatchingChildInChildrenOrder) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    parent->addChild(first, 5, 7);
    parent->addChild(second, -5, 7);
    // first is found although second, at z -5, would be drawn first.
    EXPECT_EQ(parent->getChildByTag(7), first);  // children order, not drawing order
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), second);
    // An unknown tag removes nothing.
    parent->removeChildByTag(99);
    EXPECT_EQ(parent->getChildrenCount(), 1u);

    Node* stranger = Node::create();
    parent->removeChild(stranger);  // not a child: nothing happens
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    second->removeFromParent();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    stranger->removeFromParent();  // no parent: nothing happens
}

TEST_F(NodeTest, ArrivalNumbersIncreaseAcrossAllParents) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* x = Node::create();
    Node* y = Node::create();
    // The counter is shared by all parents, so adds under a and b take consecutive numbers.
    uint32_t next = Node::nextArrivalOrder();
    a->addChild(x);
    b->addChild(y);
    EXPECT_EQ(x->getArrivalOrder(), next);
    EXPECT_EQ(y->getArrivalOrder(), next + 1);
    // reorderChild gives the child the next number as well as the new z.
    b->reorderChild(y, 4);
    EXPECT_EQ(y->getArrivalOrder(), next + 2);
    EXPECT_EQ(y->getZOrder(), 4);
}

// ---- lifecycle

TEST_F(NodeTest, EnterAndExitWalkTheTreeAndSetTheRunningFlag) {
    Probe* root = probe("root");
    Probe* a = probe("a");
    Probe* a1 = probe("a1");
    Probe* b = probe("b");
    root->addChild(a);
    a->addChild(a1);
    root->addChild(b);
    EXPECT_TRUE(log.empty());

    // onEnter and onEnterComplete are separate passes, each running root first and then children
    // depth first.
    root->onEnter();
    root->onEnterComplete();
    EXPECT_EQ(log, (Strings{"root:enter", "a:enter", "a1:enter", "b:enter", "root:complete", "a:complete",
                            "a1:complete", "b:complete"}));
    EXPECT_TRUE(root->isRunning());
    EXPECT_TRUE(a1->isRunning());

    log.clear();
    root->onExitBegin();
    root->onExit();
    EXPECT_EQ(log, (Strings{"root:exitBegin", "a:exitBegin", "a1:exitBegin", "b:exitBegin", "root:exit", "a:exit",
                            "a1:exit", "b:exit"}));
    EXPECT_FALSE(root->isRunning());
    EXPECT_FALSE(a1->isRunning());
}

TEST_F(NodeTest, AddingToARunningParentEntersAtOnceCompletingOnlyAfterTheParentDid) {
    Probe* root = probe("root");
    root->onEnter();
    log.clear();
    root->addChild(probe("early"));
    // The parent has not completed its entry, so the child only gets onEnter.
    EXPECT_EQ(log, (Strings{"early:enter"}));
    EXPECT_TRUE(probes.back()->isRunning());

    root->onEnterComplete();
    log.clear();
    root->addChild(probe("late"));
    // Once the parent has completed, a new child gets both calls at once.
    EXPECT_EQ(log, (Strings{"late:enter", "late:complete"}));

    // Adding to a parent that is not running does nothing of the kind.
    Probe* idle = probe("idle");
    log.clear();
    idle->addChild(probe("x"));
    EXPECT_TRUE(log.empty());
    root->onExit();
}

TEST_F(NodeTest, RemovingFromARunningParentExitsThenCleansUpWhenAsked) {
    struct Case {
        bool running, cleanup;
        Strings want;
    } cases[] = {
        {true, true, {"c:exitBegin", "c:exit", "c:cleanup"}},
        {true, false, {"c:exitBegin", "c:exit"}},
        {false, true, {"c:cleanup"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("running ") + (c.running ? "yes" : "no") + ", cleanup " +
                     (c.cleanup ? "yes" : "no"));
        Probe* root = probe("root");
        Probe* child = probe("c");
        root->addChild(child);
        if (c.running) root->onEnter();
        log.clear();
        root->removeChild(child, c.cleanup);
        EXPECT_EQ(log, c.want);
        // In every case the child ends up not running, whether it was exited or never entered.
        EXPECT_FALSE(child->isRunning());
        if (c.running) root->onExit();
    }
}

TEST_F(NodeTest, RemoveAllChildrenDetachesEachInOrderAndKeepsTheArray) {
    Probe* root = probe("root");
    Probe* a = probe("a");
    Probe* b = probe("b");
    root->addChild(a);
    root->addChild(b);
    root->onEnter();
    log.clear();
    // The default removes with cleanup, giving each child exitBegin, exit and cleanup in children
    // order before moving to the next.
    root->removeAllChildren();
    EXPECT_EQ(log, (Strings{"a:exitBegin", "a:exit", "a:cleanup", "b:exitBegin", "b:exit", "b:cleanup"}));
    // The children array is emptied but kept, so getChildren stays non-null.
    EXPECT_NE(root->getChildren(), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    root->onExit();
}
