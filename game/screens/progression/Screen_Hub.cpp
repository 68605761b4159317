// The hub as a screen: entry (and the sound brought back after the water
// demo), the frame, the back key, tile presses, the prompts it opens and the
// platform's replies.
#include "game/screens/progression/Screen_Hub.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "platform/ovtv.h"

#include <cstdio>

using Tavrin::Logger;

namespace Varno {

namespace {

// The pack used both for the album name in _openTile and for the direct start in _nextScreen.
char const* const MAIN_PACK = "LP_ONE";
// This and the next are whole WHERE conditions for PlayerData, used alike for reading and for
// updating a row.
char const* const RATE_ELIGIBLE = "EventName='RateMePromptEligible'";
char const* const RATE_THRESHOLD = "EventName='RateMePromptNumToPrompt'";
char const* const SOUND_LIST = "/Varno/Audio/sounds.xml";
uint32_t const SOUND_RATE = 16000;
unsigned int const FADE_TRANSITION = 1;
// Dialogue kinds: OK, yes-no, yes-no-later.
int const DIALOGUE_OK = 0;
int const DIALOGUE_YES_NO = 1;
int const DIALOGUE_YES_NO_LATER = 2;

// The fallback stands in for a missing key. messageRx uses -1 for a dialogue's ID and 0 for the
// reply flags, so a reply without its flag counts as not connected or not present.
int intKey(Tavrin::Message const& message, char const* key, int fallback)
{
    Tavrin::Property const* value = message.mProperties.getValueForKey(key);
    return value != nullptr ? value->asInt() : fallback;
}

// PlayerData's EventValue of a row, or false when there is none.
bool playerValue(char const* where, int& value)
{
    // Without a row the caller's value is left untouched, so the result has to be checked before
    // the value is used.
    Tavrin::DatabaseIterator row("EventValue", "PlayerData", where);
    if (!row.next())
        return false;
    value = row.getIntAtIndex(0);
    return true;
}

// Ends the rate prompt for good by clearing the flag that _checkRatePrompt tests first. Both YES
// and NO lead here; without either answer the flag stays set, and the prompt can return once the
// raised threshold is passed.
void endRatePrompt()
{
    if (!Tavrin::DatabaseManager::updateEntry("PlayerData", "EventValue=0", RATE_ELIGIBLE))
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                       "Screen_Hub: could not store the rate prompt as answered; it may come again");
}

} // namespace

char const* const Screen_Hub::LAYOUT_FILE = "/Varno/Data/SN_Hub.xml";

Screen_Hub::Screen_Hub() : Screen_TubeScreen(ST_HUB), Tavrin::MessageReceiver(Tavrin::MessageCategory(16)) {}

Screen_Hub::~Screen_Hub() = default;

// ---------------------------------------------------------------- lifecycle

void Screen_Hub::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    // For both keys only their presence counts, not their value.
    if (parameters.keyExists("ReloadFonts"))
        GameSettings::reloadGameFonts();
    // Assigned on each call, so parameters without the key clear an earlier true.
    mReturningFromWaterDemo = parameters.keyExists("ReturningFromWaterDemo");
}

void Screen_Hub::enter()
{
    // The end-to-end scripts wait for this line.
    OVTV_LOG_DBGPrint("[Screen_Hub] enter\n");
    _buildUI();
    // No level pack is current while the player is at the hub, so the last choice is reset on each
    // entry.
    GameSettings::currentLevelPackIndex = -1;
    GameSettings::currentLevelPackName = "";
    // The flag comes from loadPropertyList, which has to run before this.
    if (mReturningFromWaterDemo)
        _restoreSound();
}

void Screen_Hub::exit() {}

void Screen_Hub::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Hub>(this, &Screen_Hub::_finishedLoadingWidgets)));
}

