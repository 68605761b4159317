// The main menu's staged loading on a first start: one step per update
// (atlases, the hero, the notifications, fonts, fluid textures, sounds, the
// fade) while the bar fills, then the menu goes live.
#include "game/screens/frontend/Screen_MainMenu.h"

#include "engine/animation/AnimationManager.h"
#include "engine/animation/CharacterManager.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/VoiceController.h"
#include "game/screens/frontend/Screen_MainMenuInternal.h"
#include "game/screens/ingame/HDAssetsNotification.h"
#include "game/screens/ingame/Notification.h"
#include "game/screens/ingame/NotificationSingleton.h"

#include <algorithm>

namespace Varno {

using detail::memberCallback;

namespace {

int const LOUTRO_STEP = 32;
// How long the notice that progress is not kept stays on screen.
float const SAVE_NOTICE_SECONDS = 6.0f;

char const* const HERO_NAME = "VARNO";
char const* const HERO_SKELETON = "/Varno/Skeletons/varno-skel.skeleton";
char const* const HERO_DESCRIPTION = "/Varno/Animations/varno-skel.xml";

// Creates and loads the hero under its id.
Tavrin::SkeletonActor* createHero()
{
    // The caller gets null when no actor could be made, and must test for it. Loading the skeleton
    // reports nothing here, so a returned hero may still lack animations; _heroCanPlay checks for
    // that before Play relies on them.
    Tavrin::SkeletonActor* hero =
        Tavrin::CharacterManager::getInstancePtr()->createSkeletonActorWithID(Screen_MainMenu::HERO_ACTOR_ID);
    if (hero == nullptr)
        return nullptr;
    hero->loadSkeletonWithAnimationDescriptions(HERO_NAME, HERO_SKELETON, HERO_DESCRIPTION);
    // An update of zero seconds runs the actor once without moving its time on.
    hero->update(0.0f);
    return hero;
}

} // namespace

// The names do double duty: they are the files to load and the keys by which _atlasLoaded finds
// the row again, so each has to be unique and match the name that the texture manager reports. The
// flag asks for the texture itself to be fetched as soon as its atlas is there; only the particles
// have it set.
Screen_MainMenu::AtlasToLoad const Screen_MainMenu::mAtlasesToLoad[] = {
    {"/Varno/Textures/collectible_screen.imagelist", false},
    {"/Varno/Textures/credits.imagelist", false},
    {"/Varno/Textures/hub_screen_jpg.imagelist", false},
    {"/Varno/Textures/gnomes.imagelist", false},
    {"/Varno/Textures/objects.imagelist", false},
    {"/Varno/Textures/particles.imagelist", true},
    {"/Varno/Textures/new_particle_atlas.imagelist", false},
    {"/Varno/Textures/calendar_level_icons.imagelist", false},
    {"/Varno/Textures/ui_mystery_atlas.imagelist", false},
    {"/Varno/Textures/collectibles.imagelist", false},
    {"/Varno/Textures/world_select_atlas.imagelist", false},
    {"/Varno/Textures/achievements.imagelist", false},
};
// Taken from the table's size, so a new row is counted by itself; at present it is 12.
int const Screen_MainMenu::mAtlasesToLoadCount =
    static_cast<int>(sizeof(Screen_MainMenu::mAtlasesToLoad) / sizeof(Screen_MainMenu::mAtlasesToLoad[0]));

// The cursor and the fade value are static: they outlive a single menu object, and a new one finds
// them where the last one left them.
int Screen_MainMenu::mCurrentAtlas = 0;
int Screen_MainMenu::mLoadingAlpha = 255;

// ---------------------------------------------------------------- staged loading

void Screen_MainMenu::_runLoadStep()
{
    // Once the last step is done the index stays at the end, so further calls only refresh the bar
    // and _completeLoading is not run again.
    if (mCurrentLoadStep < mLoadSteps.size()) {
        // The record carries the progress into the step and back out. It starts with done at
        // false, so a step that says nothing is called again.
        LoadStepCallbackParameters record = {mLoadProgress, false};
        mLoadSteps[mCurrentLoadStep]->invoke(&record);
        mLoadProgress = record.progress;
        if (record.done) {
            ++mCurrentLoadStep;
            // The hero is set up exactly when the second step has ended. _initVarno makes the
            // actor itself if no step has done so.
            if (mCurrentLoadStep == 2)
                _initVarno();
            if (mCurrentLoadStep >= mLoadSteps.size())
                _completeLoading();
        }
    }
    auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(widgetManager().getWidget(MW_PROGRESS_BAR));
    if (bar != nullptr) {
        // A total of 0 gives an empty bar instead of a division by zero. Otherwise 5 of 20 gives
        // 0.25, and a count beyond the total is held at 1.
        float value = mLoadProgressTotal != 0 ? float(mLoadProgress) / float(mLoadProgressTotal) : 0.0f;
        if (!(value > 0.0f))
            value = 0.0f;
        else if (value >= 1.0f)
            value = 1.0f;
        bar->updateValue(value);
    }
}

// Hands over from loading to the live menu. It relies on the load steps being through: _goEnter
// applies the saved volumes to the sound manager that _loadSounds set up, and the notice needs the
// templates added by _loadAchievements.
void Screen_MainMenu::_completeLoading()
{
    mLoaded = true;
    _goEnter();
    // The widgets slide from the offset of the loading state to the resting one; if the two are
    // equal, they end where they began.
    _scrollWidgets(Tavrin::Vector2(mLoadingOffsetX, 0.0f), Tavrin::Vector2(mRestingOffsetX, 0.0f),
                   WIDGET_SLIDE_DURATION);
    _broadcast(MM_LOADING_DONE);
    Tavrin::WidgetManager& widgets = widgetManager();
    for (int id : {MW_LOADING, MW_PROGRESS_BAR})
        if (Tavrin::Widget* found = widgets.getWidget(id))
            found->setVisible(false);
    // These were hidden in _finishedLoadingWidgets on a first start. A widget that the layout
    // lacks is passed over without a warning here.
    for (int id : {MW_MENU_GROUP, MW_LOGO, MW_PLAY, MW_SETTINGS, MW_QUIT})
        if (Tavrin::Widget* found = widgets.getWidget(id))
            found->setVisible(true);
    // A save that could not keep progress was met at start; the player is
    // told before the first play, once the overlay has its panels.
    if (!GameSettings::progressKept) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_NOTICE,
                               "Screen_MainMenu: progress is not kept this session; the player is told");
        NotificationSingleton::getInstancePtr()->notify(Tavrin::TextManager::getString("SAVE_NOT_KEPT"),
                                                        NotificationSingleton::STANDARD_TEMPLATE, SAVE_NOTICE_SECONDS, 0);
    }
}

