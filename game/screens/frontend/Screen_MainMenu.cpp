// The main menu: its layout and scene, the staged loading of a first start,
// Play and the way out, the other buttons, the back key and its messages.
#include "game/screens/frontend/Screen_MainMenu.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/AnimationManager.h"
#include "engine/animation/CharacterManager.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/AchievementManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_FingerCatcher.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameClock.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/VoiceController.h"
#include "game/app/s3e_shims.h"
#include "game/screens/ingame/HDAssetsNotification.h"
#include "game/screens/ingame/Notification.h"
#include "game/screens/ingame/NotificationSingleton.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using Tavrin::Logger;

namespace Varno {

namespace {

float const PI = 3.14159265358979f;
// The version file holds at most this many bytes of text.
size_t const VERSION_TEXT_LIMIT = 31;
// Widget ids whose world positions are the widgets' homes.
int const LAST_HOME_ID = 401;
float const GNOME_SHOW_DELAY = 0.1f;
float const GNOME_RETURN_DELAY = 1.5f;
float const LEAF_SOUND_INTERVAL = 0.5f;
int const LEAVES_PER_TOUCH = 5;
int const LOUTRO_STEP = 32;
unsigned int const MENU_TYPE = ST_MAIN_MENU;

char const* const GNOME_SPRITE_FILE = "/Varno/Sprites/gnomeanim.sprite";
char const* const FAUCET_EMITTER_FILE = "/Varno/Emitters/MainMenu/FaucetMainmenu.emitter";
char const* const LEAF_EMITTER_FILE = "/Varno/Emitters/MainMenu/LeafMainMenu.emitter";
char const* const JIGGLE_CURVE_FILE = "/Varno/Curves/one_to_one_bounce_fade.xml";
char const* const BRICK_CURVE_FILE = "/Varno/Curves/brick_bounce.xml";
char const* const FAUCET_SOUND_FILE = "/Varno/Audio/Liquids/JAWWDP01.raw";
char const* const VERSION_FILE = "./Varno/Data/version.txt";
char const* const HERO_NAME = "VARNO";
char const* const HERO_SKELETON = "/Varno/Skeletons/varno-skel.skeleton";
char const* const HERO_DESCRIPTION = "/Varno/Animations/varno-skel.xml";

float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

std::time_t systemClock()
{
    return GameClock::calendarNow();
}

// Creates and loads the hero under its id.
Tavrin::SkeletonActor* createHero()
{
    Tavrin::SkeletonActor* hero =
        Tavrin::CharacterManager::getInstancePtr()->createSkeletonActorWithID(Screen_MainMenu::HERO_ACTOR_ID);
    if (hero == nullptr)
        return nullptr;
    hero->loadSkeletonWithAnimationDescriptions(HERO_NAME, HERO_SKELETON, HERO_DESCRIPTION);
    hero->update(0.0f);
    return hero;
}

std::string settingsWhere(char const* name)
{
    return GC::SettingsFieldNames[0] + "=" + Tavrin::DatabaseManager::quote(name);
}

template <typename T>
Tavrin::SharedPtr<Tavrin::Callback> memberCallback(T* object, void (T::*function)(void*))
{
    return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<T>(object, function));
}

} // namespace

char const* const Screen_MainMenu::LAYOUT_FILE = "/Varno/Data/SN_MainMenu.xml";
float const Screen_MainMenu::SLIDE_DURATION = 0.5f;
float const Screen_MainMenu::WIDGET_SLIDE_DURATION = 0.5f;

Screen_MainMenu::GnomePosition const Screen_MainMenu::mGnomePositions[2] = {
    {Tavrin::Vector2(0.14f, 0.85f), Tavrin::Vector2(0.0f, 0.0f)},
    {Tavrin::Vector2(0.4f, 0.65f), Tavrin::Vector2(0.0f, 0.0f)},
};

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
int const Screen_MainMenu::mAtlasesToLoadCount =
    static_cast<int>(sizeof(Screen_MainMenu::mAtlasesToLoad) / sizeof(Screen_MainMenu::mAtlasesToLoad[0]));

Screen_MainMenu::Clock Screen_MainMenu::sClock = &systemClock;
int Screen_MainMenu::mCurrentAtlas = 0;
int Screen_MainMenu::mLoadingAlpha = 255;

void Screen_MainMenu::setClock(Clock clock)
{
    sClock = clock != nullptr ? clock : &systemClock;
}

Screen_MainMenu::Screen_MainMenu() : ZephScreen(MENU_TYPE), Tavrin::MessageReceiver(Tavrin::MessageCategory(16)) {}

Screen_MainMenu::~Screen_MainMenu()
{
    delete mGnome;
    delete mFaucetEmitter;
    delete mLeafEmitter;
    mJiggleCurve = Tavrin::SharedPtr<Tavrin::Curve>();
    mMenuSound = Tavrin::SharedPtr<Tavrin::SoundEffectInstance>();
    mBrickCurve = Tavrin::SharedPtr<Tavrin::Curve>();
    mLoadSteps.clear();
    mHomePositions.clear();
    mButtonTargets.clear();
    mJiggleTimers.clear();
}

// ---------------------------------------------------------------- lifecycle

void Screen_MainMenu::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    if (parameters.keyExists("FirstLoad")) {
        mFirstLoad = true;
        mLoaded = false;
        mCurrentAtlas = 0;
        mLoadProgress = 0;
        return;
    }
    if (parameters.keyExists("ReloadAtlases")) {
        Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
        textures->reloadTextureAtlas("/Varno/Textures/ui_atlas.imagelist", Tavrin::SharedPtr<Tavrin::Callback>());
        textures->loadTextureAtlas("/Varno/Textures/ui_atlas_ingame.imagelist", Tavrin::SharedPtr<Tavrin::Callback>());
        for (int i = 0; i < mAtlasesToLoadCount; ++i)
            textures->reloadTextureAtlas(mAtlasesToLoad[i].name, Tavrin::SharedPtr<Tavrin::Callback>());
        GameSettings::reloadFluidTextures();
    }
    mLoaded = true;
}

