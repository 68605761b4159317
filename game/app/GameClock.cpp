#include "game/app/GameClock.h"

#include "platform/ovtv.h"

namespace Varno {

int64_t GameClock::frameMilliseconds() { return OVTV_SYSTEM_GetTimeMilliseconds(); }

std::time_t GameClock::calendarNow() { return static_cast<std::time_t>(OVTV_SYSTEM_GetCalendarTime()); }

unsigned GameClock::randomSeed() { return OVTV_SYSTEM_GetRandomSeed(); }

} // namespace Varno
