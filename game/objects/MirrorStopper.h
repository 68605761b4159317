// The mirror's twin that a temperature ray's beam passes straight through;
// for fluid it is an ordinary solid object.
#pragma once

#include "game/objects/Mirror.h"

namespace Varno {

class MirrorStopper : public Mirror {
public:
    MirrorStopper(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~MirrorStopper() override;
};

} // namespace Varno
