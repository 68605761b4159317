#include "game/app/GameClock.h"

#include "platform/ovtv.h"

#include <ctime>

// Dates past 2038 need 64-bit seconds: a 32-bit build sets -D_TIME_BITS=64.
static_assert(sizeof(std::time_t) >= 8, "std::time_t must hold 64-bit seconds");

namespace Varno {

int64_t GameClock::frameMilliseconds() { return OVTV_SYSTEM_GetTimeMilliseconds(); }

std::time_t GameClock::calendarNow() { return static_cast<std::time_t>(OVTV_SYSTEM_GetCalendarTime()); }

unsigned GameClock::randomSeed() { return OVTV_SYSTEM_GetRandomSeed(); }

} // namespace Varno
