// A tree node with a place in the world: local position, scale and angle
// (radians, counter-clockwise, y up) and a lazily rebuilt world transform.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/graphics/PCSNode.h"

#include <string>

namespace Tavrin {

class Node : public PCSNode {
public:
    Node();
    Node(std::string const& name, int groupID);
    // Copies take links, group id, transform and flags; not the name.
    Node(Node const& other) = default;
    Node& operator=(Node const& other) = default;
    ~Node() override = default;

    // Each marks the cached world values that the change makes stale.
    virtual void setLocalPosition(Vector2 const& position);
    virtual void setLocalScale(Vector2 const& scale);
    virtual void setLocalAngle(float const& angle);
    virtual void applyPositionOffset(Vector2 const& offset);
    virtual void applyScaleOffset(Vector2 const& offset);
    virtual void applyAngleOffset(float const& offset);

    // Set the flag of this node and of its whole subtree.
    void setWorldPosDirty(bool dirty);
    void setWorldScaleDirty(bool dirty);
    void setWorldAngleDirty(bool dirty);

    Vector2 getLocalPosition() const { return mLocalPosition; }
    Vector2 getLocalScale() const { return mLocalScale; }
    float getLocalAngle() const { return mLocalAngle; }
    Vector2 getWorldPosition();
    Vector2 getWorldScale();
    float getWorldAngle();

    // Node space to world space and back. The inverses undo the scale before
    // the rotation, so they are exact only for a uniform scale or no angle.
    Vector2 transformPoint(Vector2 const& point);
    Vector2 transformVector(Vector2 const& vector);
    Vector2 inverseTransformPoint(Vector2 const& point);
    Vector2 inverseTransformVector(Vector2 const& vector);

    Vector2 mLocalPosition;
    Vector2 mLocalScale;
    Vector2 mWorldPosition;
    Vector2 mWorldScale;
    float mLocalAngle;
    float mWorldAngle;
    bool mWorldPosDirty;
    bool mWorldScaleDirty;
    bool mWorldAngleDirty;

private:
    // The parent as a node; null for a root or a parent that has no transform.
    Node* _parentNode() const;
    // Marks the world position of every child and its subtree.
    void _markChildrenPosDirty();
    // Zero for a component too small to divide by.
    Vector2 _inverseWorldScale();
};

} // namespace Tavrin