// Brings the sound manager up again in a fixed order: base path, sound list and subtitles, then
// the stored volumes, and music last.
void Screen_Hub::_restoreSound()
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // Set before init, which is handed the list of sounds to load.
    sounds->mBasePath = GameSettings::ContentBasePath;
    sounds->init(SOUND_LIST, SOUND_RATE);
    sounds->initDefaultSubtitleText();
    _broadcast(HM_SOUNDS_LOADED);

    // Ties a Settings row to its flag in GameSettings and to the setter for its volume, so that
    // one loop can serve all three channels.
    struct Channel {
        char const* row;
        bool* flag;
        void (Tavrin::SoundManager::*setVolume)(float);
    };
    Channel const channels[] = {{"AudioOn", &GameSettings::soundOn, &Tavrin::SoundManager::setSoundVolume},
                                {"MusicOn", &GameSettings::musicOn, &Tavrin::SoundManager::setMusicVolume},
                                {"VoiceOn", &GameSettings::voiceOn, &Tavrin::SoundManager::setVoiceVolume}};
    // Each flag is set to true before its row is read, so a channel without a stored setting
    // counts as on and its volume is not touched. A stored 0 for MusicOn turns the flag false and
    // sets the music volume to 0.0.
    for (Channel const& channel : channels) {
        *channel.flag = true;
        // Field 0 holds the setting's name and is matched against the row, field 1 holds the value
        // that is read.
        Tavrin::DatabaseIterator row(GC::SettingsFieldNames[1], "Settings",
                                     GC::SettingsFieldNames[0] + "=" + Tavrin::DatabaseManager::quote(channel.row));
        if (!row.next())
            continue;
        *channel.flag = row.getBoolAtIndex(0);
        (sounds->*channel.setVolume)(*channel.flag ? 1.0f : 0.0f);
    }
    // Waits until the loop has settled musicOn, so music that was switched off does not start.
    if (GameSettings::musicOn)
        sounds->playMusicFromGroup(0, false);
}

// ---------------------------------------------------------------- frame

void Screen_Hub::update(float elapsedSeconds, bool isTopScreen)
{
    Screen_TubeScreen::update(elapsedSeconds, isTopScreen);
    widgetManager().update(elapsedSeconds);
    // Sent on the first update and not again, as the flag stays set. The answer comes back as
    // HM_NETWORK_REPLY, and a positive one leads to _checkRatePrompt.
    if (!mNetworkTestSent) {
        mNetworkTestSent = true;
        _broadcast(HM_NETWORK_TEST);
    }
}

void Screen_Hub::draw(int layer)
{
    // Nothing is drawn for layer 0; the other layers go to the base class.
    if (layer == 0)
        return;
    Screen_TubeScreen::draw(layer, false);
}

// ---------------------------------------------------------------- input

void Screen_Hub::backKeyPressed()
{
    // mExiting keeps a second press from stopping the music and asking for the main menu again
    // while the first is still being carried out.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    Tavrin::SoundManager::getInstancePtr()->stopMusic();
    ScreenSettings::goMainMenu(false);
}

void Screen_Hub::handleEvent(int id, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    // Once the door is opening the choice is made, so all presses are ignored, the back button
    // included.
    if (isOpeningDoor())
        return;
    if (id == HW_BACK) {
        backKeyPressed();
        return;
    }
    if (id == HW_DEBUG_MENU) {
        ScreenSettings::goDebugMenu();
        return;
    }
    std::printf("Press value: %i\n", id - 2000);
    // Starting values only: resolveTile fills in the action and the tile's key, and returns false
    // for an id that belongs to no tile.
    HubAction action = HA_MAIN_BUTTON;
    int key = 0;
    if (!resolveTile(id, action, key))
        return;
    // A copy: the dialogue and the door may lead to a rebuild of the map.
    ButtonInfo const info = mButtonInfos[key];
    // Tested before the storyline, so pressing a tile's alert shows the news and does not open the
    // tile.
    if (action == HA_ALERT_BUTTON) {
        _showWhatsNew(info);
        return;
    }
    // Of the tiles without a storyline, two react. The water demo asks whether it is present and
    // goes on in messageRx when HM_WATER_DEMO_REPLY arrives; the gift tile opens a yes-no prompt
    // whose answer also comes back there.
    if (info.storyline == NO_STORYLINE) {
        if (key == WATER_DEMO_TILE_ID)
            _broadcast(HM_WATER_DEMO_QUERY);
        else if (key == mGiftTileId)
            _openDialogue(HD_GIFT, DIALOGUE_YES_NO, "GIFT_APP", Tavrin::TextManager::getString("GIFT_BODY"));
        return;
    }
    _openTile(key, info);
}

