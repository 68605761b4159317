// The graphics flag's writes and the stored level's reading.
#include "game/app/GraphicsLevel.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PlatformManager.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"

#include <string>

namespace Varno {

using Tavrin::Logger;

namespace {

// False when the row is missing or unreadable.
bool readSetting(char const* name, int& value)
{
    // The result is at most one value, the second Settings field of the row whose first field
    // equals the name.
    Tavrin::DatabaseIterator row(GC::SettingsFieldNames[1], "Settings",
                                 GC::SettingsFieldNames[0] + "=" + Tavrin::DatabaseManager::quote(name));
    if (!row.next() || row.isNullAtIndex(0))
        return false;
    // Written only once a value is there, so on a false return the caller's default stands.
    value = row.getIntAtIndex(0);
    return true;
}

} // namespace

void GraphicsLevel::setFlag(unsigned int flag)
{
    Tavrin::PlatformManager* platform = Tavrin::PlatformManager::getInstancePtr();
    platform->setGraphicsLevel(flag);
    // The mask is rebuilt from all its words because or-ing in the new flag would keep the old
    // one: 512 followed by 64 would give 576. The level is set first, since the mask reads it
    // back.
    platform->mPlatformFlags = platform->mPlatformWord1 | platform->mDisplayClass | platform->mPlatformWord3 |
                               platform->mPlatformWord4 | platform->getGraphicsLevel();
}

unsigned int GraphicsLevel::flagForLevel(int level)
{
    // Tested from the top down, so the unnamed level 3 falls through to medium.
    if (level >= GL_HIGH)
        return GF_HIGH;
    if (level >= GL_MEDIUM)
        return GF_MEDIUM;
    return GF_LOW;
}

bool GraphicsLevel::applyStored()
{
    int level = -1;
    if (!readSetting("Graphics", level) || level < 0)
        return false;
    setFlag(flagForLevel(level));
    int framerate = 1;
    // Optional: without this row the current frame-rate class stays, and the 1 above is not
    // applied. Any stored value but 0 becomes 1.
    if (readSetting("TargetFramerate", framerate))
        GameSettings::TargetFramerate = framerate != 0 ? 1 : 0;
    Logger::printf(Logger::TAG_GAME, Logger::LOG_TRACE, "GraphicsLevel: stored level %d, flag %u, frame-rate class %d",
                   level, flagForLevel(level), GameSettings::TargetFramerate);
    return true;
}

} // namespace Varno