void Screen_MainMenu::enter()
{
    OVTV_LOG_DBGPrint("[Screen_MainMenu] enter\n");
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    textures->loadTextureAtlas("/Varno/Textures/ui_atlas.imagelist", Tavrin::SharedPtr<Tavrin::Callback>());
    textures->loadTextureAtlas("/Varno/Textures/ui_atlas_ingame.imagelist", Tavrin::SharedPtr<Tavrin::Callback>());

    if (mFirstLoad) {
        bool found = false;
        Tavrin::DatabaseIterator language(GC::PlayerDataFieldNames[3] + ", " + GC::PlayerDataFieldNames[4],
                                          GC::PlayerDataFieldNames[0],
                                          GC::PlayerDataFieldNames[2] + "=" +
                                              Tavrin::DatabaseManager::quote("PreferredLanguage"));
        if (language.next() && language.getIntAtIndex(0) != -1) {
            Tavrin::Language preferred = Tavrin::TextManager::getCurrentLanguage();
            Tavrin::Language named = preferred;
            if (Tavrin::TextManager::stringToLanguage(language.getStringAtIndex(1), named))
                preferred = named;
            found = preferred != Tavrin::TextManager::getCurrentLanguage();
            if (found) {
                Tavrin::TextManager::setCurrentLanguage(preferred);
                _broadcast(MM_LANGUAGE_CHANGED);
                GameSettings::reloadGameFonts();
            }
        }
        _getVersionNumber();
    }

    _buildUI();

    if (mFirstLoad) {
        mCurrentLoadStep = 0;
        mLoadingAlpha = 255;
        mLoadSteps.clear();
        for (void (*step)(void*) : {&_loadAtlases, &_loadVarno, &_loadAchievements, &_loadFonts, &_loadFluidTextures,
                                    &_loadSounds, &_loadOutro})
            mLoadSteps.push_back(Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(step)));
        mLoadProgressTotal = mAtlasesToLoadCount + static_cast<int32_t>(mLoadSteps.size());
        GameSettings::systemLanguage = Tavrin::TextManager::getCurrentLanguage();
        _offsetWidgets(Tavrin::Vector2(mLoadingOffsetX, 0.0f));
    } else {
        _offsetWidgets(Tavrin::Vector2(mRestingOffsetX, 0.0f));
        _initVarno();
        _goEnter();
    }

    Tavrin::CurveManager::getInstancePtr()->getCurve(&mBrickCurve, BRICK_CURVE_FILE,
                                                     Tavrin::SharedPtr<Tavrin::Callback>());
    Tavrin::SoundManager::getInstancePtr()->stopMusic();
}

void Screen_MainMenu::exit()
{
    if (mVarnoActor != nullptr && mVarnoActor->getAnimationManager() != nullptr)
        mVarnoActor->getAnimationManager()->unregisterEventCallback(this);
    if (!mMenuSound.isNull() && mMenuSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
        mMenuSound->stop();
}

void Screen_MainMenu::recreateGraphicsContext()
{
    mFirstLoad = false;
    mButtonTargets.clear();
    mHomePositions.clear();
    ZephScreen::recreateGraphicsContext();
}

// ---------------------------------------------------------------- layout

void Screen_MainMenu::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(LAYOUT_FILE, &widgetManager(),
                                         memberCallback(this, &Screen_MainMenu::_finishedLoadingWidgets));
}

void Screen_MainMenu::_setVisible(int id, bool visible)
{
    Tavrin::Widget* found = widgetManager().getWidget(id);
    if (found != nullptr)
        found->setVisible(visible);
    else
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_MainMenu: the layout has no widget %d", id);
}