void Screen_MainMenu::_loadAtlases(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    // The cursor as the call found it decides: one call per table atlas, one
    // for the collectibles, one to finish (the table's count + 2 calls).
    int const cursor = mCurrentAtlas;
    // With 12 atlases in the table the step takes 14 calls: cursors 0 to 11 load the rows, 12
    // loads the collectibles and 13 reports the end.
    if (cursor < mAtlasesToLoadCount) {
        AtlasToLoad const& entry = mAtlasesToLoad[cursor];
        // The cursor moves on before the load is asked for, so the local copy has to be used for
        // the rest of the call.
        ++mCurrentAtlas;
        textures->loadTextureAtlas(entry.name,
                                   Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&_atlasLoaded)));
    }
    // Progress counts calls and not atlases, so the two extra calls also move the bar: 14 units
    // for 12 rows.
    ++record->progress;
    if (cursor < mAtlasesToLoadCount) {
        record->done = false;
    } else if (cursor == mAtlasesToLoadCount) {
        // The promotion suffix only decides which of two files is loaded; its text does not become
        // part of the path.
        textures->loadTextureAtlas(GameSettings::promotionSuffix.empty()
                                       ? "/Varno/Textures/collectibles.imagelist"
                                       : "/Varno/Textures/collectibles_promo.imagelist",
                                   Tavrin::SharedPtr<Tavrin::Callback>());
        ++mCurrentAtlas;
        record->done = false;
    } else {
        // The cursor is not moved on here. It stays past the table, and being static it lets a
        // later pass through this step finish in a single call.
        record->done = true;
    }
}

