// Section timing is compiled out: every hook returns at once.
#include "engine/core/ProfileTimer.h"

namespace Tavrin {

void ProfileTimer::reserve(unsigned int) {}

void ProfileTimer::startSection(unsigned int) {}

void ProfileTimer::stopSection(unsigned int) {}

void ProfileTimer::reset() {}

void ProfileTimer::printLog() {}

} // namespace Tavrin