void Screen_MainMenu::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built))
        return;
    Tavrin::PropertyList verbose;
    verbose.setValueForKey("verbose", Tavrin::Property(1));
    _broadcast(MM_LAYOUT_BUILT, verbose);

    Tavrin::WidgetManager& widgets = widgetManager();
    auto* logo = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(MW_LOGO));
    std::string const code = Tavrin::TextManager::getISOCodeForCurrentLanguage();
    if (logo != nullptr && !logo->getBGTexture().isNull() &&
        code != Tavrin::TextManager::getISOCodeForLanguage(Tavrin::Language(0))) {
        std::string const logoCode = code == Tavrin::TextManager::getISOCodeForLanguage(Tavrin::Language(7))
                                         ? Tavrin::TextManager::getISOCodeForLanguage(Tavrin::Language(6))
                                         : code;
        Tavrin::PropertyList userData;
        userData.setValueForKey("loc_texture", Tavrin::Property(1));
        Tavrin::FileManager::getInstancePtr()->fileExists("/Varno/Textures/ui_logo_" + logoCode + ".png",
                                                          memberCallback(this, &Screen_MainMenu::_fileExistsCallback),
                                                          userData, Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
    }

    _setVisible(MW_ANIMATION_TEST, false);
    _setVisible(MW_ACHIEVEMENTS_TEST, false);

    for (int id = 0; id <= LAST_HOME_ID; ++id) {
        Tavrin::Widget* found = widgets.getWidget(id);
        if (found != nullptr)
            mHomePositions[found] = found->getWorldPosition();
    }
    mLoadingOffsetX = 0.0f;
    mRestingOffsetX = 0.0f;
    mLayoutReady = true;

    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    for (int id = 0; id <= widgets.getHighestWidgetId(); ++id) {
        Tavrin::Widget* found = widgets.getWidget(id);
        if (found == nullptr || found->getWidgetType() != Tavrin::WT_PUSH_BUTTON)
            continue;
        Tavrin::Vector2 const local = found->getLocalPosition();
        Tavrin::Vector2 const home(mRestingOffsetX + local.x, local.y);
        Tavrin::Vector2 away = home;
        if (local.y > 0.75f * screen.y) {
            if (id != MW_HERO_SPOT)
                away = Tavrin::Vector2(home.x, 1.25f * screen.y);
        } else if (id == MW_PLAY || id == MW_QUIT) {
            away = Tavrin::Vector2(-0.5f * screen.x, home.y);
        } else if (id == MW_MORE_GAMES) {
            away = Tavrin::Vector2(1.5f * screen.x, home.y);
        }
        if (away.x != home.x || away.y != home.y)
            mButtonTargets[found] = std::make_pair(home, away);
    }

    delete mGnome;
    mGnome = new Tavrin::Sprite("GNOME", _gnomePlace(0), 0.0f, Tavrin::Vector2::One, 0);
    mGnome->loadFromXML(GNOME_SPRITE_FILE, Tavrin::SharedPtr<Tavrin::Callback>());
    mGnome->setAnimationEventCallback(memberCallback(this, &Screen_MainMenu::_gnomeAnimCallback));
    mGnomeButton = widgets.getWidget(MW_GNOME);
    if (mGnomeButton != nullptr) {
        mGnomeButton->setLocalPosition(mGnome->getLocalPosition());
        mGnome->setLayer(mGnomeButton->getLayer());
        mGnome->setVisible(false);
        mGnomeButton->setVisible(false);
        float const scale = screen.y / 480.0f * 0.5f;
        mGnome->setLocalScale(Tavrin::Vector2(scale, scale));
        mGnome->playAnimation("gnome");
        struct Marker {
            char const* animation;
            float time;
            int group;
        };
        for (Marker const& marker : {Marker{"up", 0.0f, MS_GNOME_UP}, Marker{"down", 0.2f, MS_GNOME_DOWN},
                                     Marker{"treegnenter", 0.2f, MS_GNOME_TREE_ENTER},
                                     Marker{"treegnexit", 0.0f, MS_GNOME_TREE_EXIT}}) {
            Tavrin::SharedPtr<Tavrin::SpriteAnimation> animation = mGnome->getAnimation(marker.animation);
            if (!animation.isNull())
                animation->addMarkerEvent(marker.time, marker.group);
        }
    } else {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_MainMenu: the layout has no gnome widget %d; the gnome stays away", int(MW_GNOME));
    }
    if (mGnome->getCurrentAnimation().isNull()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_MainMenu: the gnome %s did not load; it stays away",
                       GNOME_SPRITE_FILE);
        delete mGnome;
        mGnome = nullptr;
        if (mGnomeButton != nullptr)
            mGnomeButton->setVisible(false);
    }

    if (Tavrin::Widget* facebook = widgets.getWidget(MW_FACEBOOK))
        facebook->setLayer(20);

    if (mFirstLoad) {
        for (int id : {MW_MENU_GROUP, MW_LOGO, MW_PLAY, MW_SETTINGS, MW_FACEBOOK, MW_QUIT})
            _setVisible(id, false);
    } else {
        _setVisible(MW_LOADING, false);
        _setVisible(MW_PROGRESS_BAR, false);
    }
}

void Screen_MainMenu::_fileExistsCallback(void* parameters)
{
    auto* record = static_cast<Tavrin::FileManager::FileExistsCallbackParameters*>(parameters);
    if (record == nullptr || !record->exists || record->userData == nullptr ||
        !record->userData->keyExists("loc_texture"))
        return;
    auto* logo = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(MW_LOGO));
    if (logo == nullptr)
        return;
    logo->setBGTexture(Tavrin::TextureManager::getInstancePtr()->getTexture(record->path));
}

void Screen_MainMenu::_getVersionNumber()
{
    FILE* file = std::fopen(VERSION_FILE, "rb");
    if (file == nullptr)
        return;
    char buffer[VERSION_TEXT_LIMIT + 1] = {};
    size_t const read = std::fread(buffer, 1, VERSION_TEXT_LIMIT, file);
    bool const failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_MainMenu: %s cannot be read", VERSION_FILE);
        return;
    }
    buffer[read] = '\0';
    GameSettings::versionNumberString = std::string(buffer);
}

// ---------------------------------------------------------------- going live

void Screen_MainMenu::_goEnter()
{
    widgetManager().reloadFonts();
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    struct AudioRow {
        char const* name;
        bool* flag;
        void (Tavrin::SoundManager::*setVolume)(float);
        float volume;
        bool presetOn;
    };
    for (AudioRow const& row : {AudioRow{"AudioOn", &GameSettings::soundOn, &Tavrin::SoundManager::setSoundVolume,
                                         GC::SFX_VOL, false},
                                AudioRow{"MusicOn", &GameSettings::musicOn, &Tavrin::SoundManager::setMusicVolume,
                                         GC::MUSIC_VOL, true},
                                AudioRow{"VoiceOn", &GameSettings::voiceOn, &Tavrin::SoundManager::setVoiceVolume,
                                         GC::VOICE_VOL, true},
                                AudioRow{"SubtitlesOn", &GameSettings::subtitlesOn, nullptr, 0.0f, true}}) {
        if (row.presetOn)
            *row.flag = true;
        Tavrin::DatabaseIterator value(GC::SettingsFieldNames[1], "Settings", settingsWhere(row.name));
        if (!value.next())
            continue;
        bool const on = value.getBoolAtIndex(0);
        *row.flag = on;
        if (row.setVolume != nullptr)
            (sounds->*row.setVolume)(on ? row.volume : 0.0f);
    }

    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::Vector2 const& design = Tavrin::ScreenCoord::sDesignRes;
    float const designLength = design.length();
    float const scale = designLength > 0.0f ? screen.length() / designLength : 1.0f;
    delete mFaucetEmitter;
    mFaucetEmitter = new Tavrin::ParticleEmitter(0);
    mFaucetEmitter->loadFromXML(FAUCET_EMITTER_FILE, Tavrin::SharedPtr<Tavrin::Callback>());
    mFaucetEmitter->setLocalScale(Tavrin::Vector2(scale, scale));
    delete mLeafEmitter;
    mLeafEmitter = new Tavrin::ParticleEmitter(0);
    mLeafEmitter->loadFromXML(LEAF_EMITTER_FILE, Tavrin::SharedPtr<Tavrin::Callback>());
    mLeafEmitter->setLocalScale(Tavrin::Vector2(scale, scale));

    Tavrin::CurveManager::getInstancePtr()->getCurve(&mJiggleCurve, JIGGLE_CURVE_FILE,
                                                     memberCallback(this, &Screen_MainMenu::_curveLoadCallback));
    sounds->newSoundFromGroup(MS_MENU, memberCallback(this, &Screen_MainMenu::_gotSE), Tavrin::PropertyList());
    Tavrin::AchievementManager::getInstancePtr()->sendAchievementsToPlatform();

    Tavrin::Language const language = Tavrin::TextManager::getCurrentLanguage();
    if (language != Tavrin::Language(0) && GameSettings::languageIsSupported(language))
        _broadcast(MM_LANGUAGE_SELECTABLE);
    else if (language == Tavrin::Language(0))
        _broadcast(MM_LANGUAGE_DEFAULT);
}