// Answers a finished atlas load by finding its row through the name. A load without a texture is
// ignored, and so is a name that is not in the table.
void Screen_MainMenu::_atlasLoaded(void* parameters)
{
    auto* record = static_cast<Tavrin::TextureManager::AtlasLoadedCallbackParameters*>(parameters);
    if (record == nullptr || record->texture.isNull())
        return;
    for (int i = 0; i < mAtlasesToLoadCount; ++i) {
        if (record->atlasName != mAtlasesToLoad[i].name)
            continue;
        // Asking the texture manager for the atlas's own file is what fetches the texture ahead of
        // its first use; the returned texture is not needed here.
        if (mAtlasesToLoad[i].loadTexture)
            Tavrin::TextureManager::getInstancePtr()->getTexture(record->texture->getFileName());
        return;
    }
}

void Screen_MainMenu::_loadVarno(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
    // The hero belongs to the character manager and may already exist, in which case it is kept. A
    // failure is not reported, because _initVarno tries once more.
    if (Tavrin::CharacterManager::getInstancePtr()->getSkeletonActorWithID(HERO_ACTOR_ID) == nullptr)
        createHero();
    Tavrin::CurveManager::getInstancePtr()->loadCurveCollection("/Varno/Curves/GameCurves.bin",
                                                                Tavrin::SharedPtr<Tavrin::Callback>());
    ++record->progress;
    record->done = true;
}

