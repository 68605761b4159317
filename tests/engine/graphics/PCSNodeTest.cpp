/*
 * Checks the tree that nodes form through their parent, first-child and next-sibling pointers:
 * attaching, searching by name or group, collecting, removing, deleting, copying and logging. A
 * new child goes to the front of its parent's list, and the searches go depth first along these
 * lists, so the order of attaching decides which of several matches is found. Nodes on the stack
 * or in a fixture are unlinked before they are destroyed. The deletion tests use heap nodes
 * instead, which write their names to a shared list as they die, so the order of destruction can
 * be compared.
 */
#include "engine/graphics/PCSNode.h"
#include "engine/graphics/Node.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tavrin::Node;
using Tavrin::PCSNode;

// Writes its name into a shared list when destroyed, so tests see what was
// deleted and in which order.
class TrackedNode : public Node {
public:
    // deleted may be null, and then nothing is recorded; otherwise it must outlive the node, which
    // writes to it while being destroyed.
    TrackedNode(std::string const& name, int groupID, std::vector<std::string>* deleted)
        : Node(name, groupID), mDeleted(deleted)
    {
    }
    ~TrackedNode() override
    {
        if (mDeleted)
            mDeleted->push_back(getName());
    }
    std::vector<std::string>* mDeleted;
};

std::vector<std::string> childNames(PCSNode* parent)
{
    std::vector<std::string> names;
    for (PCSNode* child = parent->mFirstChild; child; child = child->mNextSibling)
        names.push_back(child->getName());
    return names;
}

// Names of the whole tree in the order the searches visit it.
std::vector<std::string> visitOrder(PCSNode* node)
{
    std::vector<std::string> names;
    // Goes on to the later siblings of the node it starts from, as the searches do, so starting at
    // b in the tree below would also list a.
    for (; node; node = node->mNextSibling) {
        names.push_back(node->getName());
        std::vector<std::string> below = visitOrder(node->mFirstChild);
        names.insert(names.end(), below.begin(), below.end());
    }
    return names;
}

// root
//   c (group 5)          children attached a, b, c: list order c, b, a
//     c1 (group 5)
//   b (group 7)
//     b2 (group 5)       b1 then b2 attached: list order b2, b1
//     b1 (group 7)
//   a (group 5)
class PCSNodeTreeTest : public ::testing::Test {
protected:
    PCSNodeTreeTest()
        : root("root", -1), a("a", 5), b("b", 7), c("c", 5), b1("b1", 7), b2("b2", 5), c1("c1", 5)
    {
        root.addChild(&a);
        root.addChild(&b);
        root.addChild(&c);
        b.addChild(&b1);
        b.addChild(&b2);
        c.addChild(&c1);
    }
    ~PCSNodeTreeTest() override
    {
        // The members unlink themselves as they go; detach everything first
        // so the order of member destruction does not matter.
        for (Node* n : {&c1, &b2, &b1, &c, &b, &a})
            PCSNode::removeNodeFromTree(&root, n->getName());
    }

    // Owned by the fixture, not by the tree, so a test may unlink these nodes but must not delete
    // them through it.
    Node root, a, b, c, b1, b2, c1;
};

TEST(PCSNodeTest, DefaultNodeHasNoRelativesAndGroupMinusOne)
{
    PCSNode node;
    EXPECT_STREQ("defaultNode", node.getName());
    EXPECT_EQ(-1, node.mGroupID);
    EXPECT_EQ(nullptr, node.mParent);
    EXPECT_EQ(nullptr, node.mFirstChild);
    EXPECT_EQ(nullptr, node.mNextSibling);
}

