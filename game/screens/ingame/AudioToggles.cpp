// The audio switches shared by the settings screen and the pause menu.
#include "game/screens/ingame/AudioToggles.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Color.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/VoiceController.h"
#include "game/screens/ingame/NotificationSingleton.h"

namespace Varno {

using Tavrin::Logger;

// Turns a press on an audio switch into a changed setting, an analytics event, a stored value and
// updated toggles. handle drives it: rowFor finds the switch's flag and names, switchSetting
// changes the flag and whatever goes with it, and the remaining steps report, store and show the
// result. Sound, music and voice are shown from the sound manager's volumes and not from their
// flags, so the volumes must change before updateButtons runs. Flags and volumes are global state,
// so both screens that carry the switches see the same values.
float const AudioToggles::SUBTITLE_NOTICE_TIME = 2.0f;

namespace {

// flag points at the live setting, so the static table reads its current value on each press. row
// is the name in the Settings table; onType and offType are the analytics types.
struct ToggleRow {
    int id;
    bool* flag;
    char const* row;
    char const* onType;
    char const* offType;
};

ToggleRow const* rowFor(int id)
{
    static ToggleRow const rows[] = {
        {AudioToggles::TI_SOUND, &GameSettings::soundOn, "AudioOn", "audio_on", "audio_off"},
        {AudioToggles::TI_MUSIC, &GameSettings::musicOn, "MusicOn", "music_on", "music_off"},
        {AudioToggles::TI_VOICE, &GameSettings::voiceOn, "VoiceOn", "voice_on", "voice_off"},
        {AudioToggles::TI_SUBTITLES, &GameSettings::subtitlesOn, "SubtitlesOn", "subtitles_on", "subtitles_off"},
    };
    for (ToggleRow const& row : rows)
        if (row.id == id)
            return &row;
    // Null marks an id that is no audio switch, which handle passes on as false.
    return nullptr;
}

// fromMenu matters for music alone; the other switches ignore it.
void switchSetting(int id, bool on, bool fromMenu)
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    switch (id) {
    case AudioToggles::TI_SOUND:
        sounds->setSoundVolume(on ? GC::SFX_VOL : 0.0f);
        GameSettings::soundOn = on;
        // After the volume, so the click is heard exactly when sound is on.
        sounds->playSoundFromGroup(AudioToggles::AG_CLICK_SOUND, 1.0f, 1.0f);
        break;
    case AudioToggles::TI_MUSIC:
        if (!on) {
            // The volume goes to zero even when nothing is playing, because updateButtons reads it
            // to show this switch as off.
            sounds->setMusicVolume(0.0f);
            GameSettings::musicOn = false;
            if (sounds->isMusicPlaying())
                sounds->stopMusic();
            break;
        }
        sounds->setMusicVolume(GC::MUSIC_VOL);
        GameSettings::musicOn = true;
        if (fromMenu) {
            sounds->playMusicFromGroup(AudioToggles::AG_MENU_MUSIC, true);
        } else {
            // Heard once the level resumes.
            sounds->playCurrentTrackInGroup(AudioToggles::AG_LEVEL_MUSIC);
            sounds->pauseMusic();
        }
        break;
    case AudioToggles::TI_VOICE:
        if (!on) {
            sounds->setVoiceVolume(0.0f);
            GameSettings::voiceOn = false;
            break;
        }
        GameSettings::voiceOn = true;
        // Outside a level the sample line comes from the first pack.
        if (Tavrin::ScreenManager::getScreenWithName(ST_GAME) == nullptr)
            GameSettings::currentLevelPackIndex = 0;
        // Volume and unblocking come before the event, so the sample line is requested with voices
        // already on.
        sounds->setVoiceVolume(GC::VOICE_VOL);
        sounds->setVoicesBlocked(false);
        VoiceController::getInstancePtr()->notifyEvent(GC::VOICE_LOCATION_LEVEL_EVENT, "got_gnome", false, true,
                                                       0.0f);
        break;
    case AudioToggles::TI_SUBTITLES:
        GameSettings::subtitlesOn = on;
        if (on)
            NotificationSingleton::getInstancePtr()->showSubtitle(Tavrin::TextManager::getString("SUBTITLES_ON"),
                                                                  AudioToggles::SUBTITLE_NOTICE_TIME,
                                                                  Tavrin::Color::Black);
        break;
    default:
        break;
    }
}

Tavrin::Widget_Toggle* toggleIn(Tavrin::WidgetManager* manager, int id)
{
    // A missing manager, a missing widget and a widget of another kind all come out as null, so
    // updateButtons can skip toggles a layout does not have.
    return manager != nullptr ? dynamic_cast<Tavrin::Widget_Toggle*>(manager->getWidget(id)) : nullptr;
}

} // namespace

