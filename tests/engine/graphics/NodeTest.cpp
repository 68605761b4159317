/*
 * Checks how a 2D scene node combines its local position, scale and angle with those of its
 * ancestors, and how it caches the result. The tests build short parent-child chains, change local
 * values and compare the world values read from the nodes with numbers worked out by hand. A
 * setter marks world values stale on the node and its subtree, and a getter recomputes what is
 * stale, ancestors included, and clears the flags. Tests that look at flags therefore read
 * everything first. The later tests cover transforms to and from world space, and copying.
 */
#include "engine/graphics/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Node;
using Tavrin::PCSNode;
using Tavrin::Vector2;

float const PI = 3.14159265358979f;
float const TOL = 1e-4f;

void expectNear(Vector2 const& expected, Vector2 const& actual, std::string const& what)
{
    EXPECT_NEAR(expected.x, actual.x, TOL) << what;
    EXPECT_NEAR(expected.y, actual.y, TOL) << what;
}

struct Level {
    Vector2 position;
    Vector2 scale;
    float angle;
};

// Builds a chain, each level the child of the one before; the nodes unlink
// themselves when the chain goes away.
class Chain {
public:
    // Each node is linked before its three setters run, so all its world values are marked stale
    // with the parent in place and the first read takes the parent into account.
    explicit Chain(std::vector<Level> const& levels)
    {
        for (size_t i = 0; i < levels.size(); ++i) {
            mNodes.emplace_back(new Node("level" + std::to_string(i), 0));
            Node* node = mNodes.back().get();
            if (i > 0)
                mNodes[i - 1]->addChild(node);
            node->setLocalPosition(levels[i].position);
            node->setLocalScale(levels[i].scale);
            node->setLocalAngle(levels[i].angle);
        }
    }
    // Removes the nodes from the last to the first, so that each child unlinks itself while its
    // parent is still alive. The vector's own destructor promises no such order.
    ~Chain()
    {
        while (!mNodes.empty())
            mNodes.pop_back();
    }
    Node* operator[](size_t i) { return mNodes[i].get(); }
    Node* last() { return mNodes.back().get(); }

private:
    // Held by pointer because the nodes link to each other by address, which must not change when
    // the vector grows.
    std::vector<std::unique_ptr<Node>> mNodes;
};

TEST(NodeTest, FreshNodeHasIdentityTransformAndCleanFlags)
{
    Node named("thing", 3);
    Node unnamed;
    EXPECT_STREQ("thing", named.getName());
    EXPECT_EQ(3, named.mGroupID);
    EXPECT_STREQ("defaultNode", unnamed.getName());
    EXPECT_EQ(-1, unnamed.mGroupID);
    // The cached world values start out as the identity too, so clean flags are right before the
    // first change.
    for (Node* node : {&named, &unnamed}) {
        EXPECT_EQ(Vector2(0.0f, 0.0f), node->mLocalPosition);
        EXPECT_EQ(Vector2(1.0f, 1.0f), node->mLocalScale);
        EXPECT_EQ(0.0f, node->mLocalAngle);
        EXPECT_FALSE(node->mWorldPosDirty);
        EXPECT_FALSE(node->mWorldScaleDirty);
        EXPECT_FALSE(node->mWorldAngleDirty);
        EXPECT_EQ(Vector2(0.0f, 0.0f), node->getWorldPosition());
        EXPECT_EQ(Vector2(1.0f, 1.0f), node->getWorldScale());
        EXPECT_EQ(0.0f, node->getWorldAngle());
    }
}

TEST(NodeTest, ParentlessWorldValuesEqualLocalOnes)
{
    std::vector<Level> const rows = {
        {{3.0f, -4.0f}, {1.0f, 1.0f}, 0.0f},
        {{-7.5f, 2.0f}, {2.0f, 0.5f}, PI / 3.0f},
        {{100.0f, 0.0f}, {-1.0f, 3.0f}, -2.0f},
    };
    for (Level const& row : rows) {
        Chain chain({row});
        expectNear(row.position, chain.last()->getWorldPosition(), "position");
        expectNear(row.scale, chain.last()->getWorldScale(), "scale");
        EXPECT_NEAR(row.angle, chain.last()->getWorldAngle(), TOL);
    }
}

