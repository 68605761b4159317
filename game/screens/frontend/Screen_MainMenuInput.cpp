// The main menu's button sounds, its back key and quit dialogue, and the
// broadcast messages it answers and sends.
#include "game/screens/frontend/Screen_MainMenu.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/s3e_shims.h"
#include "game/screens/frontend/Screen_MainMenuInternal.h"

#include <cstdio>

using Tavrin::Logger;

namespace Varno {

using detail::MENU_TYPE;
using detail::settingsWhere;

// ---------------------------------------------------------------- buttons, back key, messages

void Screen_MainMenu::handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event)
{
    // The sounds are for push buttons only; for other widgets, and for null, the cast gives null.
    auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget);
    if (button == nullptr)
        return;
    int id = 0;
    // The widget's name carries its id as text, so "200" is Play. A name that does not start with
    // a number gets no sound.
    if (std::sscanf(button->getName(), "%i", &id) != 1)
        return;
    // These belong to the scene and not to the row of buttons, so they make no button sound.
    if (id == MW_HERO_SPOT || id == MW_FAUCET || id == MW_SCENERY || id == MW_LEAVES || id == MW_GNOME)
        return;
    int group = 0;
    if (event == Tavrin::FE_ACCEPTED_DOWN)
        group = MS_FOCUS_PRESS;
    else if (event == Tavrin::FE_RELEASED_LEFT || event == Tavrin::FE_RELEASED_UP)
        group = MS_FOCUS_RELEASE;
    else
        return;
    // A disabled button stays silent, as does one that already reacts on the press.
    if (button->isEnabled() && !button->getReactOnDown())
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
}

void Screen_MainMenu::backButtonOnRemotePressed()
{
    backKeyPressed();
}

// Asks before quitting: the dialogue pushed here answers with MM_DIALOGUE_YES or MM_DIALOGUE_NO,
// which messageRx matches by QUIT_DIALOGUE_ID.
void Screen_MainMenu::backKeyPressed()
{
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    Tavrin::GameScreen* top = Tavrin::ScreenManager::peekTop();
    // The menu must be the top screen and fully loaded, so the key does nothing during the staged
    // loading or under another screen.
    if (top == nullptr || top->getName() != MENU_TYPE || !mLoaded || Tavrin::ScreenManager::isTransitioning())
        return;
    // Blocks further presses while the question is open. The "no" answer clears it again.
    mExiting = true;
    Tavrin::PropertyList list;
    list.setValueForKey("ID", Tavrin::Property(QUIT_DIALOGUE_ID));
    list.setValueForKey("DialogueType", Tavrin::Property(1));
    list.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString("ARE_YOU_SURE_BASIC")));
    list.setValueForKey("Body", Tavrin::Property(Tavrin::TextManager::getString("QUIT_APP")));
    Tavrin::ScreenManager::pushScreen(ST_DIALOGUE, list);
    Tavrin::ScreenManager::commitScreenChanges();
}

// Returns true for a message the menu has dealt with, and false for an unknown id or one whose
// conditions do not hold. The properties are looked up by name and may be absent, hence the null
// checks.
bool Screen_MainMenu::messageRx(Tavrin::Message const& message)
{
    Tavrin::PropertyList const& list = message.mProperties;
    Tavrin::Property const* id = list.getValueForKey("ID");
    switch (message.mId) {
    case MM_DIALOGUE_YES:
        // terminatingApp too: the device layer reports a quit only once it is under way.
        if (id == nullptr || id->asInt() != QUIT_DIALOGUE_ID || s3eDeviceCheckQuitRequest() != 0 ||
            GameSettings::terminatingApp)
            return false;
        // Set before the request, so that a second "yes" is turned away by the check above.
        GameSettings::terminatingApp = true;
        s3eDeviceRequestQuit();
        return true;
    case MM_DIALOGUE_NO:
        if (id == nullptr || id->asInt() != QUIT_DIALOGUE_ID)
            return false;
        // Staying in the menu makes the back key work again and restarts the menu sound if it is
        // not playing.
        mExiting = false;
        if (!mMenuSound.isNull() && mMenuSound->getState() != Tavrin::SoundEffectInstance::STATE_PLAYING)
            mMenuSound->play(1.0f);
        return true;
    case MM_BUILD_INFO:
        _buildInfoDialogue(message);
        return true;
    case MM_NETWORK: {
        Tavrin::Property const* wifi = list.getValueForKey("IsConnectedToWifi");
        if (wifi == nullptr || wifi->asInt() != 1)
            return false;
        _broadcast(MM_WIFI);
        return true;
    }
    case MM_HANDSHAKE:
        // Neither this answer nor MM_WIFI has a case in this switch, so receiving one of them
        // would not set off another reply.
        _broadcast(MM_HANDSHAKE_ANSWER);
        return true;
    case MM_ACKNOWLEDGE:
        return true;
    case MM_DEVICE_MODEL:
        _moveForDeviceModel(message);
        return true;
    default:
        return false;
    }
}

