// The one record of the last reset's outcome.
#include "game/app/ProgressResetResult.h"

namespace Varno {

bool ProgressResetResult::sSucceeded = false;

} // namespace Varno
