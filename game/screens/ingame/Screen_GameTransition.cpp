// The hand-over page: the overlay emptied, two frames of its layout, the unload.
#include "game/screens/ingame/Screen_GameTransition.h"

#include "engine/animation/CharacterManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "game/app/VoiceController.h"
#include "game/screens/ingame/NotificationSingleton.h"

namespace Varno {

namespace {

// Shows a layout page, then releases the hero, the sound system and the listed atlases and
// broadcasts that they are gone. loadPropertyList decides whether anything is released, enter
// empties the notification overlay and loads the widgets, and update counts steps until _unload is
// due. The same step counter ends the drawing, so the page disappears once the count passes
// UNLOAD_STEP.
char const* const kLayout = "/Varno/Data/SN_GameTransition.xml";
char const* const kAtlases[] = {"/Varno/Textures/objects.imagelist", "/Varno/Textures/particles.imagelist",
                                "/Varno/Textures/gnomes.imagelist"};

} // namespace

Screen_GameTransition::Screen_GameTransition() : ZephScreen(RECORDED_TYPE), Tavrin::MessageReceiver(MESSAGE_CATEGORY) {}

Screen_GameTransition::~Screen_GameTransition() = default;

// Resets the counter so that the page can run again. A missing key, or a value other than 1, means
// that the steps are counted but nothing is unloaded.
void Screen_GameTransition::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    mStep = 0;
    Tavrin::Property const* unload = parameters.getValueForKey("UnloadCharacters");
    mUnloadCharacters = unload != nullptr && unload->asInt() == 1;
}

void Screen_GameTransition::enter()
{
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->clearTemplates();
    overlay->clearQueue();
    _buildUI();
}

void Screen_GameTransition::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        kLayout, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_GameTransition>(
            this, &Screen_GameTransition::_finishedLoadingWidgets)));
}

void Screen_GameTransition::_finishedLoadingWidgets(void*) {}

void Screen_GameTransition::exit() {}

void Screen_GameTransition::update(float elapsedSeconds, bool)
{
    // Updates during a screen transition are not counted, so the page gets its steps after the
    // transition is over.
    if (Tavrin::ScreenManager::isTransitioning())
        return;
    widgetManager().update(elapsedSeconds);
    if (mStep > UNLOAD_STEP)
        return;
    // With UNLOAD_STEP at 2, the first two counted updates only raise mStep and the third unloads,
    // leaving it at 3. Clearing the flag first keeps the unload to a single run.
    if (mStep == UNLOAD_STEP && mUnloadCharacters) {
        mUnloadCharacters = false;
        _unload();
    }
    ++mStep;
}

// The order matters: voices are stopped while the sound system still exists, and the message goes
// out last, so receivers hear of it when the release calls have been made.
void Screen_GameTransition::_unload()
{
    Tavrin::CharacterManager::getInstancePtr()->destroySkeletonActorWithID(HERO_CHARACTER);
    VoiceController* voices = VoiceController::getInstancePtr();
    if (voices->voiceIsPlaying())
        voices->stopVoices();
    Tavrin::SoundManager::teardown();
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    for (char const* atlas : kAtlases)
        textures->unloadTextureAtlas(atlas);
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_TRACE,
                           "Screen_GameTransition: characters, sound and atlases unloaded");
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(MESSAGE_CATEGORY, MSG_CHARACTERS_UNLOADED));
}

void Screen_GameTransition::draw(int layer)
{
    if (layer == 0 || mStep > UNLOAD_STEP)
        return;
    drawWidgetsOverScreen();
}

void Screen_GameTransition::regainedTop() {}

void Screen_GameTransition::backKeyPressed() {}

void Screen_GameTransition::handleEvent(int, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*) {}

bool Screen_GameTransition::messageRx(Tavrin::Message const&)
{
    return false;
}

} // namespace Varno