void Screen_MainMenu::_buildInfoDialogue(Tavrin::Message const& message)
{
    Tavrin::Property const* info = message.mProperties.getValueForKey("buildInfo");
    Tavrin::Property const* version = message.mProperties.getValueForKey("version");
    // A missing property becomes an empty string, and the dialogue is still shown.
    std::string const header = info != nullptr ? info->asString() : std::string();
    std::string body = version != nullptr ? version->asString() : std::string();
    int const chapters = Tavrin::DatabaseManager::numResults(
        GC::LevelPackInfoFieldNames[0], "LevelPackInfo",
        GC::LevelPackInfoFieldNames[0] + " > 0 AND " + GC::LevelPackInfoFieldNames[12] + " = 1 AND " +
            GC::LevelPackInfoFieldNames[1] + " = 1000");
    // Stays -1, and is shown as such, when Settings has no DatabaseVersion row.
    int databaseVersion = -1;
    Tavrin::DatabaseIterator row(GC::SettingsFieldNames[1], "Settings", settingsWhere("DatabaseVersion"));
    if (row.next())
        databaseVersion = row.getIntAtIndex(0);
    // The longest int, -2147483648, needs 11 characters and the terminator, so 16 bytes are enough
    // for both numbers.
    char number[16];
    std::snprintf(number, sizeof number, "%i", chapters);
    // With version "1.2", 3 matching packs and database version 7 the body has three lines: "1.2",
    // "3 Bodrick Chapters" and "DB Version: 7".
    body += "\n";
    body += number;
    body += " Bodrick Chapters";
    body += "\nDB Version: ";
    std::snprintf(number, sizeof number, "%i", databaseVersion);
    body += number;
    Tavrin::PropertyList list;
    list.setValueForKey("DialogueType", Tavrin::Property(0));
    list.setValueForKey("Header", Tavrin::Property(header));
    list.setValueForKey("Body", Tavrin::Property(body));
    ScreenSettings::goDialogue(list);
}

void Screen_MainMenu::_moveForDeviceModel(Tavrin::Message const& message)
{
    Tavrin::Property const* model = message.mProperties.getValueForKey("modelName");
    // Applies to this exact model name only, and only to a menu pushed for the first load.
    if (model == nullptr || model->asString() != "Kindle Fire" || !mFirstLoad)
        return;
    Tavrin::Widget* settings = widgetManager().getWidget(MW_SETTINGS);
    if (settings == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_MainMenu: no widget %d to move", int(MW_SETTINGS));
        return;
    }
    // A quarter of the settings button's scaled height: 80 high at scale 1 gives 20. If the height
    // comes out as 0, the width is used instead.
    float distance = settings->getLocalScale().y * settings->getBaseSize().y * 0.25f;
    if (distance == 0.0f)
        distance = settings->getLocalScale().x * settings->getBaseSize().x * 0.25f;
    // All three move by the same distance, which keeps their spacing. One that the layout lacks is
    // skipped.
    for (int id : {MW_SETTINGS, MW_FACEBOOK, MW_TWITTER}) {
        Tavrin::Widget* moved = widgetManager().getWidget(id);
        if (moved == nullptr)
            continue;
        Tavrin::Vector2 const local = moved->getLocalPosition();
        moved->setLocalPosition(Tavrin::Vector2(local.x, local.y - distance));
    }
}

void Screen_MainMenu::_broadcast(int id) const
{
    _broadcast(id, Tavrin::PropertyList());
}

// Messages go out in category 16, the same one the constructor registers the menu for. The list is
// copied into the message, so the caller's own stays as it was.
void Screen_MainMenu::_broadcast(int id, Tavrin::PropertyList const& list) const
{
    Tavrin::Message message(Tavrin::MessageCategory(16), id);
    message.mProperties = list;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

} // namespace Varno
