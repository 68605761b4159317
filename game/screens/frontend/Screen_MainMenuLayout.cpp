// The main menu's layout (the widgets' homes, the buttons' ways out, the
// gnome and the logo of the language) and its going live after the loading.
#include "game/screens/frontend/Screen_MainMenu.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/screens/frontend/Screen_MainMenuInternal.h"

#include <cstdio>

using Tavrin::Logger;

namespace Varno {

using detail::memberCallback;
using detail::settingsWhere;

namespace {

// The version file holds at most this many bytes of text.
size_t const VERSION_TEXT_LIMIT = 31;
// Widget ids whose world positions are the widgets' homes.
int const LAST_HOME_ID = 401;

// The engine's own loaders take the paths that begin with "/Varno", while the version file is
// opened with plain std::fopen, so its "./" path is resolved against the working directory of the
// process.
char const* const GNOME_SPRITE_FILE = "/Varno/Sprites/gnomeanim.sprite";
char const* const FAUCET_EMITTER_FILE = "/Varno/Emitters/MainMenu/FaucetMainmenu.emitter";
char const* const LEAF_EMITTER_FILE = "/Varno/Emitters/MainMenu/LeafMainMenu.emitter";
char const* const JIGGLE_CURVE_FILE = "/Varno/Curves/one_to_one_bounce_fade.xml";
char const* const VERSION_FILE = "./Varno/Data/version.txt";

// What stands in when the layout file cannot be read: the backdrop, the
// loading bar and the three buttons where the file puts them, so the game
// can still be played, set up and left.
char const* const FALLBACK_LAYOUT =
    "<Widgets texturePath=\"/Varno/Textures/\">"
    "<Widget id=\"5\" type=\"WT_LABEL\" pos=\"0 0 640 360\" size=\"0 0 1280 720\" texBGName=\"menu_backdrop_pattern.png\""
    " numTiles=\"20 11.25\" layer=\"-1\"/>"
    "<Widget id=\"50\" type=\"WT_LABEL\" pos=\"0 0 640 330\" size=\"0 0 600 60\" text=\"LOADING\" font=\"normal\""
    " textColorRGB=\"255 255 255\" layer=\"12\"/>"
    "<Widget id=\"60\" type=\"WT_PROGRESS_BAR\" pos=\"0 0 640 400\" size=\"0 0 600 30\" texName0=\"ui_progress_bg.png\""
    " texName1=\"ui_progress_fill.png\" fillMode=\"stretch\" fillPadding=\"0.0\" layer=\"12\"/>"
    "<Widget id=\"200\" type=\"WT_PUSH_BUTTON\" pos=\"0 0 760 400\" size=\"0 0 300 80\" texNormalName=\"ui_menu_button.png\""
    " texHilightName=\"ui_menu_button_hilight.png\" text=\"MAIN_MENU_PLAY\" font=\"normal\" textColorRGB=\"255 255 255\" layer=\"11\"/>"
    "<Widget id=\"202\" type=\"WT_PUSH_BUTTON\" pos=\"0 0 1150 660\" size=\"0 0 220 60\" edgePaddingH=\"48\""
    " texNormalName=\"ui_menu_button.png\" texHilightName=\"ui_menu_button_hilight.png\" text=\"MAIN_MENU_SETTINGS\""
    " font=\"normal\" textColorRGB=\"255 255 255\" layer=\"11\"/>"
    "<Widget id=\"204\" type=\"WT_PUSH_BUTTON\" pos=\"0 0 760 500\" size=\"0 0 300 80\" texNormalName=\"ui_menu_button.png\""
    " texHilightName=\"ui_menu_button_hilight.png\" text=\"MAIN_MENU_QUIT\" font=\"normal\" textColorRGB=\"255 255 255\" layer=\"11\"/>"
    "</Widgets>";

} // namespace

char const* const Screen_MainMenu::LAYOUT_FILE = "/Varno/Data/SN_MainMenu.xml";

// ---------------------------------------------------------------- layout

void Screen_MainMenu::_buildUI()
{
    // Work that needs the widgets belongs in _finishedLoadingWidgets and not after this call,
    // because only that callback learns whether the layout was built.
    Tavrin::WidgetHelper::loadWidgetsXML(LAYOUT_FILE, &widgetManager(),
                                         memberCallback(this, &Screen_MainMenu::_finishedLoadingWidgets));
}

// Shows or hides a widget by id. An id that the layout lacks costs a warning and nothing else, so
// a layout may leave out entries without stopping the menu.
void Screen_MainMenu::_setVisible(int id, bool visible)
{
    Tavrin::Widget* found = widgetManager().getWidget(id);
    if (found != nullptr)
        found->setVisible(visible);
    else
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_MainMenu: the layout has no widget %d", id);
}

// Turns the built widgets into a working menu: it stands in for a failed layout, records the
// homes, works out the ways out, builds the gnome and picks what is visible. The homes and ways
// out are keyed by widget pointer, so they must be filled after the last widget is built.
void Screen_MainMenu::_finishedLoadingWidgets(void* built)
{
    // The loader reports through a pointer to bool; a null pointer counts as a failure just like
    // false.
    if (built == nullptr || !*static_cast<bool*>(built)) {
        bool const stoodIn = Tavrin::WidgetHelper::buildWidgetsFromText("the main menu's own layout", FALLBACK_LAYOUT, &widgetManager());
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "Screen_MainMenu: layout %s could not be read; %s", LAYOUT_FILE,
                       stoodIn ? "Play, Settings and Quit stand in its place" : "the back key still leads out");
        // With neither layout there is nothing to measure, so the method leaves before
        // mLayoutReady is set and before a gnome is made.
        if (!stoodIn)
            return;
    }
    Tavrin::PropertyList verbose;
    verbose.setValueForKey("verbose", Tavrin::Property(1));
    _broadcast(MM_LAYOUT_BUILT, verbose);

