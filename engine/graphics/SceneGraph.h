// Owns a tree of nodes under a root named "Root" and finds nodes in it by name
// and group id. Every screen's widget manager is built on one.
#pragma once

#include "engine/graphics/Node.h"

#include <string>
#include <vector>

namespace Tavrin {

class SceneGraph {
public:
    static constexpr int NAME_LENGTH = 28; // 27 characters and the terminator

    SceneGraph();
    explicit SceneGraph(std::string const& name);
    // Copies share nothing: a copy starts with no root and an empty name,
    // and an assigned graph keeps its own tree and name.
    SceneGraph(SceneGraph const& other);
    SceneGraph& operator=(SceneGraph const& other);
    // Deletes the root and every node still attached below it.
    ~SceneGraph();

    // The root takes part in every search, so "Root" and group -1 find it.
    Node* getNodeByName(std::string const& name);
    Node* getNodeByNameAndGroupID(std::string const& name, int groupID);
    Node* getFirstNodeWithGroupID(int groupID);
    void getNodesWithGroupID(int groupID, std::vector<Node*>& out);

    Node* mRoot;
    char mName[NAME_LENGTH];

private:
    void _setName(std::string const& name);
};

} // namespace Tavrin
