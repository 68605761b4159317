// Checks a dial's damping before it is applied.
#include "engine/widgets/WidgetDamping.h"

#include "engine/core/Logger.h"

namespace Tavrin {

float WidgetDamping::settling(float& damping, char const* who)
{
    if (damping >= 0.0f && damping < 1.0f)
        return damping;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "%s: damping %f would not settle; using %f", who, damping, DEFAULT);
    damping = DEFAULT;
    return damping;
}

} // namespace Tavrin