TEST(PCSNodeTest, NamesAreCutToFortySevenCharacters)
{
    struct Row {
        size_t length;
        size_t stored;
    };
    // 46, 47 and 48 lie on both sides of the cut. The stored name ends with a zero right after the
    // last kept character, so 47 characters take up 48 bytes.
    for (Row const& row : std::vector<Row>{{0, 0}, {1, 1}, {46, 46}, {47, 47}, {48, 47}, {60, 47}, {500, 47}}) {
        std::string name;
        for (size_t i = 0; i < row.length; ++i)
            name += static_cast<char>('a' + i % 26);
        PCSNode node(name, 0);
        EXPECT_EQ(name.substr(0, row.stored), std::string(node.getName())) << row.length;
        EXPECT_EQ('\0', node.mName[row.stored]) << row.length;
        node.setName(name);
        EXPECT_EQ(name.substr(0, row.stored), std::string(node.getName())) << "setName " << row.length;
    }
}

TEST(PCSNodeTest, AddChildPutsNewChildrenAtTheFront)
{
    PCSNode parent("p", 0), a("A", 0), b("B", 0), c("C", 0);
    EXPECT_TRUE(parent.addChild(&a));
    EXPECT_TRUE(parent.addChild(&b));
    EXPECT_TRUE(parent.addChild(&c));
    EXPECT_EQ((std::vector<std::string>{"C", "B", "A"}), childNames(&parent));
    EXPECT_EQ((std::vector<std::string>{"p", "C", "B", "A"}), visitOrder(&parent));
    for (PCSNode* n : {&a, &b, &c})
        EXPECT_EQ(&parent, n->mParent);
    EXPECT_EQ(nullptr, a.mNextSibling);
    PCSNode::removeNodeFromTree(&parent, "A");
    PCSNode::removeNodeFromTree(&parent, "B");
    PCSNode::removeNodeFromTree(&parent, "C");
}

TEST(PCSNodeTest, AddChildMovesANodeFromItsOldParent)
{
    PCSNode first("first", 0), second("second", 0), x("x", 0), y("y", 0);
    first.addChild(&x);
    first.addChild(&y);
    // y stood in front of x in the old list. Its sibling link has to be reset, or the new list
    // would run on into x.
    EXPECT_TRUE(second.addChild(&y));
    EXPECT_EQ((std::vector<std::string>{"x"}), childNames(&first));
    EXPECT_EQ((std::vector<std::string>{"y"}), childNames(&second));
    EXPECT_EQ(&second, y.mParent);
    EXPECT_EQ(nullptr, y.mNextSibling);
    PCSNode::removeNodeFromTree(&first, "x");
    PCSNode::removeNodeFromTree(&second, "y");
}

TEST(PCSNodeTest, AddChildRefusesLoops)
{
    TestSupport::LogCapture capture;
    PCSNode top("top", 0), middle("middle", 0), bottom("bottom", 0);
    top.addChild(&middle);
    middle.addChild(&bottom);
    // top is already above bottom, and a loop would leave walks down the tree without an end. A
    // refused call must leave the links as they were.
    EXPECT_FALSE(bottom.addChild(&top));
    EXPECT_FALSE(bottom.addChild(&bottom));
    EXPECT_FALSE(top.addChild(nullptr));
    EXPECT_TRUE(capture.contains("top"));
    EXPECT_EQ(3, PCSNode::getTreeSize(&top));
    EXPECT_EQ(nullptr, top.mParent);
    EXPECT_EQ(nullptr, bottom.mFirstChild);
    // bottom goes first: once middle is detached, bottom could no longer be found from top.
    PCSNode::removeNodeFromTree(&top, "bottom");
    PCSNode::removeNodeFromTree(&top, "middle");
}

