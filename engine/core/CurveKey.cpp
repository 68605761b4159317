// Continuity names as curve assets write them.
#include "engine/core/CurveKey.h"

namespace Tavrin {

int CurveKey::curveContinuityFromString(std::string& text)
{
    return text == "Step" ? CONTINUITY_STEP : CONTINUITY_SMOOTH;
}

} // namespace Tavrin