void Screen_MainMenu::_gotSE(void* parameters)
{
    auto* record = static_cast<Tavrin::SoundManager::SoundEffectInstanceLoadedParameters*>(parameters);
    if (record == nullptr || record->group != MS_MENU)
        return;
    mMenuSound = record->instance;
    if (!mMenuSound.isNull())
        mMenuSound->play(1.0f);
}

void Screen_MainMenu::_curveLoadCallback(void*)
{
    mJiggleCurveArrived = true;
}

// ---------------------------------------------------------------- frame

void Screen_MainMenu::update(float elapsedSeconds, bool isTopScreen)
{
    if (!isTopScreen)
        return;
    if (mResumeMenuSound) {
        mResumeMenuSound = false;
        if (!mMenuSound.isNull() && mMenuSound->getState() == Tavrin::SoundEffectInstance::STATE_STOPPED)
            mMenuSound->play(1.0f);
    }
    if (mLoaded) {
        if (!mLoadedMessagesSent) {
            mLoadedMessagesSent = true;
            _broadcast(MM_LOADED);
            _broadcast(MM_LOADED_SECOND);
        }
        widgetManager().update(elapsedSeconds);
        if (mVarnoActor != nullptr)
            mVarnoActor->update(elapsedSeconds);
        _updateGnome(elapsedSeconds);
        if (mFaucetEmitter != nullptr)
            mFaucetEmitter->update(elapsedSeconds);
        if (mLeafEmitter != nullptr) {
            mLeafEmitter->update(elapsedSeconds);
            mLeafSoundTimer += elapsedSeconds;
        }
        _updateButtonsOut(elapsedSeconds);
        _updateJiggles(elapsedSeconds);
    } else {
        _runLoadStep();
    }
    _updateSlide(elapsedSeconds);
    if (mVarnoActor != nullptr && mLayoutReady) {
        if (Tavrin::Widget* spot = widgetManager().getWidget(MW_HERO_SPOT))
            mVarnoActor->setPosition(spot->getWorldPosition());
    }
}

void Screen_MainMenu::_updateGnome(float elapsedSeconds)
{
    if (mGnome == nullptr)
        return;
    mGnome->update(elapsedSeconds);
    if (mGnome == nullptr || mGnome->getCurrentAnimation().isNull())
        return;
    std::string const state = mGnome->getCurrentAnimation()->getName();
    if (state == "gnome" && mSlideDuration == 0.0f) {
        mGnomeTimer += elapsedSeconds;
        if (mGnomeTimer > GNOME_SHOW_DELAY) {
            mGnome->setVisible(true);
            if (mGnomeButton != nullptr)
                mGnomeButton->setVisible(true);
            mGnomeTimer = 0.0f;
        }
    } else if (state == "down" || state == "treegnexit") {
        mGnomeTimer += elapsedSeconds;
        if (mGnomeTimer > GNOME_RETURN_DELAY) {
            mGnome->setVisible(true);
            if (mGnomeButton != nullptr)
                mGnomeButton->setVisible(true);
            mGnome->playAnimation(_isOnPlace(mGnome->getLocalPosition(), 1) ? "treegnenter" : "up");
            mGnomeTimer = 0.0f;
        }
    }
    if (mGnomeButton == nullptr)
        return;
    Tavrin::Vector2 position = mGnome->getWorldPosition();
    float angle = mGnome->getWorldAngle();
    Tavrin::Vector2 size;
    Tavrin::Rect textureRect;
    Tavrin::Vector2 projected = position;
    mGnome->getCurrentAnimation()->projectCurrentFrame(position, angle, mGnome->getWorldScale(), projected, angle,
                                                       size, textureRect, true);
    mGnomeButton->setLocalPosition(projected);
    mGnomeButton->setLocalAngle(angle);
}

void Screen_MainMenu::_updateButtonsOut(float elapsedSeconds)
{
    if (mButtonsOutTimer <= 0.0f)
        return;
    mButtonsOutTimer -= elapsedSeconds;
    float progress = 0.0f;
    if (mButtonsOutTimer < 0.0f)
        mButtonsOutTimer = 0.0f;
    else
        progress = clamp01(2.0f * mButtonsOutTimer);
    float const s = 0.5f - 0.5f * std::cos(PI * progress);
    for (auto const& target : mButtonTargets) {
        Tavrin::Vector2 const& home = target.second.first;
        Tavrin::Vector2 const& away = target.second.second;
        target.first->setLocalPosition(away + (home - away) * s);
    }
}