TEST(PCSNodeTest, NameMatchComparesWholeNamesUpToFortySevenCharacters)
{
    std::string const long60(60, 'q');
    std::string const first47 = long60.substr(0, 47);
    struct Row {
        std::string nodeName;
        std::string searched;
        bool found;
    };
    // Both names count only up to 47 characters, so 60 letters match their first 47, and those 47
    // match themselves with "zzz" added. A name of 46 does not match one of 47. Case matters, and
    // a shorter prefix is no match.
    std::vector<Row> const rows = {
        {"Button", "Button", true},
        {"Button", "button", false},
        {"Button", "Butt", false},
        {"Butt", "Button", false},
        {"", "", true},
        {"Button", "", false},
        {"", "Button", false},
        {long60, long60, true},
        {long60, first47, true},
        {first47, long60, true},
        {first47, first47 + "zzz", true},
        {first47.substr(0, 46), first47, false},
    };
    for (Row const& row : rows) {
        // The root is visited first, so its name must not match one of the searched names.
        PCSNode root("rootNode", 0), node(row.nodeName, 1);
        root.addChild(&node);
        EXPECT_EQ(row.found ? &node : nullptr, PCSNode::getNodeFromTree(&root, row.searched))
            << "'" << row.nodeName << "' searched as '" << row.searched << "'";
        PCSNode::removeNodeFromTree(&root, node.getName());
    }
}

TEST_F(PCSNodeTreeTest, SearchesVisitDepthFirstWithNewestChildFirst)
{
    EXPECT_EQ((std::vector<std::string>{"root", "c", "c1", "b", "b2", "b1", "a"}), visitOrder(&root));

    struct Row {
        int group;
        PCSNode* expected;
    };
    // Several nodes share groups 5 and 7: c is visited before c1, b2 and a, and b before b1.
    for (Row const& row : std::vector<Row>{{-1, &root}, {5, &c}, {7, &b}, {42, nullptr}})
        EXPECT_EQ(row.expected, PCSNode::getNodeFromTree(&root, row.group)) << row.group;
}

TEST_F(PCSNodeTreeTest, NameAndGroupSearchNeedsBoth)
{
    struct Row {
        std::string name;
        int group;
        PCSNode* expected;
    };
    // b2 exists with group 5, so asking for it with group 7 finds nothing.
    std::vector<Row> const rows = {
        {"b2", 5, &b2},
        {"b2", 7, nullptr},
        {"b1", 7, &b1},
        {"root", -1, &root},
        {"missing", 5, nullptr},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, PCSNode::getNodeFromTree(&root, row.name, row.group)) << row.name << "/" << row.group;
}

TEST_F(PCSNodeTreeTest, FirstMatchWinsForDuplicateNames)
{
    b1.setName("c1"); // later in visiting order than the real c1
    EXPECT_EQ(&c1, PCSNode::getNodeFromTree(&root, "c1"));
    b1.setName("b1");
}

TEST_F(PCSNodeTreeTest, SearchFromANodeAlsoCoversItsLaterSiblings)
{
    // a is the next sibling of b, not below it, yet the search reaches it.
    EXPECT_EQ(&a, PCSNode::getNodeFromTree(&b, "a"));
    EXPECT_EQ(&b2, PCSNode::getNodeFromTree(&b, "b2"));
    // The earlier sibling and the parent are not reached.
    EXPECT_EQ(nullptr, PCSNode::getNodeFromTree(&b, "c"));
    EXPECT_EQ(nullptr, PCSNode::getNodeFromTree(&b, "root"));
    EXPECT_EQ(nullptr, PCSNode::getNodeFromTree(nullptr, "a"));
    EXPECT_EQ(nullptr, PCSNode::getNodeFromTree(nullptr, 5));
}

TEST_F(PCSNodeTreeTest, CollectingStopsAtEachMatch)
{
    struct Row {
        int group;
        std::vector<PCSNode*> expected;
    };
    std::vector<Row> const rows = {
        // c matches, so neither c1 below it nor b and a after it are visited.
        {5, {&c}},
        // b matches; b2 below it is group 5 but hidden, a is after b.
        {7, {&b}},
        {-1, {&root}},
        {42, {}},
    };
    for (Row const& row : rows) {
        std::vector<PCSNode*> out;
        PCSNode::getNodesFromTree(&root, row.group, out);
        EXPECT_EQ(row.expected, out) << row.group;
    }
}