TEST(NodeTest, WorldValuesComposeScaleThenRotationThenTranslation)
{
    struct Row {
        std::string what;
        std::vector<Level> levels;
        Vector2 position;
        Vector2 scale;
        float angle;
    };
    // In the second row the offset (1, 1) is scaled to (2, 1), turned a quarter to (-1, 2) and
    // moved by (10, 0) to (9, 2). In the last row (1, 1) is scaled to (6, 2), turned by 1.5 PI to
    // (2, -6) and added to (3, 2), giving (5, -4). Scales multiply per component without being
    // turned, and angles add up without wrapping.
    std::vector<Row> const rows = {
        {"translation only", {{{3, 4}, {1, 1}, 0}, {{1, -1}, {1, 1}, 0}}, {4, 3}, {1, 1}, 0},
        {"rotated, stretched parent",
         {{{10, 0}, {2, 1}, PI / 2}, {{1, 1}, {1, 1}, 0}}, {9, 2}, {2, 1}, PI / 2},
        {"child's own scale and angle do not move it",
         {{{10, 0}, {2, 1}, PI / 2}, {{1, 1}, {5, 7}, 1.0f}}, {9, 2}, {10, 7}, PI / 2 + 1.0f},
        {"mirrored parent", {{{0, 0}, {-1, 1}, 0}, {{2, 5}, {1, 1}, 0}}, {-2, 5}, {-1, 1}, 0},
        {"unequal scale under an eighth turn",
         {{{0, 0}, {1, 3}, PI / 4}, {{2, 1}, {1, 1}, 0}}, {-0.70710678f, 3.5355339f}, {1, 3}, PI / 4},
        {"three levels",
         {{{1, 0}, {2, 2}, 0}, {{1, 0}, {1, 1}, PI / 2}, {{1, 0}, {3, 1}, PI}}, {3, 2}, {6, 2}, 1.5f * PI},
        {"four levels",
         {{{1, 0}, {2, 2}, 0}, {{1, 0}, {1, 1}, PI / 2}, {{1, 0}, {3, 1}, PI}, {{1, 1}, {1, 1}, 0}},
         {5, -4}, {6, 2}, 1.5f * PI},
    };
    for (Row const& row : rows) {
        Chain chain(row.levels);
        expectNear(row.position, chain.last()->getWorldPosition(), row.what);
        expectNear(row.scale, chain.last()->getWorldScale(), row.what);
        EXPECT_NEAR(row.angle, chain.last()->getWorldAngle(), TOL) << row.what;
    }
}

TEST(NodeTest, ChildFollowsParentAngleChange)
{
    Chain chain({{{10, 0}, {2, 1}, PI / 2}, {{1, 1}, {1, 1}, 0}});
    expectNear({9, 2}, chain[1]->getWorldPosition(), "before");
    // The read above filled the child's cache, so the new result shows that the parent's setter
    // marked it stale. Without the turn, (1, 1) becomes (2, 1) + (10, 0) = (12, 1).
    chain[0]->setLocalAngle(0.0f);
    expectNear({12, 1}, chain[1]->getWorldPosition(), "after");
    EXPECT_NEAR(0.0f, chain[1]->getWorldAngle(), TOL);
}

struct DirtyFlags {
    bool position;
    bool scale;
    bool angle;
};

DirtyFlags flagsOf(Node* node)
{
    return {node->mWorldPosDirty, node->mWorldScaleDirty, node->mWorldAngleDirty};
}

// Called for its side effect: each getter brings its value up to date and clears its flag.
void readAll(Node* node)
{
    node->getWorldPosition();
    node->getWorldScale();
    node->getWorldAngle();
}

