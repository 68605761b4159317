// The platform callbacks: pointer and keys into the screen manager, system
// messages into the loop flag and the cursor, media events into the sound
// channel table and the music.
#include "game/app/PlatformCallbacks.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/ChannelTable.h"

#include <string>
#include "game/app/FrameLoopFlags.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"

using Tavrin::ChannelState;
using Tavrin::ScreenCoord;
using Tavrin::ScreenManager;
using Tavrin::Vector2;

Touch g_Touches[10] = {};
int trial = 0;

namespace {

// Platform pixels as fractions of the screen; the screen manager scales them back.
Vector2 screenFraction(int x, int y)
{
    return Vector2(x / ScreenCoord::sScreenSize.x, y / ScreenCoord::sScreenSize.y);
}

} // namespace

int MsgEventHandler(int messageType, ...)
{
    switch (messageType) {
    case OVTV_SYSTEM_MSG_CUSTOM_CURSOR:
        OVTV_SYSTEM_SetCursorShape(OVTV_CURSOR_SHAPE_CUSTOM, 0, 0);
        break;
    case OVTV_SYSTEM_MSG_DEFAULT_CURSOR:
        if (Varno::GameSettings::terminatingApp)
            OVTV_SYSTEM_SetCursorShape(OVTV_CURSOR_SHAPE_DEFAULT, 0, 0);
        break;
    case OVTV_SYSTEM_MSG_QUIT:
        iDeviceExit = 1;
        OpenGLES_Stop();
        OVTV_SYSTEM_SetCursorShape(OVTV_CURSOR_SHAPE_DEFAULT, 0, 0);
        break;
    case OVTV_SYSTEM_MSG_CONTEXT_LOST:
        onGraphicsContextLost();
        break;
    default:
        break;
    }
    return 0;
}

void onGraphicsContextLost()
{
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                           "onGraphicsContextLost: the graphics context lost its objects; the textures are reloaded");
    // A deleted object's binding falls back to 0; a cache that still named
    // it would skip binding a new object that gets the same name.
    Tavrin::GraphicsGL::State& state = Tavrin::GraphicsGL::getState();
    for (Tavrin::GraphicsGL::TextureUnitState& unit : state.textureUnits)
        unit.boundTexture = 0;
    state.boundFramebuffer = 0;
    Tavrin::TextureManager::getInstancePtr()->invalidateTextures();
    if (ScreenManager::getScreenWithName(Varno::ST_GRAPHICS_CONTEXT_RESTORE) != nullptr)
        return;
    ScreenManager::pushScreen(Varno::ST_GRAPHICS_CONTEXT_RESTORE);
    ScreenManager::commitScreenChanges();
}

int KeyEventCallback(int keyCode, int condition, void* extraInfo)
{
    (void)extraInfo;
    if (keyCode == OVTV_KEY_BACK && condition == OVTV_CONDITION_PRESS)
        ScreenManager::backButtonOnRemotePressed();
    return 1;
}

int MouseEventCallback(int x, int y, int keyCode, int condition, void* extraInfo)
{
    Touch& touch = g_Touches[0];
    bool const pressed = condition == OVTV_CONDITION_PRESS;
    if (pressed || condition == OVTV_CONDITION_RELEASE) {
        if (keyCode == OVTV_KEY_POINTER_SELECT || keyCode == OVTV_KEY_SELECT_OK) {
            touch.down = pressed;
            if (pressed)
                ScreenManager::touchDown(0, screenFraction(x, y));
            else
                ScreenManager::touchUp(0, screenFraction(x, y));
            touch.x = x;
            touch.y = y;
        } else if (keyCode == OVTV_KEY_BACK && pressed) {
            ScreenManager::backButtonOnRemotePressed();
        }
    }

    // 6 is the remote's second kind of motion report.
    if (touch.down && (condition == OVTV_CONDITION_MOVE || condition == 6)) {
        ScreenManager::touchMoved(0, screenFraction(x, y), screenFraction(touch.x, touch.y));
        touch.x = x;
        touch.y = y;
    } else if (extraInfo != nullptr) {
        OVTV_SYSTEM_EVENT_INFO const* info = static_cast<OVTV_SYSTEM_EVENT_INFO const*>(extraInfo);
        if (info->eventType == OVTV_EVENT_TYPE_WHEEL) {
            if (info->amount > 0)
                ScreenManager::scrollWheelUp();
            else if (info->amount < 0)
                ScreenManager::scrollWheelDown();
        }
    }
    return 1;
}

void _MediaEventCallback(OVTV_CHANNEL channel, int message)
{
    // Channels outside the table read as "no channel" and are left alone.
    ChannelState const status = Tavrin::_getChannelStatus(channel);
    uint32_t const bufferSize = Tavrin::_getChannelSoundBufferSize(channel);
    switch (message) {
    case OVTV_MEDIA_EVENT_CHANNEL_FINISHED:
        // A channel fed a looping sound runs dry between chunks; it stays busy.
        if (status != Tavrin::CHANNEL_FREE && status != Tavrin::CHANNEL_NONE && bufferSize == 0)
            Tavrin::_setChannelStatus(channel, Tavrin::CHANNEL_FREE);
        break;
    case OVTV_MEDIA_EVENT_MUSIC_STARTED:
        if (channel == 0)
            trial = 0;
        break;
    case OVTV_MEDIA_EVENT_NEXT_CHUNK:
        if (bufferSize != 0)
            Tavrin::playBufferOnChannel(channel);
        break;
    case OVTV_MEDIA_EVENT_MUSIC_ERROR:
        if (channel == 0 && OVTV_MEDIA_Stop(0) == 0) {
            std::string const& track = Tavrin::_getCurrentMusicTrack();
            // At most three restarts until the music reports it started again.
            if (!track.empty() && trial <= 2 && OVTV_MEDIA_PlayFile(0, track.c_str(), 0) == 0)
                ++trial;
        }
        break;
    default:
        break;
    }
}