void Screen_MainMenu::_updateJiggles(float elapsedSeconds)
{
    for (auto& jiggle : mJiggleTimers) {
        if (jiggle.second <= 0.0f)
            continue;
        jiggle.second -= elapsedSeconds;
        if (jiggle.second <= 0.0f)
            jiggle.second = 0.0f;
        Tavrin::Widget* target = widgetManager().getWidget(jiggle.first);
        // A curve that never loaded has no keys: no jiggle.
        if (target == nullptr || mJiggleCurve.isNull() || !mJiggleCurveArrived)
            continue;
        float const q = clamp01(jiggle.second / GC::JIGGLE_DURATION);
        float const k = mJiggleCurve->evaluate(1.0f - q) - 1.0f;
        Tavrin::Vector2 const wanted(1.0f + k * GC::JIGGLE_CURVE_FACTOR, 1.0f - k * GC::JIGGLE_CURVE_FACTOR);
        target->applyScaleOffset(wanted - target->getLocalScale());
    }
}

void Screen_MainMenu::_updateSlide(float elapsedSeconds)
{
    if (mSlideDuration <= 0.0f)
        return;
    mSlideElapsed += elapsedSeconds;
    float t = 1.0f;
    if (mSlideDuration < mSlideElapsed)
        mSlideDuration = 0.0f;
    else
        t = clamp01(mSlideElapsed / mSlideDuration);
    float const s = 0.5f - 0.5f * std::cos(PI * t);
    _offsetWidgets(mSlideFrom + (mSlideTo - mSlideFrom) * s);
    if (t >= 1.0f && mGnome != nullptr) {
        mGnome->playAnimation("up");
        mGnome->setVisible(true);
        if (mGnomeButton != nullptr)
            mGnomeButton->setVisible(true);
    }
}

void Screen_MainMenu::_scrollWidgets(Tavrin::Vector2 from, Tavrin::Vector2 to, float duration)
{
    mSlideFrom = from;
    mSlideTo = to;
    mSlideElapsed = 0.0f;
    mSlideDuration = duration;
}

void Screen_MainMenu::_offsetWidgets(Tavrin::Vector2 const& offset)
{
    for (auto const& home : mHomePositions)
        home.first->setLocalPosition(home.second + offset);
}

void Screen_MainMenu::draw(int layer)
{
    if (layer == 0)
        return;
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    Tavrin::SpriteBatch& batch = spriteBatch();
    Tavrin::WidgetManager& widgets = widgetManager();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgets.drawLayerRange(batch, -1, 4);
    if (mFaucetEmitter != nullptr)
        mFaucetEmitter->draw(&batch);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mGnome != nullptr)
        mGnome->draw(&batch);
    if (mVarnoActor != nullptr)
        mVarnoActor->draw(&batch, true);
    widgets.drawLayerRange(batch, 5, 9);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mLeafEmitter != nullptr)
        mLeafEmitter->draw(&batch);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgets.drawLayerRange(batch, 10, -1);
    batch.flush();
}

float Screen_MainMenu::jiggleTimeLeft(int widgetId) const
{
    auto const found = mJiggleTimers.find(widgetId);
    return found == mJiggleTimers.end() ? 0.0f : found->second;
}

// ---------------------------------------------------------------- scene

Tavrin::Vector2 Screen_MainMenu::_gnomePlace(int place)
{
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    GnomePosition const& entry = mGnomePositions[place];
    return entry.fraction * screen + entry.offset;
}

bool Screen_MainMenu::_isOnPlace(Tavrin::Vector2 const& position, int place)
{
    Tavrin::Vector2 const spot = _gnomePlace(place);
    return position.x == spot.x && position.y == spot.y;
}

bool Screen_MainMenu::_heroCanPlay() const
{
    return mVarnoActor != nullptr && (mVarnoActor->hasAnimation("s") || mVarnoActor->hasAnimation("t"));
}