TEST_F(PCSNodeTreeTest, CollectingAppendsAndDescendsThroughNonMatches)
{
    // No longer in group 5, c and b let the walk through to their children.
    c.mGroupID = 1;
    b.mGroupID = 1;
    std::vector<PCSNode*> out = {&root};
    // The match at c1 ends only the list it stands in, so the walk goes on from c to b. There b2
    // matches and hides b1, and a follows. The entry already in out stays in front.
    PCSNode::getNodesFromTree(&root, 5, out);
    EXPECT_EQ((std::vector<PCSNode*>{&root, &c1, &b2, &a}), out);

    std::vector<Node*> typed;
    // The template form fills a vector of the derived type, so the caller needs no cast.
    PCSNode::getNodesFromTree<Node>(&root, 5, typed);
    EXPECT_EQ((std::vector<Node*>{&c1, &b2, &a}), typed);
}

TEST(PCSNodeTest, CollectingThreeSiblingsOfOneGroupYieldsOnlyTheFirst)
{
    Node root("root", -1), x("x", 5), y("y", 5), z("z", 5), under("under", 5);
    // z is attached last and so is visited first; its match hides both the node below it and y and
    // x after it.
    root.addChild(&x);
    root.addChild(&y);
    root.addChild(&z);
    z.addChild(&under);
    std::vector<Node*> out;
    PCSNode::getNodesFromTree(&root, 5, out);
    EXPECT_EQ((std::vector<Node*>{&z}), out);
    PCSNode::removeNodeFromTree(&root, "under");
    PCSNode::removeNodeFromTree(&root, "x");
    PCSNode::removeNodeFromTree(&root, "y");
    PCSNode::removeNodeFromTree(&root, "z");
}

TEST_F(PCSNodeTreeTest, RemovingDetachesFromAnyPlaceInTheList)
{
    struct Row {
        std::string name;
        std::vector<std::string> remaining;
    };
    std::vector<Row> const rows = {
        {"c", {"b", "a"}}, // first child
        {"b", {"c", "a"}}, // middle
        {"a", {"c", "b"}}, // last
    };
    for (Row const& row : rows) {
        PCSNode* removed = PCSNode::removeNodeFromTree(&root, row.name);
        ASSERT_NE(nullptr, removed) << row.name;
        EXPECT_STREQ(row.name.c_str(), removed->getName());
        EXPECT_EQ(row.remaining, childNames(&root)) << row.name;
        EXPECT_EQ(nullptr, removed->mParent);
        EXPECT_EQ(nullptr, removed->mNextSibling);
        // The removed node goes back in first, because the loop below finds nodes by searching
        // from root. Adding a, b and c in turn then gives c, b, a again.
        root.addChild(removed);
        // Put the list back in its fixture order for the next row.
        for (char const* n : {"a", "b", "c"})
            root.addChild(PCSNode::removeNodeFromTree(&root, n));
    }
}

TEST_F(PCSNodeTreeTest, RemovedNodeKeepsItsSubtree)
{
    PCSNode* removed = PCSNode::removeNodeFromTree(&root, "b", 7);
    EXPECT_EQ(&b, removed);
    EXPECT_EQ((std::vector<std::string>{"b2", "b1"}), childNames(&b));
    EXPECT_EQ(nullptr, PCSNode::getNodeFromTree(&root, "b2"));
    EXPECT_EQ(nullptr, PCSNode::removeNodeFromTree(&root, "b", 7));
    // Puts b back so that the fixture's destructor can find b, b1 and b2 from root.
    root.addChild(&b);
}

TEST_F(PCSNodeTreeTest, RemovingWhatIsNotThereChangesNothing)
{
    EXPECT_EQ(nullptr, PCSNode::removeNodeFromTree(&root, "missing"));
    // The name is there but with group 5, and both have to match.
    EXPECT_EQ(nullptr, PCSNode::removeNodeFromTree(&root, "b2", 7));
    EXPECT_EQ(7, PCSNode::getTreeSize(&root));
    // A parentless node is returned as it is.
    EXPECT_EQ(&root, PCSNode::removeNodeFromTree(&root, "root"));
    EXPECT_EQ(&c, root.mFirstChild);
}