TEST(NodeTest, ChangesMarkTheStaleValuesOfTheNodeAndItsSubtree)
{
    struct Row {
        std::string what;
        std::function<void(Node*)> change;
        DirtyFlags self;
        DirtyFlags below;
    };
    // A node's own scale or angle does not move the node itself, but it moves its children, so
    // their positions go stale as well. A scale change leaves angles alone, and the other way
    // round.
    std::vector<Row> const rows = {
        {"setLocalPosition", [](Node* n) { n->setLocalPosition({1, 2}); }, {true, false, false}, {true, false, false}},
        {"applyPositionOffset", [](Node* n) { n->applyPositionOffset({1, 2}); }, {true, false, false}, {true, false, false}},
        {"setLocalScale", [](Node* n) { n->setLocalScale({2, 2}); }, {false, true, false}, {true, true, false}},
        {"applyScaleOffset", [](Node* n) { n->applyScaleOffset({1, 0}); }, {false, true, false}, {true, true, false}},
        {"setLocalAngle", [](Node* n) { n->setLocalAngle(0.5f); }, {false, false, true}, {true, false, true}},
        {"applyAngleOffset", [](Node* n) { n->applyAngleOffset(0.5f); }, {false, false, true}, {true, false, true}},
    };
    for (Row const& row : rows) {
        // grand <- parent <- child <- grandchild, plus a second child of parent
        Chain chain({{{0, 0}, {1, 1}, 0}, {{1, 0}, {1, 1}, 0}, {{1, 0}, {1, 1}, 0}, {{1, 0}, {1, 1}, 0}});
        // Declared after the chain, so it is destroyed and unlinked first, while its parent still
        // exists.
        Node sibling("sibling", 0);
        chain[1]->addChild(&sibling);
        // Clears the flags left set by the building, so those seen afterwards come from the one
        // change.
        for (Node* n : {chain[0], chain[1], chain[2], chain[3], &sibling})
            readAll(n);

        row.change(chain[1]);

        DirtyFlags const self = flagsOf(chain[1]);
        EXPECT_EQ(row.self.position, self.position) << row.what;
        EXPECT_EQ(row.self.scale, self.scale) << row.what;
        EXPECT_EQ(row.self.angle, self.angle) << row.what;
        for (Node* n : {chain[2], chain[3], &sibling}) {
            DirtyFlags const below = flagsOf(n);
            EXPECT_EQ(row.below.position, below.position) << row.what << " " << n->getName();
            EXPECT_EQ(row.below.scale, below.scale) << row.what << " " << n->getName();
            EXPECT_EQ(row.below.angle, below.angle) << row.what << " " << n->getName();
        }
        // Nothing is marked upwards, as a parent's world values do not depend on its children.
        DirtyFlags const above = flagsOf(chain[0]);
        EXPECT_FALSE(above.position || above.scale || above.angle) << row.what;
    }
}

TEST(NodeTest, ReadingRecomputesOnceThenServesTheCache)
{
    Chain chain({{{0, 0}, {1, 1}, 0}, {{1, 0}, {1, 1}, 0}, {{1, 0}, {1, 1}, 0}});
    // Marks the whole chain stale; the last node is then at (5 + 1 + 1, 5).
    chain[0]->setLocalPosition({5, 5});
    EXPECT_TRUE(chain[2]->mWorldPosDirty);
    expectNear({7, 5}, chain[2]->getWorldPosition(), "recomputed");
    // The read brought the ancestors up to date on the way.
    EXPECT_FALSE(chain[2]->mWorldPosDirty);
    EXPECT_FALSE(chain[1]->mWorldPosDirty);
    EXPECT_FALSE(chain[0]->mWorldPosDirty);

    // A local value written behind the setters' back is not seen until a
    // setter marks the cache stale again.
    chain[0]->mLocalPosition = Vector2(100, 100);
    expectNear({7, 5}, chain[2]->getWorldPosition(), "cached");
    // Marks the subtree as well, so the last node is recomputed from the new root position: 100 +
    // 1 + 1 = 102.
    chain[0]->setWorldPosDirty(true);
    expectNear({102, 100}, chain[2]->getWorldPosition(), "marked");
}

