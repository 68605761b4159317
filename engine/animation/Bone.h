// One bone of a skeleton: a plain scene-graph node that knows its skeleton,
// moved by the skeleton's animations and carrying child bones and sprites.
#pragma once

#include "engine/graphics/Node.h"

#include <string>

namespace Tavrin {

class Skeleton;

class Bone : public Node {
public:
    // The node group id that marks bones among scene-graph nodes.
    static constexpr int GROUP_ID = 2;

    explicit Bone(std::string const& name, int groupID = GROUP_ID);
    ~Bone() override = default;

    void setSkeleton(Skeleton* skeleton) { mSkeleton = skeleton; }

    Skeleton* mSkeleton; // not owned
};

} // namespace Tavrin
