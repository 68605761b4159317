/*
 * Checks the layer, draw dispatch and copy behaviour that a concrete node gets from DrawableNode.
 * Picture supplies just a recording draw(), so each test builds one on the stack, drives it
 * directly or through a base reference, and reads its public fields back.
 */
#include "engine/graphics/DrawableNode.h"

#include <gtest/gtest.h>

namespace {

using Tavrin::DrawableNode;
using Tavrin::Vector2;

// The least a drawable must supply; it records that it was asked to draw.
class Picture : public DrawableNode {
public:
    using DrawableNode::DrawableNode;
    void draw(Tavrin::SpriteBatch* batch) override { mLastBatch = batch; ++mDraws; }
    Tavrin::SpriteBatch* mLastBatch = nullptr;
    int mDraws = 0;
};

TEST(DrawableNodeTest, StartsOnLayerZeroAsAPlainNode)
{
    Picture named("pic", 2);
    Picture unnamed;
    EXPECT_EQ(0, named.mLayer);
    EXPECT_STREQ("pic", named.getName());
    EXPECT_EQ(2, named.mGroupID);
    EXPECT_STREQ("defaultNode", unnamed.getName());
    EXPECT_EQ(-1, unnamed.mGroupID);
    EXPECT_EQ(Vector2(1, 1), unnamed.mLocalScale);
}

TEST(DrawableNodeTest, SetLayerAndDrawDispatchThroughTheBase)
{
    Picture pic("pic", 0);
    DrawableNode& base = pic;
    base.setLayer(7);
    EXPECT_EQ(7, pic.mLayer);
    base.setLayer(-3);
    EXPECT_EQ(-3, pic.mLayer);
    auto* batch = reinterpret_cast<Tavrin::SpriteBatch*>(&pic); // only passed along, never used
    base.draw(batch);
    EXPECT_EQ(1, pic.mDraws);
    EXPECT_EQ(batch, pic.mLastBatch);
}

TEST(DrawableNodeTest, CopiesTakeTheLayerAndNodeDataButNotTheName)
{
    Picture source("source", 4);
    source.setLayer(9);
    source.setLocalPosition({3, 4});

    Picture copy(source);
    EXPECT_EQ(9, copy.mLayer);
    // The group id and position come across, yet the name does not: a copy is nameless rather than
    // a second "source".
    EXPECT_STREQ("", copy.getName());
    EXPECT_EQ(4, copy.mGroupID);
    EXPECT_EQ(Vector2(3, 4), copy.mLocalPosition);

    Picture assigned("assigned", 0);
    assigned = source;
    EXPECT_EQ(9, assigned.mLayer);
    // Assignment replaces the layer and position but leaves the name the target was built with.
    EXPECT_STREQ("assigned", assigned.getName());
    // With no parent set, the world position equals the local (3, 4).
    EXPECT_EQ(Vector2(3, 4), assigned.getWorldPosition());
}

} // namespace