TEST(NodeTest, DirtySettersCoverTheWholeSubtreeBothWays)
{
    Chain chain({{{0, 0}, {1, 1}, 0}, {{1, 0}, {1, 1}, 0}, {{1, 0}, {1, 1}, 0}});
    for (size_t i = 0; i < 3; ++i)
        readAll(chain[i]);
    using Setter = void (Node::*)(bool);
    // Pairs each setter with the flag it writes, so one loop can test all three through member
    // pointers.
    struct Row {
        Setter setter;
        bool Node::*flag;
    };
    for (Row const& row : std::vector<Row>{{&Node::setWorldPosDirty, &Node::mWorldPosDirty},
                                           {&Node::setWorldScaleDirty, &Node::mWorldScaleDirty},
                                           {&Node::setWorldAngleDirty, &Node::mWorldAngleDirty}}) {
        // true comes first so that false has flags to clear; the node above must stay clean in
        // both cases.
        for (bool value : {true, false}) {
            (chain[1]->*row.setter)(value);
            EXPECT_EQ(value, chain[1]->*row.flag);
            EXPECT_EQ(value, chain[2]->*row.flag);
            EXPECT_FALSE(chain[0]->*row.flag);
        }
    }
}

TEST(NodeTest, AttachedNodeFollowsItsNewParentOnceMarked)
{
    Node parent("parent", 0), child("child", 0);
    parent.setLocalPosition({10, 10});
    parent.setLocalAngle(PI);
    child.setLocalPosition({1, 0});
    expectNear({1, 0}, child.getWorldPosition(), "detached");
    parent.addChild(&child);
    // The child has cached its detached values, so the test marks them stale by hand after
    // attaching. Then (1, 0) turned by PI is (-1, 0), and adding (10, 10) gives (9, 10).
    child.setWorldPosDirty(true);
    child.setWorldScaleDirty(true);
    child.setWorldAngleDirty(true);
    expectNear({9, 10}, child.getWorldPosition(), "attached");
    EXPECT_NEAR(PI, child.getWorldAngle(), TOL);
}

TEST(NodeTest, OffsetsAddToTheLocalValues)
{
    Node node("n", 0);
    node.setLocalPosition({1, 2});
    node.applyPositionOffset({0.5f, -3});
    node.applyPositionOffset({1, 1});
    EXPECT_EQ(Vector2(2.5f, 0.0f), node.mLocalPosition);
    // A scale offset is added, not multiplied: (1, 1) + (1, -0.5) = (2, 0.5).
    node.applyScaleOffset({1, -0.5f});
    EXPECT_EQ(Vector2(2.0f, 0.5f), node.mLocalScale);
    node.setLocalAngle(1.0f);
    node.applyAngleOffset(0.25f);
    EXPECT_FLOAT_EQ(1.25f, node.mLocalAngle);
    expectNear({2.5f, 0.0f}, node.getWorldPosition(), "position");
    expectNear({2.0f, 0.5f}, node.getWorldScale(), "scale");
    EXPECT_FLOAT_EQ(1.25f, node.getWorldAngle());
}

TEST(NodeTest, TransformsBetweenNodeAndWorldSpace)
{
    struct Row {
        std::string what;
        Level node;
        Vector2 in;
        Vector2 point;
        Vector2 vector;
        Vector2 inversePoint;
        Vector2 inverseVector;
    };
    // Points are scaled, turned and moved; vectors skip the move. For the quarter turn with scale
    // 2 the inverse takes (1, 0) - (1, 1) = (0, -1), halves it to (0, -0.5) and turns it back to
    // (-0.5, 0). A scale of 0 cannot be undone, so the flat row expects zeros from both inverses.
    std::vector<Row> const rows = {
        {"identity", {{0, 0}, {1, 1}, 0}, {3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}},
        {"moved", {{10, -2}, {1, 1}, 0}, {3, 4}, {13, 2}, {3, 4}, {-7, 6}, {3, 4}},
        {"quarter turn, scale 2", {{1, 1}, {2, 2}, PI / 2}, {1, 0}, {1, 3}, {0, 2}, {-0.5f, 0}, {0, -0.5f}},
        // The inverse scales before it unrotates, so it is not the exact inverse here.
        {"quarter turn, unequal scale", {{0, 0}, {2, 1}, PI / 2}, {2, 4}, {-4, 4}, {-4, 4}, {4, -1}, {4, -1}},
        {"flat scale", {{5, 5}, {0, 3}, 0.3f}, {7, 9}, {5 - 7.97905f, 5 + 25.79409f}, {-7.97905f, 25.79409f}, {0, 0}, {0, 0}},
    };
    for (Row const& row : rows) {
        Chain chain({row.node});
        Node* n = chain.last();
        expectNear(row.point, n->transformPoint(row.in), row.what + " point");
        expectNear(row.vector, n->transformVector(row.in), row.what + " vector");
        expectNear(row.inversePoint, n->inverseTransformPoint(row.in), row.what + " inverse point");
        expectNear(row.inverseVector, n->inverseTransformVector(row.in), row.what + " inverse vector");
    }
}

