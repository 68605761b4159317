// The drawable node's layer; drawing itself belongs to each kind of drawable.
#include "engine/graphics/DrawableNode.h"

namespace Tavrin {

DrawableNode::DrawableNode()
    : DrawableNode("defaultNode", -1)
{
}

DrawableNode::DrawableNode(std::string const& name, int groupID)
    : Node(name, groupID)
    , mLayer(0)
{
}

void DrawableNode::setLayer(int layer)
{
    mLayer = layer;
}

} // namespace Tavrin
