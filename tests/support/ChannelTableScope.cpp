/*
 * Saves the music track while the members are initialised, before the constructor empties it, so
 * that the destructor can put it back after its own reset.
 */
#include "support/ChannelTableScope.h"

#include "engine/sound/ChannelTable.h"
#include "engine/sound/SoundManager.h"

namespace TestSupport {

ChannelTableScope::ChannelTableScope() : mMusicTrack(Tavrin::_getCurrentMusicTrack())
{
    reset();
    Tavrin::_setCurrentMusicTrack("");
}

ChannelTableScope::~ChannelTableScope()
{
    reset();
    Tavrin::_setCurrentMusicTrack(mMusicTrack);
}

void ChannelTableScope::reset()
{
    Tavrin::SoundManager::teardown();
    Tavrin::_resetChannelTable();
}

} // namespace TestSupport
