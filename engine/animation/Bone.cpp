// Bones: named nodes of group 2 below a skeleton.
#include "engine/animation/Bone.h"

namespace Tavrin {

Bone::Bone(std::string const& name, int groupID) : Node(name, groupID), mSkeleton(nullptr) {}

} // namespace Tavrin