TEST_F(PCSNodeTreeTest, TreeSizeCountsTheSubtreeOnly)
{
    struct Row {
        PCSNode* node;
        int size;
    };
    // b counts itself, b2 and b1 but not its later sibling a, unlike a search started from b.
    for (Row const& row : std::vector<Row>{{&root, 7}, {&b, 3}, {&c, 2}, {&a, 1}, {nullptr, 0}})
        EXPECT_EQ(row.size, PCSNode::getTreeSize(row.node)) << (row.node ? row.node->getName() : "null");
}

TEST(PCSNodeTest, TreeSizeOfTwoChildrenOneWithThreeIsSix)
{
    PCSNode top("top", 0), left("left", 0), right("right", 0), r1("r1", 0), r2("r2", 0), r3("r3", 0);
    top.addChild(&left);
    top.addChild(&right);
    right.addChild(&r1);
    right.addChild(&r2);
    right.addChild(&r3);
    EXPECT_EQ(6, PCSNode::getTreeSize(&top));
    EXPECT_EQ(4, PCSNode::getTreeSize(&right));
    // The children of right come before right itself, whose removal would take them out of reach
    // of top.
    for (char const* n : {"r1", "r2", "r3", "left", "right"})
        PCSNode::removeNodeFromTree(&top, n);
}

TEST(PCSNodeTest, PrintTreeLogsEachNodeWithItsChildren)
{
    TestSupport::LogCapture capture;
    PCSNode top("top", 0), x("x", 0), y("y", 0);
    top.addChild(&x);
    top.addChild(&y);
    PCSNode::printTree(&top);
    EXPECT_TRUE(capture.contains("top"));
    // Children are logged in list order, newest first.
    EXPECT_TRUE(capture.contains("y, x"));
    PCSNode::printTree(nullptr);
    PCSNode::removeNodeFromTree(&top, "x");
    PCSNode::removeNodeFromTree(&top, "y");
}

// top
//   n2
//     n21
//   n1         <- deleted with its subtree
//     n12
//       n121
//     n11
//   n0
class PCSNodeDeleteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = make("top");
        n0 = make("n0");
        n1 = make("n1");
        n2 = make("n2");
        top->addChild(n0);
        top->addChild(n1);
        top->addChild(n2);
        n1->addChild(make("n11"));
        PCSNode* n12 = make("n12");
        n1->addChild(n12);
        n12->addChild(make("n121"));
        n2->addChild(make("n21"));
    }
    // Runs before the list of names is destroyed, as the dying nodes still write to it. A null top
    // is accepted, for the test that has deleted the tree itself.
    void TearDown() override { PCSNode::deleteNodeAndChildrenFromTree(top); }

    // On the heap, because the tree functions and plain delete free these nodes.
    TrackedNode* make(char const* name) { return new TrackedNode(name, 0, &deleted); }

    std::vector<std::string> deleted;
    PCSNode* top = nullptr;
    PCSNode* n0 = nullptr;
    PCSNode* n1 = nullptr;
    PCSNode* n2 = nullptr;
};

TEST_F(PCSNodeDeleteTest, DeletesTheSubtreeBelowBeforeLaterSiblingsAndTheNode)
{
    PCSNode::deleteNodeAndChildrenFromTree(n1);
    // Below n1 comes n12: first its child n121, then its later sibling n11, then n12 itself, and
    // n1 last. The siblings of n1 stay, which leaves top, n0, n2 and n21.
    EXPECT_EQ((std::vector<std::string>{"n121", "n11", "n12", "n1"}), deleted);
    EXPECT_EQ((std::vector<std::string>{"n2", "n0"}), childNames(top));
    EXPECT_EQ(4, PCSNode::getTreeSize(top));
}