void Screen_Hub::_openTile(int key, ButtonInfo const& info)
{
    // Empties the tile's stored alert, so that it is gone when the map is next built. A failed
    // write is logged and the tile opens all the same.
    if (!Tavrin::DatabaseManager::updateEntry("HubInfo", GC::HubInfoFieldNames[15] + "=''",
                                              GC::HubInfoFieldNames[0] + "=" + std::to_string(key)))
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_Hub: could not clear the alert of tile %d; it shows again", key);
    // Must be set before the door opens, because _nextScreen chooses its target by it.
    GameSettings::currentStoryline = static_cast<GC::StorylineType>(info.storyline);
    Tavrin::DatabaseIterator album("FB_AlbumName", "LevelPackInfo",
                                   "PackName=" + Tavrin::DatabaseManager::quote(MAIN_PACK));
    // If the pack has no row, the album name keeps its old value and no message is sent, but the
    // door still opens.
    if (album.next()) {
        GameSettings::currentLevelPackFacebookName = album.getStringAtIndex(0);
        Tavrin::Message opened(Tavrin::MessageCategory(16), HM_PACK_OPENED);
        opened.mProperties.setValueForKey("LevelPackID", Tavrin::Property(GameSettings::currentLevelPackFacebookName));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(opened);
    }
    _openDoor();
}

void Screen_Hub::_showWhatsNew(ButtonInfo const& info)
{
    _sendAnalytics("whats_new_alert_id", "screen_hub", nullptr);
    GameSettings::currentStoryline = GC::STORYLINE_VARNO;
    // The tile's alertText is a text key, so it is looked up here; _openDialogue shows the body as
    // it gets it.
    _openDialogue(HD_WHATS_NEW, DIALOGUE_OK, "WHATS_NEW", Tavrin::TextManager::getString(info.alertText));
}

void Screen_Hub::_nextScreen()
{
    // A player with no stars in the Varno storyline skips the chapter list and goes straight into
    // the main pack. One star is enough to get the chapter list, as does any other storyline.
    if (GameSettings::currentStoryline == GC::STORYLINE_VARNO && GameSettings::getStarCount(GC::STORYLINE_VARNO) == 0) {
        // Needed for the call; its result is not used.
        bool wentToLevelSelect = false;
        GameSettings::goPlayPack(MAIN_PACK, 0, wentToLevelSelect);
        return;
    }
    ScreenSettings::goChapterSelect(true, Tavrin::PropertyList());
}

// ---------------------------------------------------------------- prompts and messages

void Screen_Hub::_openDialogue(int dialogueId, int type, char const* header, std::string const& body)
{
    Tavrin::PropertyList dialogue;
    dialogue.setValueForKey("ID", Tavrin::Property(dialogueId));
    dialogue.setValueForKey("DialogueType", Tavrin::Property(type));
    dialogue.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString(header)));
    dialogue.setValueForKey("Body", Tavrin::Property(body));
    ScreenSettings::goDialogue(dialogue);
}

void Screen_Hub::_sendAnalytics(char const* button, char const* from, char const* message)
{
    Tavrin::Message analytics(Tavrin::MessageCategory(16), HM_ANALYTICS);
    analytics.mProperties.setValueForKey("Event", Tavrin::Property(std::string("navigation_action")));
    analytics.mProperties.setValueForKey("button_pressed", Tavrin::Property(std::string(button)));
    analytics.mProperties.setValueForKey("from_location", Tavrin::Property(std::string(from)));
    // A null message leaves the key out altogether.
    if (message != nullptr)
        analytics.mProperties.setValueForKey("message", Tavrin::Property(std::string(message)));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(analytics);
}