    Tavrin::WidgetManager& widgets = widgetManager();
    auto* logo = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(MW_LOGO));
    std::string const code = Tavrin::TextManager::getISOCodeForCurrentLanguage();
    // The layout itself carries the logo of language 0, so only another language looks for a file,
    // and only when the logo widget already shows a texture.
    if (logo != nullptr && !logo->getBGTexture().isNull() &&
        code != Tavrin::TextManager::getISOCodeForLanguage(Tavrin::Language(0))) {
        // Language 7 borrows the logo of language 6: the file name is then built from the code of
        // 6, while other languages use their own code.
        std::string const logoCode = code == Tavrin::TextManager::getISOCodeForLanguage(Tavrin::Language(7))
                                         ? Tavrin::TextManager::getISOCodeForLanguage(Tavrin::Language(6))
                                         : code;
        Tavrin::PropertyList userData;
        // This mark travels with the question and comes back with the answer; _fileExistsCallback
        // ignores an answer without it.
        userData.setValueForKey("loc_texture", Tavrin::Property(1));
        // The logo is exchanged only after the file is known to exist, so a language without its
        // own picture keeps the one from the layout.
        Tavrin::FileManager::getInstancePtr()->fileExists("/Varno/Textures/ui_logo_" + logoCode + ".png",
                                                          memberCallback(this, &Screen_MainMenu::_fileExistsCallback),
                                                          userData, Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
    }

    // The three test entries follow one switch, and they are set on each load, whatever visibility
    // the layout gave them.
    _setVisible(MW_ANIMATION_TEST, GameSettings::developerEntries);
    _setVisible(MW_ACHIEVEMENTS_TEST, GameSettings::developerEntries);
    _setVisible(MW_DEBUG_MENU, GameSettings::developerEntries);

    // Ids may have gaps, so a missing widget is skipped. The bound is inclusive: 401 still gets a
    // home, and a widget with a higher id gets none unless the limit is raised.
    for (int id = 0; id <= LAST_HOME_ID; ++id) {
        Tavrin::Widget* found = widgets.getWidget(id);
        if (found != nullptr)
            mHomePositions[found] = found->getWorldPosition();
    }
    // Both offsets start at 0, so the home x worked out below equals the button's local x.
    mLoadingOffsetX = 0.0f;
    mRestingOffsetX = 0.0f;
    // Raised only once the homes are recorded.
    mLayoutReady = true;

    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    for (int id = 0; id <= widgets.getHighestWidgetId(); ++id) {
        Tavrin::Widget* found = widgets.getWidget(id);
        // Only push buttons get a way out; labels, bars and other widget types are passed over, as
        // are gaps in the ids.
        if (found == nullptr || found->getWidgetType() != Tavrin::WT_PUSH_BUTTON)
            continue;
        Tavrin::Vector2 const local = found->getLocalPosition();
        Tavrin::Vector2 const home(mRestingOffsetX + local.x, local.y);
        // Starting with away equal to home means "does not move"; the branches below change it
        // only for buttons that leave.
        Tavrin::Vector2 away = home;
        // The height is tested before the id, so a button in the bottom quarter leaves downwards
        // whichever it is. On a 1280 by 720 screen the line lies at 540: a button at y 660 leaves
        // for y 900 and keeps its x. The hero spot is excepted and stays where it is.
        if (local.y > 0.75f * screen.y) {
            if (id != MW_HERO_SPOT)
                away = Tavrin::Vector2(home.x, 1.25f * screen.y);
        } else if (id == MW_PLAY || id == MW_QUIT) {
            // Play and Quit leave to the left, half a screen beyond the edge: x becomes -640 on a
            // screen 1280 wide.
            away = Tavrin::Vector2(-0.5f * screen.x, home.y);
        } else if (id == MW_MORE_GAMES) {
            // This one leaves to the right, to x 1920 on a screen 1280 wide.
            away = Tavrin::Vector2(1.5f * screen.x, home.y);
        }
        // Only buttons that move are stored, as a pair with the home first and the way out second.
        if (away.x != home.x || away.y != home.y)
            mButtonTargets[found] = std::make_pair(home, away);
    }

    // Deleting the old sprite lets the layout be loaded again without leaking it; on a null
    // pointer the delete does nothing.
    delete mGnome;
    mGnome = new Tavrin::Sprite("GNOME", _gnomePlace(0), 0.0f, Tavrin::Vector2::One, 0);
    mGnome->loadFromXML(GNOME_SPRITE_FILE, Tavrin::SharedPtr<Tavrin::Callback>());
    // Set before any animation starts, so that _gnomeAnimCallback hears the markers and stops from
    // the first one on.
    mGnome->setAnimationEventCallback(memberCallback(this, &Screen_MainMenu::_gnomeAnimCallback));
    mGnomeButton = widgets.getWidget(MW_GNOME);
    if (mGnomeButton != nullptr) {
        // The button takes the sprite's position and the sprite takes the button's layer, so that
        // the tap area lies over the picture.
        mGnomeButton->setLocalPosition(mGnome->getLocalPosition());
        mGnome->setLayer(mGnomeButton->getLayer());
        mGnome->setVisible(false);
        mGnomeButton->setVisible(false);
        // The scale grows with the screen height: 720 gives 0.75 and 960 gives 1.
        float const scale = screen.y / 480.0f * 0.5f;
        mGnome->setLocalScale(Tavrin::Vector2(scale, scale));
        // Besides showing the resting gnome, this gives the sprite a current animation, which the
        // test further down takes as proof that the sprite loaded.
        mGnome->playAnimation("gnome");
        struct Marker {
            char const* animation;
            float time;
            int group;
        };
        // Each marker carries a sound group as its data, and _gnomeAnimCallback plays that group
        // when the animation passes the time. An animation that the sprite lacks is skipped and
        // stays silent.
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
    // A sprite without a current animation is dropped. The null pointer left behind is what
    // _tapGnome and _gnomeAnimCallback test before they touch the gnome.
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

    // On a first start the menu makes room for the loading bar, and _completeLoading later brings
    // up the group, the logo, Play, Settings and Quit. On a later visit the bar and its label are
    // hidden at once instead.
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
    // The order of the tests matters: the user data may be looked into only after both the record
    // and its pointer are known to be there.
    if (record == nullptr || !record->exists || record->userData == nullptr ||
        !record->userData->keyExists("loc_texture"))
        return;
    // The logo is looked up again by id instead of being carried along, so an answer that finds no
    // logo widget simply ends here.
    auto* logo = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(MW_LOGO));
    if (logo == nullptr)
        return;
    // The path comes from the answer and is not built a second time, so the texture loaded is the
    // file that was found.
    logo->setBGTexture(Tavrin::TextureManager::getInstancePtr()->getTexture(record->path));
}