void Screen_MainMenu::handleEvent(int id, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget)
{
    if (mPlayPressed)
        return;
    switch (id) {
    case MW_PLAY:
        _pressPlay();
        break;
    case MW_HERO_SPOT:
        if (mVarnoActor != nullptr && mVarnoActor->getCurrentAnimationName() != "VarnoNoiseTap")
            mVarnoActor->playAnimationFromGroup("PetIdleTap", Tavrin::APM_ONCE, -1, true);
        break;
    case MW_FAUCET:
        if (ret.boolValue)
            _tapFaucet();
        break;
    case MW_LEAVES:
        if (ret.intValue1 > 0)
            _trailLeaves(widget);
        break;
    case MW_GNOME:
        _tapGnome();
        break;
    case MW_MORE_GAMES: {
        Tavrin::PropertyList event;
        event.setValueForKey("Event", Tavrin::Property(std::string("navigation_action")));
        event.setValueForKey("button_pressed", Tavrin::Property(std::string("more_corvanta")));
        event.setValueForKey("from_location", Tavrin::Property(std::string("screen_main_menu")));
        _broadcast(MM_ANALYTICS, event);
        _broadcast(MM_MORE_GAMES);
        mResumeMenuSound = true;
        if (!mMenuSound.isNull() && mMenuSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
            mMenuSound->stop();
        break;
    }
    case MW_SETTINGS:
        ScreenSettings::goSettings(true, Tavrin::PropertyList());
        break;
    case MW_QUIT:
        backKeyPressed();
        break;
    case MW_FACEBOOK:
    case MW_TWITTER: {
        bool const facebook = id == MW_FACEBOOK;
        Tavrin::PropertyList event;
        event.setValueForKey("Event", Tavrin::Property(std::string("navigation_action")));
        event.setValueForKey("button_pressed", Tavrin::Property(std::string(facebook ? "facebook" : "twitter")));
        event.setValueForKey("from_location", Tavrin::Property(std::string("screen_main_menu")));
        _broadcast(MM_ANALYTICS, event);
        Tavrin::PropertyList link;
        link.setValueForKey("URLName", Tavrin::Property(facebook ? 0 : 1));
        _broadcast(MM_OPEN_LINK, link);
        break;
    }
    case MW_ANIMATION_TEST:
    case MW_ACHIEVEMENTS_TEST: {
        Tavrin::PropertyList list;
        if (id == MW_ANIMATION_TEST) {
            Tavrin::ScreenManager::popAllScreens();
            list.setValueForKey("CameraSize", Tavrin::Property(Tavrin::Vector2(64.0f, 96.0f)));
            list.setValueForKey("CameraPos", Tavrin::Property(Tavrin::Vector2(0.0f, 0.0f)));
        }
        Tavrin::ScreenManager::pushScreen(id == MW_ANIMATION_TEST ? ST_ANIMATION_TEST : ST_ACHIEVEMENTS_TEST, list);
        Tavrin::PropertyList options;
        options.setValueForKey(Tavrin::Transition::tk_pauseLength,
                               Tavrin::Property(GC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
        Tavrin::ScreenManager::commitScreenChanges(1, GC::DEFAULT_TRANSITION_FADE_LENGTH, options);
        break;
    }
    default:
        break;
    }
}

void Screen_MainMenu::_pressPlay()
{
    if (!mMenuSound.isNull() && mMenuSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
        mMenuSound->stop();
    if (!_heroCanPlay())
        return;
    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(MS_PLAY, 1.0f, 1.0f);
    std::time_t const now = sClock();
    std::tm local = {};
    localtime_r(&now, &local);
    // Monday is tm_wday 1, "Mon" in the C locale.
    mVarnoActor->playAnimation(local.tm_wday == 1 ? "t" : "s", 0.0f, Tavrin::APM_ONCE, -1, false);
    mPlayPressed = true;
    mButtonsOutTimer = 0.5f;
}

void Screen_MainMenu::_animationEventCallback(void* parameters)
{
    auto* record = static_cast<Tavrin::AnimationEventCallbackParameters*>(parameters);
    if (record == nullptr || record->animation == nullptr)
        return;
    std::string const& name = record->animation->getName();
    if (name != "main_jump_in_can" && name != "main_elevator_can")
        return;
    if (record->type == Tavrin::AET_FINISHED) {
        Tavrin::SoundManager::getInstancePtr()->playMusicFromGroup(0, false);
        Tavrin::DatabaseIterator row(GC::SettingsFieldNames[1], "Settings", settingsWhere("FirstActivation"));
        if (row.next() && row.getBoolAtIndex(0)) {
            Tavrin::DatabaseManager::updateEntry("Settings", GC::SettingsFieldNames[1] + "=0",
                                                 settingsWhere("FirstActivation"));
            ScreenSettings::goTutorial(true);
        } else {
            ScreenSettings::goChapterSelect(true, Tavrin::PropertyList());
        }
    } else if (record->type == Tavrin::AET_MARKER && name == "main_elevator_can" && record->value == 14) {
        if (!mMenuSound.isNull())
            mMenuSound->stop();
    }
}

void Screen_MainMenu::_tapGnome()
{
    if (mGnome == nullptr || mGnome->getCurrentAnimation().isNull())
        return;
    std::string const state = mGnome->getCurrentAnimation()->getName();
    if (state == "gnome" || state == "up")
        mGnome->playAnimation("down");
    else if (state == "treegnenter")
        mGnome->playAnimation("treegnexit");
}

void Screen_MainMenu::_gnomeAnimCallback(void* parameters)
{
    auto* record = static_cast<Tavrin::Sprite::AnimationEventCallbackParameters*>(parameters);
    if (record == nullptr || mGnome == nullptr)
        return;
    if (record->event == Tavrin::AET_STOP) {
        if (mGnome->getCurrentAnimation().isNull())
            return;
        std::string const state = mGnome->getCurrentAnimation()->getName();
        if (state != "down" && state != "treegnexit")
            return;
        mGnome->setVisible(false);
        if (mGnomeButton != nullptr)
            mGnomeButton->setVisible(false);
        mGnome->setLocalPosition(_gnomePlace(_isOnPlace(mGnome->getLocalPosition(), 0) ? 1 : 0));
    } else if (record->event == Tavrin::AET_MARKER) {
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(record->data, 1.0f, 1.0f);
    }
}

void Screen_MainMenu::_tapFaucet()
{
    Tavrin::SoundManager::getInstancePtr()->playSoundFile(FAUCET_SOUND_FILE, 1.0f, 1.0f, false);
    Tavrin::Widget* faucet = widgetManager().getWidget(MW_FAUCET);
    if (mFaucetEmitter != nullptr && faucet != nullptr) {
        Tavrin::Vector2 const scale = faucet->getLocalScale();
        Tavrin::Vector2 const size = faucet->getBaseSize();
        mFaucetEmitter->setLocalPosition(faucet->getLocalPosition() +
                                         Tavrin::Vector2(scale.x * size.x * 0.3f, scale.y * size.y * 0.48f));
        mFaucetEmitter->setEmitCount(1 + std::rand() % 2);
    }
    mJiggleTimers[MW_FAUCET] = GC::JIGGLE_DURATION;
}

void Screen_MainMenu::_trailLeaves(Tavrin::Widget* catcher)
{
    auto* fingers = dynamic_cast<Tavrin::Widget_FingerCatcher*>(catcher);
    if (fingers == nullptr || mLeafEmitter == nullptr)
        return;
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    float const step = (screen * 0.05f).length();
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    for (auto const& caught : fingers->getCaughtFingers()) {
        if (caught.second.finger == nullptr)
            continue;
        Tavrin::Vector2 const position = caught.second.finger->curPos;
        if (caught.second.updateCount == 0) {
            mLastLeafPosition = position;
            mLeafEmitter->setLocalPosition(position);
            mLeafEmitter->setEmitCount(LEAVES_PER_TOUCH);
            sounds->playSoundFromGroup(MS_LEAVES, 1.0f, 1.0f);
            mLeafSoundTimer = 0.0f;
        } else if ((position - mLastLeafPosition).length() > step) {
            mLastLeafPosition = position;
            mLeafEmitter->setLocalPosition(position);
            mLeafEmitter->setEmitCount(1);
            if (mLeafSoundTimer > LEAF_SOUND_INTERVAL) {
                sounds->playSoundFromGroup(MS_LEAVES, 1.0f, 1.0f);
                mLeafSoundTimer = 0.0f;
            }
        }
    }
}

// ---------------------------------------------------------------- buttons, back key, messages

void Screen_MainMenu::handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event)
{
    auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget);
    if (button == nullptr)
        return;
    int id = 0;
    if (std::sscanf(button->getName(), "%i", &id) != 1)
        return;
    if (id == MW_HERO_SPOT || id == MW_FAUCET || id == MW_SCENERY || id == MW_LEAVES || id == MW_GNOME)
        return;
    int group = 0;
    if (event == Tavrin::FE_ACCEPTED_DOWN)
        group = MS_FOCUS_PRESS;
    else if (event == Tavrin::FE_RELEASED_LEFT || event == Tavrin::FE_RELEASED_UP)
        group = MS_FOCUS_RELEASE;
    else
        return;
    if (button->isEnabled() && !button->getReactOnDown())
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
}

void Screen_MainMenu::backButtonOnRemotePressed()
{
    backKeyPressed();
}

void Screen_MainMenu::backKeyPressed()
{
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    Tavrin::GameScreen* top = Tavrin::ScreenManager::peekTop();
    if (top == nullptr || top->getName() != MENU_TYPE || !mLoaded || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    Tavrin::PropertyList list;
    list.setValueForKey("ID", Tavrin::Property(QUIT_DIALOGUE_ID));
    list.setValueForKey("DialogueType", Tavrin::Property(1));
    list.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString("ARE_YOU_SURE_BASIC")));
    list.setValueForKey("Body", Tavrin::Property(Tavrin::TextManager::getString("QUIT_APP")));
    Tavrin::ScreenManager::pushScreen(ST_DIALOGUE, list);
    Tavrin::ScreenManager::commitScreenChanges();
}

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
        GameSettings::terminatingApp = true;
        s3eDeviceRequestQuit();
        return true;
    case MM_DIALOGUE_NO:
        if (id == nullptr || id->asInt() != QUIT_DIALOGUE_ID)
            return false;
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
    std::string const header = info != nullptr ? info->asString() : std::string();
    std::string body = version != nullptr ? version->asString() : std::string();
    int const chapters = Tavrin::DatabaseManager::numResults(
        GC::LevelPackInfoFieldNames[0], "LevelPackInfo",
        GC::LevelPackInfoFieldNames[0] + " > 0 AND " + GC::LevelPackInfoFieldNames[12] + " = 1 AND " +
            GC::LevelPackInfoFieldNames[1] + " = 1000");
    int databaseVersion = -1;
    Tavrin::DatabaseIterator row(GC::SettingsFieldNames[1], "Settings", settingsWhere("DatabaseVersion"));
    if (row.next())
        databaseVersion = row.getIntAtIndex(0);
    char number[16];
    std::snprintf(number, sizeof number, "%i", chapters);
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
    if (model == nullptr || model->asString() != "Kindle Fire" || !mFirstLoad)
        return;
    Tavrin::Widget* settings = widgetManager().getWidget(MW_SETTINGS);
    if (settings == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_MainMenu: no widget %d to move", int(MW_SETTINGS));
        return;
    }
    float distance = settings->getLocalScale().y * settings->getBaseSize().y * 0.25f;
    if (distance == 0.0f)
        distance = settings->getLocalScale().x * settings->getBaseSize().x * 0.25f;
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

void Screen_MainMenu::_broadcast(int id, Tavrin::PropertyList const& list) const
{
    Tavrin::Message message(Tavrin::MessageCategory(16), id);
    message.mProperties = list;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

// ---------------------------------------------------------------- staged loading

void Screen_MainMenu::_runLoadStep()
{
    if (mCurrentLoadStep < mLoadSteps.size()) {
        LoadStepCallbackParameters record = {mLoadProgress, false};
        mLoadSteps[mCurrentLoadStep]->invoke(&record);
        mLoadProgress = record.progress;
        if (record.done) {
            ++mCurrentLoadStep;
            if (mCurrentLoadStep == 2)
                _initVarno();
            if (mCurrentLoadStep >= mLoadSteps.size())
                _completeLoading();
        }
    }
    auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(widgetManager().getWidget(MW_PROGRESS_BAR));
    if (bar != nullptr) {
        float value = mLoadProgressTotal != 0 ? float(mLoadProgress) / float(mLoadProgressTotal) : 0.0f;
        if (!(value > 0.0f))
            value = 0.0f;
        else if (value >= 1.0f)
            value = 1.0f;
        bar->updateValue(value);
    }
}

void Screen_MainMenu::_completeLoading()
{
    mLoaded = true;
    _goEnter();
    _scrollWidgets(Tavrin::Vector2(mLoadingOffsetX, 0.0f), Tavrin::Vector2(mRestingOffsetX, 0.0f),
                   WIDGET_SLIDE_DURATION);
    _broadcast(MM_LOADING_DONE);
    Tavrin::WidgetManager& widgets = widgetManager();
    for (int id : {MW_LOADING, MW_PROGRESS_BAR})
        if (Tavrin::Widget* found = widgets.getWidget(id))
            found->setVisible(false);
    for (int id : {MW_MENU_GROUP, MW_LOGO, MW_PLAY, MW_SETTINGS, MW_QUIT})
        if (Tavrin::Widget* found = widgets.getWidget(id))
            found->setVisible(true);
}

void Screen_MainMenu::_loadAtlases(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    // The cursor as the call found it decides: one call per table atlas, one
    // for the collectibles, one to finish (the table's count + 2 calls).
    int const cursor = mCurrentAtlas;
    if (cursor < mAtlasesToLoadCount) {
        AtlasToLoad const& entry = mAtlasesToLoad[cursor];
        ++mCurrentAtlas;
        textures->loadTextureAtlas(entry.name,
                                   Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&_atlasLoaded)));
    }
    ++record->progress;
    if (cursor < mAtlasesToLoadCount) {
        record->done = false;
    } else if (cursor == mAtlasesToLoadCount) {
        textures->loadTextureAtlas(GameSettings::promotionSuffix.empty()
                                       ? "/Varno/Textures/collectibles.imagelist"
                                       : "/Varno/Textures/collectibles_promo.imagelist",
                                   Tavrin::SharedPtr<Tavrin::Callback>());
        ++mCurrentAtlas;
        record->done = false;
    } else {
        record->done = true;
    }
}