// For messages that carry nothing but their id.
void Screen_Hub::_broadcast(int id)
{
    Tavrin::Message message(Tavrin::MessageCategory(16), id);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

// Opens the rate prompt if the player is still eligible and has finished enough levels. A missing
// PlayerData row for either value means no prompt.
void Screen_Hub::_checkRatePrompt()
{
    int eligible = 0;
    if (!playerValue(RATE_ELIGIBLE, eligible) || eligible == 0)
        return;
    // Adds up the finishes of all levels, so playing one level again counts too.
    int const finished = Tavrin::DatabaseManager::sumColAsInt("TimesFinished", "LevelInfo", "");
    int threshold = 0;
    // The total has to be above the threshold, not just equal: with a threshold of 10, ten
    // finishes bring no prompt and eleven do.
    if (!playerValue(RATE_THRESHOLD, threshold) || threshold >= finished)
        return;
    // Raised before the prompt opens and counted from the current total, so an unanswered prompt
    // does not come back on the next visit. With 11 finishes the new threshold is 11 plus the
    // increment. If the write fails, the prompt still opens.
    if (!Tavrin::DatabaseManager::updateEntry(
            "PlayerData", "EventValue=" + std::to_string(finished + GC::CompletionRatePromptIncrement), RATE_THRESHOLD))
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_Hub: could not store the next rate prompt's threshold");
    _openDialogue(HD_RATE, DIALOGUE_YES_NO_LATER, "RATE_TITLE", Tavrin::TextManager::getString("RATE_PROMPT"));
}

// Takes the prompts' answers and the platform's replies. True means that the message was dealt
// with here; a YES or NO for a dialogue other than the gift and rate prompts returns false.
bool Screen_Hub::messageRx(Tavrin::Message const& message)
{
    int const dialogue = intKey(message, "ID", -1);
    switch (message.mId) {
    case HM_DIALOGUE_YES:
        if (dialogue == HD_GIFT) {
            _sendAnalytics("gift_app", "screen_hub", nullptr);
            Tavrin::Message link(Tavrin::MessageCategory(16), HM_OPEN_LINK);
            link.mProperties.setValueForKey("URLName", Tavrin::Property(int(HL_GIFT)));
            Tavrin::BroadcastManager::getInstancePtr()->messageTx(link);
            return true;
        }
        if (dialogue == HD_RATE) {
            _sendAnalytics("rate_prompt", "screen_main_menu", "yes");
            // The answer is stored before the link is asked for, so it does not depend on what
            // opening the link does.
            endRatePrompt();
            Tavrin::Message link(Tavrin::MessageCategory(16), HM_OPEN_LINK);
            link.mProperties.setValueForKey("URLName", Tavrin::Property(int(HL_RATE)));
            Tavrin::BroadcastManager::getInstancePtr()->messageTx(link);
            return true;
        }
        return false;
    case HM_DIALOGUE_NO:
        if (dialogue == HD_GIFT) {
            _sendAnalytics("gift_app", "screen_hub", nullptr);
            return true;
        }
        if (dialogue == HD_RATE) {
            _sendAnalytics("rate_prompt", "screen_main_menu", "no");
            endRatePrompt();
            return true;
        }
        return false;
    case HM_DIALOGUE_OK:
        // An OK needs no action, so any that carries a dialogue ID is simply claimed, whichever
        // dialogue it came from.
        return message.mProperties.keyExists("ID");
    case HM_NETWORK_REPLY:
        // The reply is claimed either way, but the rate prompt is considered only with a
        // connection.
        if (intKey(message, "IsConnected", 0) != 0)
            _checkRatePrompt();
        return true;
    case HM_WATER_DEMO_REPLY: {
        // Both outcomes replace the whole stack of screens, the hub included, so the old ones are
        // popped before the new one is pushed and the change committed.
        Tavrin::ScreenManager::popAllScreens();
        // If the demo is present, the game transition screen is pushed with a request to unload
        // the characters. Otherwise the water demo screen comes up with a fade.
        if (intKey(message, "exists", 0) == 1) {
            Tavrin::PropertyList parameters;
            parameters.setValueForKey("UnloadCharacters", Tavrin::Property(1));
            Tavrin::ScreenManager::pushScreen(ST_GAME_TRANSITION, parameters);
            Tavrin::ScreenManager::commitScreenChanges();
            return true;
        }
        Tavrin::ScreenManager::pushScreen(ST_WATER_DEMO);
        Tavrin::PropertyList options;
        options.setValueForKey(Tavrin::Transition::tk_pauseLength,
                               Tavrin::Property(GC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
        Tavrin::ScreenManager::commitScreenChanges(FADE_TRANSITION, GC::DEFAULT_TRANSITION_FADE_LENGTH, options);
        return true;
    }
    default:
        GameSettings::currentStoryline = GC::STORYLINE_VARNO;
        return false;
    }
}

} // namespace Varno