void Screen_MainMenu::_loadAchievements(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
    NotificationSingleton::installHooks();
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    // Emptying the overlay first lets the step run again without old templates or waiting messages
    // being left beside the new ones.
    overlay->clearTemplates();
    overlay->clearQueue();

    auto* standard = new Notification();
    standard->buildUI("/Varno/Data/Notifications/Standard_Notification.xml");
    // The overlay is given the pointer, but the enter behaviour is still set through it below, so
    // the panel must not be freed by the handover.
    overlay->addTemplate("standard", standard);
    auto* hdAssets = new HDAssetsNotification();
    hdAssets->buildUI("/Varno/Data/Notifications/HD_Assets_notification.xml");
    overlay->addTemplate("hd_assets", hdAssets);

    // The standard panel bounces in by scale and fades by colour.
    Notification::NotificationTransitionBehavior behavior;
    Tavrin::CurveManager* curves = Tavrin::CurveManager::getInstancePtr();
    using Slot = Notification::NotificationTransitionBehavior;
    // Both axes use the same curve, which keeps the panel's proportions while it bounces.
    curves->getCurve(&behavior.curves[Slot::CS_SCALE_X], "/Varno/Curves/zero_to_one_with_bounce.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    curves->getCurve(&behavior.curves[Slot::CS_SCALE_Y], "/Varno/Curves/zero_to_one_with_bounce.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    curves->getCurve(&behavior.curves[Slot::CS_COLOR], "/Varno/Curves/ease_in_out.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    behavior.startPosition = Tavrin::Vector2(0.0f, 0.0f);
    behavior.baseScale = Tavrin::Vector2::One;
    behavior.backgroundColor = Tavrin::Color::White;
    behavior.textColor = Tavrin::Color(5, 57, 105, 255);
    behavior.duration = 0.0f;
    // The transition lasts as long as its longest curve: last keys at 0.5, 0.5 and 1.0 give 1.0. A
    // curve that is missing is skipped, and with none at all the duration stays 0.
    for (Tavrin::SharedPtr<Tavrin::Curve> const& curve : behavior.curves) {
        if (!curve.isNull())
            behavior.duration = std::max(behavior.duration, curve->getMinMaxKeyPosition().y);
    }
    // The behaviour is handed over only when it is complete, after the duration has been worked
    // out from the curves.
    standard->setEnterBehavior(behavior);
    standard->setTimeScale(2.0f);
    ++record->progress;
    record->done = true;
}

void Screen_MainMenu::_loadFonts(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
    // This covers the game's fonts; the widgets of this menu reload theirs in _goEnter, after the
    // last step.
    GameSettings::reloadGameFonts();
    ++record->progress;
    record->done = true;
}

void Screen_MainMenu::_loadFluidTextures(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
    GameSettings::loadFluidTextures();
    Tavrin::CurveManager::getInstancePtr()->loadCurveCollection("/Varno/Curves/plumwisp.bin",
                                                                Tavrin::SharedPtr<Tavrin::Callback>());
    ++record->progress;
    record->done = true;
}

void Screen_MainMenu::_loadSounds(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // The sound manager has to be initialised before the calls below use it, and before the
    // message tells others that the sounds are there.
    sounds->init("/Varno/Audio/sounds.xml", 16000);
    sounds->updateMusicMuteStatus();
    sounds->initDefaultSubtitleText();
    Tavrin::Message loaded(Tavrin::MessageCategory(16), MM_SOUNDS_LOADED);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(loaded);
    // The volumes start at their full game values. _goEnter later lays the saved switches over
    // them, so a player who turned the music off gets 0 there.
    sounds->setMusicVolume(GC::MUSIC_VOL);
    sounds->setVoiceVolume(GC::VOICE_VOL);
    sounds->setSoundVolume(GC::SFX_VOL);
    NotificationSingleton::getInstancePtr()->registerForSubtitles();
    ++record->progress;
    record->done = true;
}

// Fades the loading value out over several calls. It leaves the progress as it is, so the bar
// stands still meanwhile.
void Screen_MainMenu::_loadOutro(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
    int const old = mLoadingAlpha;
    // Starting at 255, steps of 32 give 223, 191 and so on down to 31, and then 0, since the value
    // is held at 0 instead of going to -1.
    mLoadingAlpha = std::max(0, old - LOUTRO_STEP);
    // The value from before the step decides, so the step ends one call after 0 was reached: eight
    // calls fade and the ninth reports the end.
    record->done = old == 0;
    VoiceController* voices = VoiceController::getInstancePtr();
    voices->init("VoiceInfo");
    struct Range {
        GC::VoiceInfo_LocationTypes type;
        int minimum;
        int maximum;
    };
    // Each kind of voice line gets a lowest and a highest threshold. Where the two are equal, as
    // in 1 and 1, only one value is possible.
    for (Range const& range : {Range{GC::VOICE_LOCATION_LEVEL_INTRO, 3, 6}, Range{GC::VOICE_LOCATION_LEVEL_WIN, 2, 4},
                               Range{GC::VOICE_LOCATION_LEVEL_FAIL, 4, 8}, Range{GC::VOICE_LOCATION_IDLE_BARK, 1, 1},
                               Range{GC::VOICE_LOCATION_LEVEL_INTRO_BONUS, 1, 1},
                               Range{GC::VOICE_LOCATION_LEVEL_WIN_BONUS, 1, 1},
                               Range{GC::VOICE_LOCATION_LEVEL_FAIL_BONUS, 1, 1}})
        voices->setEventThresholdRange(range.type, range.minimum, range.maximum);
}

// Binds the hero to this menu: finds or makes the actor, listens to its animations, places it and
// starts the idle play.
void Screen_MainMenu::_initVarno()
{
    Tavrin::CharacterManager* characters = Tavrin::CharacterManager::getInstancePtr();
    mVarnoActor = characters->getSkeletonActorWithID(HERO_ACTOR_ID);
    if (mVarnoActor == nullptr)
        mVarnoActor = createHero();
    // Without a hero the menu still works: taps on the hero spot do nothing, and Play leads
    // straight on because _heroCanPlay fails.
    if (mVarnoActor == nullptr)
        return;
    // These events are what ends the wait after Play: _animationEventCallback leads on when the
    // follow-up animation finishes.
    if (Tavrin::AnimationManager* animations = mVarnoActor->getAnimationManager())
        animations->registerEventCallback(this, memberCallback(this, &Screen_MainMenu::_animationEventCallback));
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    float const scale = screen.y / 480.0f;
    // The hero stands at 60 percent of the width and 80 percent of the height, scaled against a
    // height of 480: on 1280 by 720 that is (768, 576) at scale 1.5.
    mVarnoActor->init(Tavrin::Vector2::Zero + Tavrin::Vector2(0.6f * screen.x, 0.8f * screen.y), "MainMenu",
                      Tavrin::Vector2(scale, scale), true);
    mVarnoActor->setAngle(0.0f);
    if (mVarnoActor->getSkeleton() != nullptr)
        mVarnoActor->getSkeleton()->setLayer(5);
    mVarnoActor->playAnimationFromGroup("PetIdle", Tavrin::APM_ONCE, -1, true);
}

} // namespace Varno