bool AudioToggles::handle(int widgetId, Tavrin::WidgetManager* manager, bool fromMenu)
{
    ToggleRow const* row = rowFor(widgetId);
    if (row == nullptr)
        return false;
    // The flag decides, not the toggle the player sees.
    bool const on = !*row->flag;
    // on is worked out beforehand because this call changes the flag. Pressing subtitles while its
    // flag is set gives on = false: the flag is cleared, "subtitles_off" is sent and SubtitlesOn
    // is written as 0. The buttons come last, since they show the new state.
    switchSetting(widgetId, on, fromMenu);
    sendSettingsEvent(on ? row->onType : row->offType);
    writeSettingsRow(row->row, on ? 1 : 0);
    updateButtons(manager);
    // True says that the id was an audio switch, even when its row could not be stored.
    return true;
}

void AudioToggles::updateButtons(Tavrin::WidgetManager* manager)
{
    Tavrin::SoundManager const* sounds = Tavrin::SoundManager::getInstancePtr();
    struct Shown {
        int id;
        bool on;
    };
    for (Shown const& shown : {Shown{TI_SOUND, sounds->mSoundVolume > 0.0f}, Shown{TI_MUSIC, sounds->mMusicVolume > 0.0f},
                               Shown{TI_VOICE, sounds->mVoiceVolume > 0.0f},
                               Shown{TI_SUBTITLES, GameSettings::subtitlesOn}}) {
        Tavrin::Widget_Toggle* toggle = toggleIn(manager, shown.id);
        if (toggle == nullptr)
            continue;
        toggle->setOn(shown.on);
        // The label's id follows from the toggle's: sound is 110, so its label is 310.
        updateToggleLabel(manager, toggle, shown.id + LABEL_OFFSET);
    }
}

void AudioToggles::updateToggleLabel(Tavrin::WidgetManager* manager, Tavrin::Widget_Toggle* toggle, int labelId)
{
    if (manager == nullptr || toggle == nullptr)
        return;
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(manager->getWidget(labelId));
    if (label == nullptr)
        return;
    bool const on = toggle->isOn();
    label->setText(Tavrin::TextManager::getString(on ? "ON" : "OFF"));
    label->setAlignment(label->getVAlign(), on ? Tavrin::Widget_Label::HA_RIGHT : Tavrin::Widget_Label::HA_LEFT);
    // Comes after the new text and alignment, since both bear on where the text starts.
    label->_setTextTopLeft();
}

void AudioToggles::sendSettingsEvent(std::string const& type)
{
    Tavrin::Message message(Tavrin::MessageCategory(AM_CATEGORY), AM_EVENT);
    message.mProperties.setValueForKey("Event", Tavrin::Property(std::string("game_action")));
    message.mProperties.setValueForKey("context", Tavrin::Property(std::string("settings")));
    message.mProperties.setValueForKey("action", Tavrin::Property(std::string("change")));
    message.mProperties.setValueForKey("type", Tavrin::Property(type));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

void AudioToggles::writeSettingsRow(std::string const& name, int value)
{
    std::string const& nameColumn = GC::SettingsFieldNames[0];
    // One condition serves both the check and the update, so they concern the same row.
    std::string const where = nameColumn + "=" + Tavrin::DatabaseManager::quote(name);
    // The null test comes first so that no query runs without a database. When nothing is stored,
    // the setting already switched in memory stays as it is.
    if (Tavrin::DatabaseManager::Database == nullptr ||
        Tavrin::DatabaseManager::numResults(nameColumn, "Settings", where) == 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "AudioToggles: no Settings row %s; %d not stored",
                       name.c_str(), value);
        return;
    }
    Tavrin::DatabaseManager::updateEntry("Settings", GC::SettingsFieldNames[1] + "=" + std::to_string(value), where);
}

} // namespace Varno
