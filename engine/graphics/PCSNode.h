// The bare tree node every positioned thing hangs from: parent, first child and
// next sibling links, a group id and a short name, plus the tree searches.
#pragma once

#include <string>
#include <vector>

namespace Tavrin {

class PCSNode {
public:
    // Room for 47 characters and the terminator; longer names are cut.
    static constexpr int NAME_LENGTH = 48;
    static constexpr int MAX_NAME_CHARS = NAME_LENGTH - 1;

    PCSNode();
    PCSNode(std::string const& name, int groupID);
    // A copy takes the links and the group id but starts with an empty name.
    PCSNode(PCSNode const& other);
    // Takes the links and the group id; the target keeps its own name.
    PCSNode& operator=(PCSNode const& other);
    // Unlinks the node from its parent's child list and leaves its children
    // parentless, so that a plain delete leaves no dangling link behind.
    virtual ~PCSNode();

    // The child goes to the front of the list. A child still hanging under
    // another parent is detached from it first. Refused (false) for a null
    // child, the node itself, or one of its ancestors, which would make a loop.
    bool addChild(PCSNode* child);

    void setName(std::string const& name);
    char const* getName() const { return mName; }

    static PCSNode* getNodeFromTree(PCSNode* start, std::string const& name);
    static PCSNode* getNodeFromTree(PCSNode* start, std::string const& name, int groupID);
    static PCSNode* getNodeFromTree(PCSNode* start, int groupID);
    // Does not descend into a matching node, nor visit the siblings after it.
    static void getNodesFromTree(PCSNode* start, int groupID, std::vector<PCSNode*>& out);
    template <class T>
    static void getNodesFromTree(PCSNode* start, int groupID, std::vector<T*>& out)
    {
        std::vector<PCSNode*> found;
        getNodesFromTree(start, groupID, found);
        for (PCSNode* node : found) {
            if (T* converted = dynamic_cast<T*>(node))
                out.push_back(converted);
        }
    }

    // The caller owns the returned node and its subtree.
    static PCSNode* removeNodeFromTree(PCSNode* start, std::string const& name);
    static PCSNode* removeNodeFromTree(PCSNode* start, std::string const& name, int groupID);
    static void deleteNodeAndChildrenFromTree(PCSNode* node);
    static int getTreeSize(PCSNode* node);
    static void printTree(PCSNode* node);

    PCSNode* mParent;
    PCSNode* mFirstChild;
    PCSNode* mNextSibling;
    int mGroupID;
    char mName[NAME_LENGTH];

private:
    static bool _nameMatches(char const* nodeName, std::string const& name);
    static PCSNode* _depthFirstNameSearch(PCSNode* start, std::string const& name);
    static PCSNode* _depthFirstNameSearchWithGroupID(PCSNode* start, std::string const& name, int groupID);
    static PCSNode* _depthFirstGroupIDSearch(PCSNode* start, int groupID);
    static void _depthFirstGroupIDSearchMultipleResults(PCSNode* start, int groupID, std::vector<PCSNode*>& out);
    static void _recursiveDelete(PCSNode* node);
    // Takes the node out of its parent's child list; it keeps its own children.
    static void _detach(PCSNode* node);
    // True when the child list is this node's own: a copy carries links to
    // another node's children, which are not its to change.
    bool _ownsChildList() const;
};

} // namespace Tavrin