TEST_F(PCSNodeDeleteTest, DeletingTheTopDeletesEveryNode)
{
    PCSNode::deleteNodeAndChildrenFromTree(top);
    // Keeps TearDown from deleting the tree a second time.
    top = nullptr;
    // Children first, then later siblings, then the node: n2 waits for n21 and for n1, which
    // itself waits for its subtree and for n0.
    EXPECT_EQ((std::vector<std::string>{"n21", "n121", "n11", "n12", "n0", "n1", "n2", "top"}), deleted);
    PCSNode::deleteNodeAndChildrenFromTree(nullptr);
}

TEST_F(PCSNodeDeleteTest, PlainDeleteOfAnAttachedNodeLeavesItsNeighboursLinked)
{
    struct Row {
        char const* name;
        std::vector<std::string> remaining;
    };
    std::vector<Row> const rows = {
        {"n1", {"n2", "n0"}}, // middle of the list, with children
        {"n2", {"n1", "n0"}}, // first child
        {"n0", {"n2", "n1"}}, // last child
    };
    for (Row const& row : rows) {
        // Each row needs a whole tree. The list is cleared after TearDown, since deleting the old
        // tree fills it.
        TearDown();
        deleted.clear();
        SetUp();
        PCSNode* victim = PCSNode::getNodeFromTree(top, row.name);
        // Collected before the delete, which cuts the sibling links needed to walk the list.
        std::vector<PCSNode*> orphans;
        for (PCSNode* child = victim->mFirstChild; child; child = child->mNextSibling)
            orphans.push_back(child);

        delete victim;

        EXPECT_EQ(row.remaining, childNames(top)) << row.name;
        // Only the victim is recorded: a plain delete does not go down into the children.
        EXPECT_EQ((std::vector<std::string>{row.name}), deleted) << row.name;
        // Its children are left whole and parentless, for their owner to keep or delete.
        for (PCSNode* orphan : orphans) {
            EXPECT_EQ(nullptr, orphan->mParent) << orphan->getName();
            EXPECT_EQ(nullptr, orphan->mNextSibling) << orphan->getName();
            // No longer reachable from top, so TearDown would miss them.
            PCSNode::deleteNodeAndChildrenFromTree(orphan);
        }
        EXPECT_EQ(nullptr, PCSNode::getNodeFromTree(top, row.name));
    }
}

TEST_F(PCSNodeDeleteTest, PlainDeleteOfAChildLeavesNoLinkToIt)
{
    PCSNode* n21 = n2->mFirstChild;
    delete n21;
    EXPECT_EQ(nullptr, n2->mFirstChild);
    EXPECT_EQ(7, PCSNode::getTreeSize(top));
}

TEST(PCSNodeTest, CopyTakesLinksAndGroupButNotTheName)
{
    PCSNode parent("parent", 0), source("source", 9), child("child", 0);
    parent.addChild(&source);
    source.addChild(&child);

    // The copy points at parent and child, but they do not point back at it: parent still lists
    // source, and child still has source as its parent.
    PCSNode copy(source);
    EXPECT_STREQ("", copy.getName());
    EXPECT_EQ(9, copy.mGroupID);
    EXPECT_EQ(&parent, copy.mParent);
    EXPECT_EQ(&child, copy.mFirstChild);

    PCSNode target("target", 1);
    target = source;
    EXPECT_STREQ("target", target.getName());
    EXPECT_EQ(9, target.mGroupID);
    EXPECT_EQ(&parent, target.mParent);
    EXPECT_EQ(&child, target.mFirstChild);

    // Deleting a copy or deleting through it touches neither the source's
    // place in its list nor the source's children.
    PCSNode* heapCopy = new PCSNode(source);
    PCSNode::deleteNodeAndChildrenFromTree(heapCopy);
    EXPECT_EQ(&source, parent.mFirstChild);
    EXPECT_EQ(&child, source.mFirstChild);
    EXPECT_EQ(&source, child.mParent);

    // child is found through source, so it has to go first.
    PCSNode::removeNodeFromTree(&parent, "child");
    PCSNode::removeNodeFromTree(&parent, "source");
}

} // namespace
