// The node's local transform and the world transform cached from its ancestors.
#include "engine/graphics/Node.h"

#include <cmath>

namespace Tavrin {

namespace {

// Turns v by an angle in radians, counter-clockwise with y up: (1, 0) at a quarter turn becomes
// (0, 1). The inverse transforms pass a negated angle to turn back.
Vector2 rotate(Vector2 const& v, float angle)
{
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Applies the flag to every node of the subtree below and including start.
// A child without a transform is walked through, its nodes below still marked.
void markSubtree(PCSNode* start, bool Node::*flag, bool dirty)
{
    if (Node* node = dynamic_cast<Node*>(start))
        node->*flag = dirty;
    // Walks the children only, so siblings of start keep their flags. A node that already has the
    // flag does not stop the walk; the whole subtree is written on each call.
    for (PCSNode* child = start->mFirstChild; child; child = child->mNextSibling)
        markSubtree(child, flag, dirty);
}

} // namespace

Node::Node()
    : Node("defaultNode", -1)
{
}

// Local and world values start out equal, which is why a node without a parent can begin with its
// flags clear.
Node::Node(std::string const& name, int groupID)
    : PCSNode(name, groupID)
    , mLocalPosition(0.0f, 0.0f)
    , mLocalScale(1.0f, 1.0f)
    , mWorldPosition(0.0f, 0.0f)
    , mWorldScale(1.0f, 1.0f)
    , mLocalAngle(0.0f)
    , mWorldAngle(0.0f)
    , mWorldPosDirty(false)
    , mWorldScaleDirty(false)
    , mWorldAngleDirty(false)
{
}

void Node::setLocalPosition(Vector2 const& position)
{
    mLocalPosition = position;
    setWorldPosDirty(true);
}

void Node::applyPositionOffset(Vector2 const& offset)
{
    mLocalPosition += offset;
    setWorldPosDirty(true);
}

// A new scale moves the children, whose positions are multiplied by it, but not the node itself,
// whose position depends on its parent's scale. So the scale goes stale for the whole subtree and
// the position only below this node. Angles follow the same split.
void Node::setLocalScale(Vector2 const& scale)
{
    mLocalScale = scale;
    setWorldScaleDirty(true);
    _markChildrenPosDirty();
}

void Node::applyScaleOffset(Vector2 const& offset)
{
    mLocalScale += offset;
    setWorldScaleDirty(true);
    _markChildrenPosDirty();
}

void Node::setLocalAngle(float const& angle)
{
    mLocalAngle = angle;
    setWorldAngleDirty(true);
    _markChildrenPosDirty();
}

void Node::applyAngleOffset(float const& offset)
{
    mLocalAngle += offset;
    setWorldAngleDirty(true);
    _markChildrenPosDirty();
}

// Passing false only clears the flags: nothing is recomputed, and getWorldPosition then returns
// whatever the cache holds.
void Node::setWorldPosDirty(bool dirty)
{
    markSubtree(this, &Node::mWorldPosDirty, dirty);
}

void Node::setWorldScaleDirty(bool dirty)
{
    markSubtree(this, &Node::mWorldScaleDirty, dirty);
}

void Node::setWorldAngleDirty(bool dirty)
{
    markSubtree(this, &Node::mWorldAngleDirty, dirty);
}

void Node::_markChildrenPosDirty()
{
    for (PCSNode* child = mFirstChild; child; child = child->mNextSibling)
        markSubtree(child, &Node::mWorldPosDirty, true);
}

Node* Node::_parentNode() const
{
    return dynamic_cast<Node*>(mParent);
}

// Climbs through the parents until one has a clean flag, then fills the caches on the way back. A
// parent's world scale of 2 and a local scale of 3 give 6.
Vector2 Node::getWorldScale()
{
    if (mWorldScaleDirty) {
        Node* parent = _parentNode();
        Vector2 const parentScale = parent ? parent->getWorldScale() : Vector2(1.0f, 1.0f);
        mWorldScale = parentScale * mLocalScale;
        mWorldScaleDirty = false;
    }
    return mWorldScale;
}

float Node::getWorldAngle()
{
    if (mWorldAngleDirty) {
        Node* parent = _parentNode();
        mWorldAngle = mLocalAngle + (parent ? parent->getWorldAngle() : 0.0f);
        mWorldAngleDirty = false;
    }
    return mWorldAngle;
}

// For example, local (1, 0) under a parent at (10, 0) with scale 2 and a quarter turn is scaled to
// (2, 0), rotated to (0, 2) and placed at (10, 2).
Vector2 Node::getWorldPosition()
{
    if (mWorldPosDirty) {
        Node* parent = _parentNode();
        if (parent) {
            // Scale, then rotate, then translate, all by the parent's values.
            Vector2 const scaled = parent->getWorldScale() * mLocalPosition;
            mWorldPosition = parent->getWorldPosition() + rotate(scaled, parent->getWorldAngle());
        } else {
            mWorldPosition = mLocalPosition;
        }
        mWorldPosDirty = false;
    }
    return mWorldPosition;
}

Vector2 Node::transformVector(Vector2 const& vector)
{
    return rotate(getWorldScale() * vector, getWorldAngle());
}

Vector2 Node::transformPoint(Vector2 const& point)
{
    return getWorldPosition() + transformVector(point);
}

// One component too small to divide by makes both zero, so the inverse transforms then give (0, 0)
// instead of huge or infinite values.
Vector2 Node::_inverseWorldScale()
{
    Vector2 const scale = getWorldScale();
    if (std::fabs(scale.x) > 0.00001f && std::fabs(scale.y) >= 0.00001f)
        return Vector2(1.0f / scale.x, 1.0f / scale.y);
    return Vector2(0.0f, 0.0f);
}

Vector2 Node::inverseTransformVector(Vector2 const& vector)
{
    return rotate(_inverseWorldScale() * vector, -getWorldAngle());
}

Vector2 Node::inverseTransformPoint(Vector2 const& point)
{
    return rotate(_inverseWorldScale() * (point - getWorldPosition()), -getWorldAngle());
}

} // namespace Tavrin