void Screen_MainMenu::_getVersionNumber()
{
    // A missing version file is no error: the version string keeps the value it had.
    FILE* file = std::fopen(VERSION_FILE, "rb");
    if (file == nullptr)
        return;
    // The buffer has one byte more than is ever read, which leaves room for the closing zero: of a
    // file of 40 bytes the first 31 are kept.
    char buffer[VERSION_TEXT_LIMIT + 1] = {};
    size_t const read = std::fread(buffer, 1, VERSION_TEXT_LIMIT, file);
    // The error state has to be asked for before fclose, since the stream may not be used
    // afterwards.
    bool const failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_MainMenu: %s cannot be read", VERSION_FILE);
        return;
    }
    buffer[read] = '\0';
    // The text ends at the first zero byte, and an empty file gives an empty string. A line break
    // in the file is kept.
    GameSettings::versionNumberString = std::string(buffer);
}

// ---------------------------------------------------------------- going live

void Screen_MainMenu::_goEnter()
{
    widgetManager().reloadFonts();
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // One row for each saved switch: the flag it fills, the volume setter it drives and the volume
    // for "on". Subtitles have no volume, so their setter is null.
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
        // Music, voice and subtitles count as on when the table has no row for them; the sound
        // flag keeps whatever value it already has.
        if (row.presetOn)
            *row.flag = true;
        Tavrin::DatabaseIterator value(GC::SettingsFieldNames[1], "Settings", settingsWhere(row.name));
        // Without a saved row the volume is not touched either, so the one set earlier stays in
        // force.
        if (!value.next())
            continue;
        bool const on = value.getBoolAtIndex(0);
        *row.flag = on;
        // A saved "off" sets the volume to 0 and does not stop the sound: MusicOn stored as false
        // gives musicOn false and music volume 0.
        if (row.setVolume != nullptr)
            (sounds->*row.setVolume)(on ? row.volume : 0.0f);
    }

    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::Vector2 const& design = Tavrin::ScreenCoord::sDesignRes;
    float const designLength = design.length();
    // The emitters scale with the ratio of the screen diagonals: 1920 by 1080 against a design of
    // 1280 by 720 gives 1.5. A design size of zero would divide by zero, so it gives 1.
    float const scale = designLength > 0.0f ? screen.length() / designLength : 1.0f;
    // Both emitters are replaced and not reused, so going live a second time does not leak the
    // first pair.
    delete mFaucetEmitter;
    mFaucetEmitter = new Tavrin::ParticleEmitter(0);
    mFaucetEmitter->loadFromXML(FAUCET_EMITTER_FILE, Tavrin::SharedPtr<Tavrin::Callback>());
    mFaucetEmitter->setLocalScale(Tavrin::Vector2(scale, scale));
    delete mLeafEmitter;
    mLeafEmitter = new Tavrin::ParticleEmitter(0);
    mLeafEmitter->loadFromXML(LEAF_EMITTER_FILE, Tavrin::SharedPtr<Tavrin::Callback>());
    mLeafEmitter->setLocalScale(Tavrin::Vector2(scale, scale));

    // The curve is delivered into the member through its address; the callback does no more than
    // record that it came.
    Tavrin::CurveManager::getInstancePtr()->getCurve(&mJiggleCurve, JIGGLE_CURVE_FILE,
                                                     memberCallback(this, &Screen_MainMenu::_curveLoadCallback));
    sounds->newSoundFromGroup(MS_MENU, memberCallback(this, &Screen_MainMenu::_gotSE), Tavrin::PropertyList());
    Tavrin::AchievementManager::getInstancePtr()->sendAchievementsToPlatform();

    // There are three outcomes: language 0 reports the default, another supported language reports
    // that it can be selected, and an unsupported one sends nothing.
    Tavrin::Language const language = Tavrin::TextManager::getCurrentLanguage();
    if (language != Tavrin::Language(0) && GameSettings::languageIsSupported(language))
        _broadcast(MM_LANGUAGE_SELECTABLE);
    else if (language == Tavrin::Language(0))
        _broadcast(MM_LANGUAGE_DEFAULT);
}

void Screen_MainMenu::_gotSE(void* parameters)
{
    auto* record = static_cast<Tavrin::SoundManager::SoundEffectInstanceLoadedParameters*>(parameters);
    // Only an answer for the menu's own group is taken; another group must not replace the menu
    // sound.
    if (record == nullptr || record->group != MS_MENU)
        return;
    // The instance is kept even when it is null, which is why each later use of mMenuSound tests
    // it first.
    mMenuSound = record->instance;
    if (!mMenuSound.isNull())
        mMenuSound->play(1.0f);
}

void Screen_MainMenu::_curveLoadCallback(void*)
{
    mJiggleCurveArrived = true;
}

} // namespace Varno
