// The scene graph's root ownership and its lookups from the root down.
#include "engine/graphics/SceneGraph.h"

#include <algorithm>
#include <cstring>

namespace Tavrin {

SceneGraph::SceneGraph()
    : SceneGraph("Scene_Graph")
{
}

SceneGraph::SceneGraph(std::string const& name)
    : mRoot(new Node("Root", -1))
{
    _setName(name);
}

// Leaves the root null instead of sharing it, since both graphs would otherwise delete the same
// tree in their destructors.
SceneGraph::SceneGraph(SceneGraph const&)
    : mRoot(nullptr)
{
    mName[0] = '\0';
}

SceneGraph& SceneGraph::operator=(SceneGraph const&)
{
    return *this;
}

SceneGraph::~SceneGraph()
{
    PCSNode::deleteNodeAndChildrenFromTree(mRoot);
}

void SceneGraph::_setName(std::string const& name)
{
    // Longer names are cut to leave room for the terminator: a name of 40 characters keeps its
    // first 27.
    size_t const count = std::min(name.size(), static_cast<size_t>(NAME_LENGTH - 1));
    std::memcpy(mName, name.data(), count);
    mName[count] = '\0';
}

Node* SceneGraph::getNodeByName(std::string const& name)
{
    // The cast gives null for a match that is not a Node, so callers have to test the result
    // before using it.
    return dynamic_cast<Node*>(PCSNode::getNodeFromTree(mRoot, name));
}

Node* SceneGraph::getNodeByNameAndGroupID(std::string const& name, int groupID)
{
    return dynamic_cast<Node*>(PCSNode::getNodeFromTree(mRoot, name, groupID));
}

Node* SceneGraph::getFirstNodeWithGroupID(int groupID)
{
    return dynamic_cast<Node*>(PCSNode::getNodeFromTree(mRoot, groupID));
}

void SceneGraph::getNodesWithGroupID(int groupID, std::vector<Node*>& out)
{
    PCSNode::getNodesFromTree<Node>(mRoot, groupID, out);
}

} // namespace Tavrin
