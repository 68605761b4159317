// The mirror stopper: a mirror under its own type, which the beam passes.
#include "game/objects/MirrorStopper.h"

namespace Varno {

MirrorStopper::MirrorStopper(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale)
    : Mirror(position, angle, scale, OT_MIRROR_STOPPER)
{
}

MirrorStopper::~MirrorStopper() = default;

} // namespace Varno