TEST(NodeTest, InverseIsExactForUniformScaleThroughAParent)
{
    // With equal x and y scale the order of scaling and turning makes no difference, so the
    // inverse undoes the transform up to rounding. The two scales multiply to 0.75.
    Chain chain({{{4, -3}, {1.5f, 1.5f}, 0.7f}, {{2, 1}, {0.5f, 0.5f}, -1.9f}});
    Node* n = chain.last();
    for (Vector2 const& p : {Vector2(0, 0), Vector2(3, -8), Vector2(-1.25f, 6.5f)}) {
        expectNear(p, n->inverseTransformPoint(n->transformPoint(p)), "point round trip");
        expectNear(p, n->inverseTransformVector(n->transformVector(p)), "vector round trip");
    }
}

TEST(NodeTest, InverseScaleFallsBackToZeroForTinyComponents)
{
    struct Row {
        Vector2 scale;
        Vector2 expected; // inverseTransformVector of (1, 1), no angle
    };
    // One component too small gives zero for both, not just for itself. The limit is on the size
    // and not the sign: -0.000005 falls below it, while -0.5 gives 1 / -0.5 = -2.
    std::vector<Row> const rows = {
        {{0, 1}, {0, 0}},
        {{1, 0}, {0, 0}},
        {{0.00001f, 1}, {0, 0}},          // x must be greater than the limit
        {{-0.000005f, 1}, {0, 0}},
        {{1, 0.00001f}, {1, 100000.0f}},  // y may equal it
        {{-0.5f, 0.25f}, {-2, 4}},
    };
    for (Row const& row : rows) {
        Node node("n", 0);
        node.setLocalScale(row.scale);
        Vector2 const got = node.inverseTransformVector({1, 1});
        // The tolerance grows with the expected value: for 100000 it is about 10, since an
        // absolute 1e-4 is finer than a float of that size can hold.
        EXPECT_NEAR(row.expected.x, got.x, std::fabs(row.expected.x) * 1e-4f + TOL) << row.scale.x << "," << row.scale.y;
        EXPECT_NEAR(row.expected.y, got.y, std::fabs(row.expected.y) * 1e-4f + TOL) << row.scale.x << "," << row.scale.y;
    }
}

TEST(NodeTest, CopiesTakeLinksTransformAndFlagsButNotTheName)
{
    Node parent("parent", 0), source("source", 4);
    parent.addChild(&source);
    source.setLocalPosition({1, 2});
    source.setLocalScale({3, 4});
    source.setLocalAngle(0.5f);

    // Nothing has read source since its setters ran, so the flags it hands on are all still set.
    // The copy starts with an empty name, while assignment leaves the target's name as it was.
    Node copy(source);
    EXPECT_STREQ("", copy.getName());
    Node assigned("assigned", 1);
    assigned = source;
    EXPECT_STREQ("assigned", assigned.getName());
    for (Node* n : {&copy, &assigned}) {
        EXPECT_EQ(4, n->mGroupID);
        EXPECT_EQ(&parent, n->mParent);
        EXPECT_EQ(Vector2(1, 2), n->mLocalPosition);
        EXPECT_EQ(Vector2(3, 4), n->mLocalScale);
        EXPECT_FLOAT_EQ(0.5f, n->mLocalAngle);
        EXPECT_TRUE(n->mWorldPosDirty);
        EXPECT_TRUE(n->mWorldScaleDirty);
        EXPECT_TRUE(n->mWorldAngleDirty);
    }
}

} // namespace
