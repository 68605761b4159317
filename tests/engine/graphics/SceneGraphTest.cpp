/*
 * Checks how a scene graph owns and searches its node tree: names, lookups by name and group ID,
 * removal, destruction and copying. The tests hang heap-allocated nodes under the graph's root
 * with addChild and leave it to the graph to delete them. Where deletions matter, the graph lives
 * in an inner scope and the counter fed by CountedNode is read once that scope has closed.
 */
#include "engine/graphics/SceneGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tavrin::Node;
using Tavrin::PCSNode;
using Tavrin::SceneGraph;

// Counts its own destructions so tests can see the graph deleting its tree.
class CountedNode : public Node {
public:
    CountedNode(std::string const& name, int groupID, int* deletions)
        : Node(name, groupID), mDeletions(deletions)
    {
    }
    ~CountedNode() override { ++*mDeletions; }
    // Not owned. The counter has to outlive the node, so tests declare it before the scope that
    // holds the graph.
    int* mDeletions;
};

TEST(SceneGraphTest, FreshGraphHasARootFoundByNameAndGroup)
{
    SceneGraph graph;
    ASSERT_NE(nullptr, graph.mRoot);
    EXPECT_STREQ("Root", graph.mRoot->getName());
    EXPECT_EQ(-1, graph.mRoot->mGroupID);
    EXPECT_STREQ("Scene_Graph", graph.mName);
    EXPECT_EQ(graph.mRoot, graph.getNodeByName("Root"));
    EXPECT_EQ(graph.mRoot, graph.getFirstNodeWithGroupID(-1));
    EXPECT_EQ(graph.mRoot, graph.getNodeByNameAndGroupID("Root", -1));
    // The name matches and the group does not, so a null result shows that both must match.
    EXPECT_EQ(nullptr, graph.getNodeByNameAndGroupID("Root", 0));
    std::vector<Node*> all;
    graph.getNodesWithGroupID(-1, all);
    EXPECT_EQ((std::vector<Node*>{graph.mRoot}), all);
}

TEST(SceneGraphTest, NamesAreCutToTwentySevenCharacters)
{
    struct Row {
        std::string name;
        std::string stored;
    };
    std::string const long40(40, 'g');
    for (Row const& row : std::vector<Row>{{"Menu", "Menu"}, {"", ""}, {long40, long40.substr(0, 27)}}) {
        SceneGraph graph(row.name);
        EXPECT_EQ(row.stored, std::string(graph.mName));
        EXPECT_STREQ("Root", graph.mRoot->getName());
    }
}

TEST(SceneGraphTest, LookupsSearchTheWholeTreeNewestFirst)
{
    SceneGraph graph;
    Node* panel = new Node("panel", 3);
    Node* button = new Node("button", 5);
    Node* label = new Node("label", 5);
    Node* other = new Node("button", 5);
    // A new child goes in front of its siblings, so the root lists panel before other, and panel
    // lists button before label. The search goes down into panel before it reaches other, so
    // "button" gives the nested node although other was attached first.
    graph.mRoot->addChild(other);
    graph.mRoot->addChild(panel);
    panel->addChild(label);
    panel->addChild(button);

    struct Row {
        std::string name;
        int group;
        Node* byName;
        Node* byNameAndGroup;
    };
    // The pair "label" and 3 finds nothing although both values occur in the tree, because a
    // single node must carry both.
    std::vector<Row> const rows = {
        {"button", 5, button, button},
        {"label", 5, label, label},
        {"label", 3, label, nullptr},
        {"panel", 3, panel, panel},
        {"nothing", 5, nullptr, nullptr},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(row.byName, graph.getNodeByName(row.name)) << row.name;
        EXPECT_EQ(row.byNameAndGroup, graph.getNodeByNameAndGroupID(row.name, row.group)) << row.name;
    }
    EXPECT_EQ(button, graph.getFirstNodeWithGroupID(5));
    EXPECT_EQ(nullptr, graph.getFirstNodeWithGroupID(9));

    std::vector<Node*> fives;
    graph.getNodesWithGroupID(5, fives);
    // Below the non-matching panel both siblings are seen only up to the first match.
    EXPECT_EQ((std::vector<Node*>{button, other}), fives);
}

TEST(SceneGraphTest, RemovingTheRootByNameReturnsItUnchanged)
{
    SceneGraph graph;
    Node* child = new Node("child", 0);
    graph.mRoot->addChild(child);
    EXPECT_EQ(graph.mRoot, PCSNode::removeNodeFromTree(graph.mRoot, "Root"));
    EXPECT_EQ(child, graph.mRoot->mFirstChild);
    EXPECT_EQ(graph.mRoot, graph.getNodeByName("Root"));
}

TEST(SceneGraphTest, DestructorDeletesEveryAttachedNode)
{
    int deletions = 0;
    {
        SceneGraph graph;
        CountedNode* a = new CountedNode("a", 0, &deletions);
        graph.mRoot->addChild(a);
        a->addChild(new CountedNode("a1", 0, &deletions));
        a->addChild(new CountedNode("a2", 0, &deletions));
        graph.mRoot->addChild(new CountedNode("b", 0, &deletions));
    }
    // The count covers a, a1, a2 and b; the root is not a CountedNode and adds nothing.
    EXPECT_EQ(4, deletions);
}

TEST(SceneGraphTest, NodesDeletedEarlyByTheirOwnersAreNotDeletedAgain)
{
    int deletions = 0;
    {
        SceneGraph graph;
        CountedNode* keep = new CountedNode("keep", 0, &deletions);
        CountedNode* gone = new CountedNode("gone", 0, &deletions);
        graph.mRoot->addChild(keep);
        graph.mRoot->addChild(gone);
        // Deleting a node must unlink it from its parent, or the graph would delete it a second
        // time. Being the newest, gone was the first child, so keep moves up into mFirstChild.
        delete gone;
        EXPECT_EQ(1, deletions);
        EXPECT_EQ(keep, graph.mRoot->mFirstChild);
        EXPECT_EQ(nullptr, graph.getNodeByName("gone"));
    }
    EXPECT_EQ(2, deletions);
}

TEST(SceneGraphTest, CopiesShareNothing)
{
    SceneGraph source("Source");
    source.mRoot->addChild(new Node("child", 0));

    SceneGraph copy(source);
    // A copy has no root, so the lookups below also show that they cope with a null mRoot.
    EXPECT_EQ(nullptr, copy.mRoot);
    EXPECT_STREQ("", copy.mName);
    EXPECT_EQ(nullptr, copy.getNodeByName("child"));
    EXPECT_EQ(nullptr, copy.getFirstNodeWithGroupID(-1));
    std::vector<Node*> none;
    copy.getNodesWithGroupID(0, none);
    EXPECT_TRUE(none.empty());

    SceneGraph assigned("Assigned");
    Node* ownRoot = assigned.mRoot;
    assigned = source;
    // Assignment leaves the target's tree alone. Taking over the source's root pointer would leak
    // ownRoot and have two graphs delete one tree.
    EXPECT_EQ(ownRoot, assigned.mRoot);
    EXPECT_STREQ("Assigned", assigned.mName);
    EXPECT_EQ(nullptr, assigned.getNodeByName("child"));
    // Each graph deletes only its own tree when it goes.
}

} // namespace
