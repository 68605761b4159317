// A node that puts a picture on screen: it queues itself into a sprite batch on
// its own draw layer. Sprites, skeletons and widgets are drawable nodes.
#pragma once

#include "engine/graphics/Node.h"

#include <string>

namespace Tavrin {

class SpriteBatch;

class DrawableNode : public Node {
public:
    DrawableNode();
    DrawableNode(std::string const& name, int groupID);
    DrawableNode(DrawableNode const& other) = default;
    DrawableNode& operator=(DrawableNode const& other) = default;
    ~DrawableNode() override = default;

    virtual void setLayer(int layer);
    int getLayer() const { return mLayer; }
    virtual void draw(SpriteBatch* batch) = 0;

    int mLayer; // sprite-batch layer the node draws into
};

} // namespace Tavrin