void Screen_MainMenu::_atlasLoaded(void* parameters)
{
    auto* record = static_cast<Tavrin::TextureManager::AtlasLoadedCallbackParameters*>(parameters);
    if (record == nullptr || record->texture.isNull())
        return;
    for (int i = 0; i < mAtlasesToLoadCount; ++i) {
        if (record->atlasName != mAtlasesToLoad[i].name)
            continue;
        if (mAtlasesToLoad[i].loadTexture)
            Tavrin::TextureManager::getInstancePtr()->getTexture(record->texture->getFileName());
        return;
    }
}

void Screen_MainMenu::_loadVarno(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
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
    overlay->clearTemplates();
    overlay->clearQueue();

    auto* standard = new Notification();
    standard->buildUI("/Varno/Data/Notifications/Standard_Notification.xml");
    overlay->addTemplate("standard", standard);
    auto* hdAssets = new HDAssetsNotification();
    hdAssets->buildUI("/Varno/Data/Notifications/HD_Assets_notification.xml");
    overlay->addTemplate("hd_assets", hdAssets);

    // The standard panel bounces in by scale and fades by colour.
    Notification::NotificationTransitionBehavior behavior;
    Tavrin::CurveManager* curves = Tavrin::CurveManager::getInstancePtr();
    using Slot = Notification::NotificationTransitionBehavior;
    curves->getCurve(&behavior.curves[Slot::CS_SCALE_X], "/Varno/Curves/zero_to_one_with_bounce.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    curves->getCurve(&behavior.curves[Slot::CS_SCALE_Y], "/Varno/Curves/zero_to_one_with_bounce.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    curves->getCurve(&behavior.curves[Slot::CS_COLOR], "/Varno/Curves/ease_in_out.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    behavior.startPosition = Tavrin::Vector2(0.0f, 0.0f);
    behavior.baseScale = Tavrin::Vector2::One;
    behavior.backgroundColor = Tavrin::Color::White;
    behavior.textColor = Tavrin::Color(5, 57, 105, 255);
    behavior.duration = 0.0f;
    for (Tavrin::SharedPtr<Tavrin::Curve> const& curve : behavior.curves) {
        if (!curve.isNull())
            behavior.duration = std::max(behavior.duration, curve->getMinMaxKeyPosition().y);
    }
    standard->setEnterBehavior(behavior);
    standard->setTimeScale(2.0f);
    ++record->progress;
    record->done = true;
}

void Screen_MainMenu::_loadFonts(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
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
    sounds->init("/Varno/Audio/sounds.xml", 16000);
    sounds->updateMusicMuteStatus();
    sounds->initDefaultSubtitleText();
    Tavrin::Message loaded(Tavrin::MessageCategory(16), MM_SOUNDS_LOADED);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(loaded);
    sounds->setMusicVolume(GC::MUSIC_VOL);
    sounds->setVoiceVolume(GC::VOICE_VOL);
    sounds->setSoundVolume(GC::SFX_VOL);
    NotificationSingleton::getInstancePtr()->registerForSubtitles();
    ++record->progress;
    record->done = true;
}

void Screen_MainMenu::_loadOutro(void* parameters)
{
    auto* record = static_cast<LoadStepCallbackParameters*>(parameters);
    int const old = mLoadingAlpha;
    mLoadingAlpha = std::max(0, old - LOUTRO_STEP);
    record->done = old == 0;
    VoiceController* voices = VoiceController::getInstancePtr();
    voices->init("VoiceInfo");
    struct Range {
        GC::VoiceInfo_LocationTypes type;
        int minimum;
        int maximum;
    };
    for (Range const& range : {Range{GC::VOICE_LOCATION_LEVEL_INTRO, 3, 6}, Range{GC::VOICE_LOCATION_LEVEL_WIN, 2, 4},
                               Range{GC::VOICE_LOCATION_LEVEL_FAIL, 4, 8}, Range{GC::VOICE_LOCATION_IDLE_BARK, 1, 1},
                               Range{GC::VOICE_LOCATION_LEVEL_INTRO_BONUS, 1, 1},
                               Range{GC::VOICE_LOCATION_LEVEL_WIN_BONUS, 1, 1},
                               Range{GC::VOICE_LOCATION_LEVEL_FAIL_BONUS, 1, 1}})
        voices->setEventThresholdRange(range.type, range.minimum, range.maximum);
}

void Screen_MainMenu::_initVarno()
{
    Tavrin::CharacterManager* characters = Tavrin::CharacterManager::getInstancePtr();
    mVarnoActor = characters->getSkeletonActorWithID(HERO_ACTOR_ID);
    if (mVarnoActor == nullptr)
        mVarnoActor = createHero();
    if (mVarnoActor == nullptr)
        return;
    if (Tavrin::AnimationManager* animations = mVarnoActor->getAnimationManager())
        animations->registerEventCallback(this, memberCallback(this, &Screen_MainMenu::_animationEventCallback));
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    float const scale = screen.y / 480.0f;
    mVarnoActor->init(Tavrin::Vector2::Zero + Tavrin::Vector2(0.6f * screen.x, 0.8f * screen.y), "MainMenu",
                      Tavrin::Vector2(scale, scale), true);
    mVarnoActor->setAngle(0.0f);
    if (mVarnoActor->getSkeleton() != nullptr)
        mVarnoActor->getSkeleton()->setLayer(5);
    mVarnoActor->playAnimationFromGroup("PetIdle", Tavrin::APM_ONCE, -1, true);
}

} // namespace Varno
