// The screen navigation. Every test of whether a screen is stacked looks at
// the stack as it stands before the queued changes, which apply later.
#include "game/app/ScreenSettings.h"
#include "game/app/PageTextSizes.h"

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "game/app/AnimatedBackground.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/VoiceController.h"
#include "engine/core/Logger.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Varno {

namespace {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Transition;
using Tavrin::Vector2;

// These ids go to commitScreenChanges, singly from the fade and iris commits, or as a vector from
// _slideCommitScreen, which joins the widget slide to an optional second id.
enum TransitionId : unsigned int { TI_FADE = 1, TI_IRIS = 4, TI_WIDGET_SLIDE = 5 };

char const* const kIrisTexture = "/Varno/Textures/ui_iris.png";
// Length of a commit made by _slideCommitScreen. goMainMenu gives the same length to the
// background's own animation, so the two run equally long.
float const kSlideLength = 2.0f * GC::DEFAULT_TRANSITION_FADE_LENGTH;

// Counts by probing upwards until an index has no screen: with screens at 0, 1 and 2 the probe at
// 3 returns null and the size is 3. The highest index is the top of the stack.
int stackSize()
{
    int size = 0;
    while (ScreenManager::getScreenAt(size) != nullptr)
        ++size;
    return size;
}

// The index must lie between 0 and stackSize() - 1, because the screen found there is dereferenced
// without a null test.
unsigned int screenTypeAt(int index)
{
    return ScreenManager::getScreenAt(index)->getName();
}

bool onStack(ScreenTypes type)
{
    return ScreenManager::getScreenWithName(type) != nullptr;
}

// The menu background on the stack, when there is one that can slide.
AnimatedBackground* menuBackground()
{
    return dynamic_cast<AnimatedBackground*>(ScreenManager::getScreenWithName(ST_MENU_BACKGROUND));
}

// Fractions of the screen width between the smallest and the largest screens.
float widthFactor()
{
    // A width of 320 gives 0, 544 gives 0.5 and 768 gives 1; widths beyond either end are clamped
    // below.
    float const k = (Tavrin::ScreenCoord::sScreenSize.x - 320.0f) / 448.0f;
    // Written as a negated comparison so that a NaN also ends up as 0.
    if (!(k > 0.0f))
        return 0.0f;
    return k > 1.0f ? 1.0f : k;
}

// Builds the parameters shared by the collectibles and achievements screens. Both are shown
// through ST_SCROLL_GROUP, so the wanted screen travels as the number in "NextScreen" and is not
// the type pushed.
PropertyList collectiblesList(int nextScreen, int widgetPressed, Tavrin::Color const& background)
{
    PropertyList list;
    list.setValueForKey("NextScreen", Property(nextScreen));
    list.setValueForKey("BackgroundColor", Property(background));
    list.setValueForKey("WidgetPressed", Property(widgetPressed));
    // The callers build this list before they push the scroll group, so the top here is the screen
    // the player is leaving. An empty stack is recorded as 0.
    Tavrin::GameScreen const* top = ScreenManager::peekTop();
    list.setValueForKey("CurrentScreen", Property(top != nullptr ? static_cast<int>(top->getName()) : 0));
    return list;
}

// The collectible kind of the current level when it is a bonus level, 0 otherwise.
int bonusLevelType()
{
    // Works in two passes: first the files of the bonus levels that carry the current level's
    // name, then the collectibles that refer to those files. With no match in either pass the
    // result stays 0.
    int result = 0;
    std::vector<std::string> files;
    {
        // The inner block ends this iterator's life before the collectible queries begin, so the
        // two are not open at the same time. Index 0 is the level name and index 1 the file, in
        // the order selected.
        Tavrin::DatabaseIterator level(GC::LevelInfoFieldNames[1] + ", " + GC::LevelInfoFieldNames[2], "LevelInfo",
                                       GC::LevelInfoFieldNames[18] + " = 1", "");
        while (level.next()) {
            if (level.getStringAtIndex(0) == GameSettings::currentLevelName)
                files.push_back(level.getStringAtIndex(1));
        }
    }
    for (std::string const& file : files) {
        // The file name becomes part of the SQL condition, so it has to pass through quote to be a
        // proper literal even when it contains a quote mark.
        Tavrin::DatabaseIterator collectible(GC::CollectibleFieldNames[3] + ", " + GC::CollectibleFieldNames[0],
                                             "CollectibleInfo",
                                             GC::CollectibleFieldNames[7] + " = " +
                                                 Tavrin::DatabaseManager::quote(file));
        // Each row overwrites the result, so when several collectibles match, the last one read
        // decides.
        while (collectible.next())
            result = collectible.getIntAtIndex(0);
    }
    return result;
}

} // namespace

// Clears the whole stack and pushes the main menu. The transition depends on what was stacked
// before: none on first load, a slide with a fade when a menu or settings background was there,
// otherwise a plain fade.
void ScreenSettings::goMainMenu(bool firstLoad)
{
    bool const menuBackgroundThere = onStack(ST_MENU_BACKGROUND);
    bool const settingsBackgroundThere = onStack(ST_SETTINGS_BACKGROUND);
    AnimatedBackground* background = menuBackground();
    ScreenManager::popAllScreens();
    PropertyList list;
    if (firstLoad)
        list.setValueForKey("FirstLoad", Property(1));
    // "PlayIntro" is set to 0 only when coming from the settings; otherwise the key is left out
    // and the main menu falls back on its own handling.
    if (settingsBackgroundThere)
        list.setValueForKey("PlayIntro", Property(0));
    ScreenManager::pushScreen(ST_MAIN_MENU, list);
    if (firstLoad) {
        ScreenManager::commitScreenChanges();
        return;
    }
    // The background pointer was fetched before the pops were queued and is used before the
    // commit, while that screen is still on the stack. It can be null here, since a settings
    // background alone also leads into this branch.
    if (menuBackgroundThere || settingsBackgroundThere) {
        PropertyList options;
        options.setValueForKey(Transition::tk_widgetSlideOut, Property(0));
        if (background != nullptr)
            background->animate(Vector2(0.0f, -1.0f), kSlideLength, false);
        _slideCommitScreen(options, TI_FADE);
        return;
    }
    _fadeCommitScreen(true);
}

// After a puppet show the target pack is derived from the current level: pack index 2 gives
// "DollyToPackIndex" 3. The same offset of one is applied in _payoffFileExists.
void ScreenSettings::goChapterSelect(bool direction, PropertyList parameters)
{
    if (onStack(ST_PUPPET_SHOW))
        parameters.setValueForKey("DollyToPackIndex", Property(GameSettings::currentLevelPackIndex + 1));
    _goMenuScreen(ST_WORLD_SELECT, direction, parameters);
}

void ScreenSettings::goLevelSelect(bool direction)
{
    _goMenuScreen(ST_LEVEL_SELECT, direction, PropertyList());
}

void ScreenSettings::goHub(bool direction, PropertyList parameters)
{
    _goMenuScreen(ST_HUB, direction, parameters);
}

void ScreenSettings::goTutorial(bool fromMainMenu)
{
    // The key is present only when the tutorial is opened from the main menu; otherwise the list
    // stays empty until _goMenuScreen adds its animation entries.
    PropertyList list;
    if (fromMainMenu)
        list.setValueForKey("FromMainMenu", Property(1));
    _goMenuScreen(ST_TUTORIAL, true, list);
}

void ScreenSettings::goPrivacy(bool direction)
{
    _goMenuScreen(ST_PRIVACY, direction, PropertyList());
}

void ScreenSettings::goTOS(bool direction)
{
    _goMenuScreen(ST_TERMS_OF_SERVICE, direction, PropertyList());
}

void ScreenSettings::goSettings(bool direction, PropertyList parameters)
{
    _goSettingsScreen(ST_SETTINGS, direction, parameters);
}

void ScreenSettings::goSettingsProfile(bool direction)
{
    _goSettingsScreen(ST_SETTINGS_PROFILE, direction, PropertyList());
}

void ScreenSettings::goSettingsReset(bool direction)
{
    _goSettingsScreen(ST_SETTINGS_RESET, direction, PropertyList());
}

void ScreenSettings::goCredits(bool direction)
{
    _goSettingsScreen(ST_CREDITS, direction, PropertyList());
}

// Returns to a game screen already on the stack, or pushes a new one. The parameters reach only a
// newly pushed game; one that is merely revealed does not receive them.
void ScreenSettings::goGame(PropertyList parameters)
{
    bool const menuBackgroundThere = onStack(ST_MENU_BACKGROUND);
    bool const settingsBackgroundThere = onStack(ST_SETTINGS_BACKGROUND);
    bool const resultsThere = onStack(ST_POPUP);
    AnimatedBackground* background = menuBackground();
    _popToRevealScreen(ST_GAME, parameters);
    // With neither background stacked, the player comes from within play: the iris is used when
    // the results popup pushed by goLevelResults is there, the fade otherwise.
    if (!menuBackgroundThere && !settingsBackgroundThere) {
        if (resultsThere)
            _irisCommitScreen();
        else
            _fadeCommitScreen(true);
        return;
    }
    PropertyList options;
    // The widgets slide along (0, -1) while the background is animated along (0, 1), the same
    // opposition that _goMenuScreen keeps.
    options.setValueForKey(Transition::tk_slideDirection, Property(Vector2(0.0f, -1.0f)));
    options.setValueForKey(Transition::tk_widgetSlideOut, Property(0));
    if (background != nullptr)
        background->animate(Vector2(0.0f, 1.0f), GC::DEFAULT_TRANSITION_WIDGET_SLIDE_LENGTH, false);
    _slideCommitScreen(options, TI_FADE);
}

void ScreenSettings::goLevelResults(PropertyList parameters)
{
    ScreenManager::pushScreen(ST_POPUP, parameters);
    _irisCommitScreen();
}

void ScreenSettings::goGameMenu(PropertyList parameters)
{
    // Voices are stopped before the overlay is pushed, so no line goes on speaking over the menu.
    VoiceController::getInstancePtr()->stopVoices();
    ScreenManager::pushScreen(ST_MENU_OVERLAY, parameters);
    ScreenManager::commitScreenChanges();
}

void ScreenSettings::goDialogue(PropertyList parameters)
{
    ScreenManager::pushScreen(ST_DIALOGUE, parameters);
    ScreenManager::commitScreenChanges();
}

void ScreenSettings::goDebugMenu()
{
    ScreenManager::pushScreen(ST_DEBUG_MENU);
    ScreenManager::commitScreenChanges();
}

void ScreenSettings::goPerformanceTest()
{
    ScreenManager::pushScreen(ST_PERFORMANCE_TEST);
    ScreenManager::commitScreenChanges();
}

// Rebuilds the stack with just this screen. If one was already there, the replacement is committed
// without a transition, so it reads as a refresh instead of a change of screen.
void ScreenSettings::goEditorLevelSelect(PropertyList parameters)
{
    bool const editorSelectThere = onStack(ST_EDITOR_LEVEL_SELECT);
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_EDITOR_LEVEL_SELECT, parameters);
    if (editorSelectThere)
        ScreenManager::commitScreenChanges();
    else
        _fadeCommitScreen(true);
}

void ScreenSettings::goCollectibles(int widgetPressed)
{
    ScreenManager::pushScreen(ST_SCROLL_GROUP,
                              collectiblesList(ST_COLLECTIBLES, widgetPressed, Tavrin::Color(0, 95, 99, 255)));
    ScreenManager::commitScreenChanges();
}

void ScreenSettings::goAchievements(int widgetPressed)
{
    PropertyList list = collectiblesList(ST_ACHIEVEMENTS, widgetPressed, Tavrin::Color(21, 90, 129, 255));
    list.setValueForKey("OrbIcon", Property(std::string("ui_orb_icon_ach.png")));
    ScreenManager::pushScreen(ST_SCROLL_GROUP, list);
    ScreenManager::commitScreenChanges();
}

void ScreenSettings::goCollectiblesWithType(int widgetPressed, bool ofCurrentLevel)
{
    PropertyList list = collectiblesList(ST_COLLECTIBLES, widgetPressed, Tavrin::Color(0, 95, 99, 255));
    if (ofCurrentLevel)
        list.setValueForKey("BonusLevelType", Property(bonusLevelType()));
    ScreenManager::pushScreen(ST_SCROLL_GROUP, list);
    ScreenManager::commitScreenChanges();
}

// Only starts the file check; the navigation itself happens in _payoffFileExists once the answer
// arrives. The pack index rides along in the list because that callback is static and has no other
// way to know it.
void ScreenSettings::goPayoff(int packIndex)
{
    PropertyList list;
    list.setValueForKey("PackIndex", Property(packIndex));
    // The longest result is 22 characters before the number, 11 for the number with its sign and
    // 11 for the extension: 45 bytes with the terminator, so 64 is enough.
    char path[64];
    std::snprintf(path, sizeof(path), "/Varno/Payoffs/payoff_%i.puppetshow", packIndex);
    Tavrin::FileManager::getInstancePtr()->fileExists(
        path, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&ScreenSettings::_payoffFileExists)), list,
        Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
}

// The untyped pointer is cast straight to the file check's answer, so this function must be
// registered only as a callback of fileExists.
void ScreenSettings::_payoffFileExists(void* parameters)
{
    Tavrin::FileManager::FileExistsCallbackParameters const* answer =
        static_cast<Tavrin::FileManager::FileExistsCallbackParameters const*>(parameters);
    if (answer == nullptr)
        return;
    if (answer->exists) {
        // Uses the path from the answer and not the one built in goPayoff, because the check asks
        // for platform-tagged files first and may have settled on a different name.
        PropertyList list;
        list.setValueForKey("PuppetShowFile", Property(answer->path));
        list.setValueForKey("SoundtrackID", Property(GC::PUPPET_SHOW_SOUNDTRACK_GROUP));
        _popToRevealScreen(ST_PUPPET_SHOW, list);
        _irisCommitScreen();
        return;
    }
    // If the answer carries no pack index, 0 is used, which leads to "DollyToPackIndex" 1. When a
    // puppet show is stacked, goChapterSelect sets that key again from the current level.
    int packIndex = 0;
    if (answer->userData != nullptr) {
        if (Property const* index = answer->userData->getValueForKey("PackIndex"))
            packIndex = index->asInt();
    }
    PropertyList list;
    list.setValueForKey("DollyToPackIndex", Property(packIndex + 1));
    goChapterSelect(false, list);
}

void ScreenSettings::refreshStack(PropertyList parameters, int skipTop, bool caption)
{
    std::vector<unsigned int> types;
    // Notes the types from the top down, so the list has to be walked backwards to push the bottom
    // screen first. With 519, 517, 520 stacked and skipTop 1 it holds 517, 519. A skipTop as large
    // as the stack leaves it empty; a negative one would index past the top.
    for (int index = stackSize() - 1 - skipTop; index >= 0; --index)
        types.push_back(screenTypeAt(index));
    ScreenManager::popAllScreens();
    _fadeCommitScreen(caption);
    for (auto type = types.rbegin(); type != types.rend(); ++type)
        ScreenManager::pushScreen(*type, parameters);
}

// With 519, 517, 520 stacked and 519 wanted, two pops are queued and the result is true. In that
// case the parameters go unused, so callers must not count on a revealed screen seeing them.
// Nothing is committed here; that is left to the caller.
bool ScreenSettings::_popToRevealScreen(ScreenTypes type, PropertyList parameters)
{
    for (int index = stackSize() - 1; index >= 0; --index) {
        if (screenTypeAt(index) == type)
            return true;
        ScreenManager::popScreen();
    }
    // Reached only after a pop was queued for each stacked screen, or when the stack was empty, so
    // the new screen becomes the bottom one.
    ScreenManager::pushScreen(type, parameters);
    return false;
}

void ScreenSettings::_setDefaultTransitionProperties(PropertyList& options, bool caption)
{
    // Set with or without a caption; the entries after the return concern the caption text alone.
    options.setValueForKey(Transition::tk_pauseLength, Property(0));
    if (!caption)
        return;
    options.setValueForKey(Transition::tk_fontName, Property(std::string("outlined")));
    options.setValueForKey(Transition::tk_fontColor, Property(Tavrin::Color(84, 129, 128, 255)));
    options.setValueForKey(Transition::tk_fontText, Property(Tavrin::TextManager::getString("LOADING")));
    options.setValueForKey(Transition::tk_fontPos, Property(Vector2(0.5f, 0.8f)));
    // The scale runs from 0.5 at a width of 320 to 1 at 768 and above; a width of 544 gives 0.75.
    options.setValueForKey(Transition::tk_fontScale, Property((widthFactor() + 1.0f) * 0.5f));
}

void ScreenSettings::_fadeCommitScreen(bool caption)
{
    PropertyList options;
    _setDefaultTransitionProperties(options, caption);
    ScreenManager::commitScreenChanges(TI_FADE, GC::DEFAULT_TRANSITION_FADE_LENGTH, options);
}

void ScreenSettings::_defaultCommitScreen(bool caption)
{
    _fadeCommitScreen(caption);
}

// Always carries the loading caption, and names the iris texture that this transition needs.
void ScreenSettings::_irisCommitScreen()
{
    PropertyList options;
    _setDefaultTransitionProperties(options, true);
    options.setValueForKey(Transition::tk_irisTextureName, Property(std::string(kIrisTexture)));
    ScreenManager::commitScreenChanges(TI_IRIS, GC::DEFAULT_TRANSITION_FADE_LENGTH, options);
}

// The options arrive by value, so the defaults added here do not reach the caller's list. The
// caption is always set.
void ScreenSettings::_slideCommitScreen(PropertyList options, int extra)
{
    _setDefaultTransitionProperties(options, true);
    options.setValueForKey(Transition::tk_numScreensInStack, Property(1));
    std::vector<unsigned int> ids;
    // The order of the ids matters: the extra transition comes ahead of the widget slide. A value
    // of -1 must be caught before the cast, which would turn it into a huge unsigned id.
    if (extra != -1)
        ids.push_back(static_cast<unsigned int>(extra));
    ids.push_back(TI_WIDGET_SLIDE);
    if (extra == TI_IRIS)
        options.setValueForKey(Transition::tk_irisTextureName, Property(std::string(kIrisTexture)));
    ScreenManager::commitScreenChanges(ids, kSlideLength, options);
}

Vector2 ScreenSettings::_getSlideDirectionAsVector2(bool direction)
{
    return direction ? Vector2(0.0f, -1.0f) : Vector2(0.0f, 1.0f);
}

// Tells a pushed screen to animate against the slide: direction true slides along (0, -1), so
// "AnimateDirection" becomes (0, 1).
void ScreenSettings::_setSlideDirectionProperties(PropertyList& parameters, bool direction)
{
    // From zero rather than negated, so no component becomes -0.
    parameters.setValueForKey("AnimateDirection", Property(Vector2::Zero - _getSlideDirectionAsVector2(direction)));
    parameters.setValueForKey("AnimateDuration", Property(GC::DEFAULT_TRANSITION_FADE_LENGTH));
}

// Shared path to the menu screens: pops down to the menu background, or pushes one, then puts a
// new screen of the type on top. The animation entries are added first, so a newly pushed
// background and the target both receive them.
void ScreenSettings::_goMenuScreen(ScreenTypes type, bool direction, PropertyList parameters)
{
    Vector2 const slide = _getSlideDirectionAsVector2(direction);
    _setSlideDirectionProperties(parameters, direction);
    // Must be known before choosing the transition: a type that was already stacked is pushed anew
    // with a fade, so a screen does not slide over its own twin.
    bool const targetThere = onStack(type);
    AnimatedBackground* background = menuBackground();
    bool const found = _popToRevealScreen(ST_MENU_BACKGROUND, parameters);
    ScreenManager::pushScreen(type, parameters);
    if (targetThere) {
        _fadeCommitScreen(true);
        return;
    }
    PropertyList options;
    options.setValueForKey(Transition::tk_slideDirection, Property(slide));
    // A background that stays does not get the new parameters, so it is animated directly,
    // opposite to the widgets, and no fade is added.
    if (found) {
        if (background != nullptr)
            background->animate(Vector2::Zero - slide, GC::DEFAULT_TRANSITION_WIDGET_SLIDE_LENGTH, false);
        _slideCommitScreen(options, -1);
        return;
    }
    // The background is new here, so there is nothing to move on from; the change fades and the
    // slide-in of widgets is set to 0.
    options.setValueForKey(Transition::tk_widgetSlideIn, Property(0));
    _slideCommitScreen(options, TI_FADE);
}

// Differs from _goMenuScreen in that the parameters go to the target alone, the settings
// background is not animated, and a type already stacked still gets the slide.
void ScreenSettings::_goSettingsScreen(ScreenTypes type, bool direction, PropertyList parameters)
{
    Vector2 const slide = _getSlideDirectionAsVector2(direction);
    bool const found = _popToRevealScreen(ST_SETTINGS_BACKGROUND, PropertyList());
    ScreenManager::pushScreen(type, parameters);
    PropertyList options;
    options.setValueForKey(Transition::tk_slideDirection, Property(slide));
    if (found) {
        _slideCommitScreen(options, -1);
        return;
    }
    options.setValueForKey(Transition::tk_widgetSlideIn, Property(0));
    _slideCommitScreen(options, TI_FADE);
}

// ---- Text fitting ----

namespace {

// The font "normal" when it can measure lines, else null after a logged line.
Tavrin::BitmapFont* fittingFont(char const* caller)
{
    Tavrin::BitmapFont* font = Tavrin::FontManager::getInstancePtr()->getFont("normal");
    // startScale divides by the line height, so zero, negative and NaN heights are refused here.
    if (font == nullptr || !(font->mLineHeight > 0.0f)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "ScreenSettings::%s: no font \"normal\" with a line height; text left as it is", caller);
        return nullptr;
    }
    return font;
}

// The last factor runs from 1 at a width of 320 to 2 at 768 and above, so the same scaleFactor
// gives text twice as large on the widest screens.
float startScale(Tavrin::BitmapFont const* font, float scaleFactor)
{
    float const width = Tavrin::ScreenCoord::sScreenSize.x;
    float k = (width - 320.0f) / 448.0f;
    if (!(k > 0.0f))
        k = 0.0f;
    else if (k > 1.0f)
        k = 1.0f;
    return GC::DESIRED_TEXT_LINE_HEIGHT * scaleFactor / font->mLineHeight * (k + 1.0f);
}

// The font's search settles within a tolerance and cannot break a long word;
// shrink further until the wrapped text lies inside the box.
std::string fitInside(Tavrin::BitmapFont const* font, std::string const& text, float& scale,
                      Tavrin::Vector2 const& box, std::string wrapped)
{
    // An empty box or an unusable scale could never be satisfied by shrinking, so the text is
    // returned as it was wrapped.
    if (!(box.x > 0.0f) || !(box.y > 0.0f) || !(scale > 0.0f) || !std::isfinite(scale))
        return wrapped;
    // Sixty steps of 0.95 bring the scale down to about 4.6 percent of its start. The limit
    // guarantees an end even if the text still does not fit.
    for (int step = 0; step < 60; ++step) {
        Tavrin::Vector2 const size = font->measureString(wrapped, scale);
        if (size.x <= box.x && size.y <= box.y + Tavrin::BitmapFont::SCALING_EPSILON)
            break;
        scale *= 0.95f;
        // Wraps the original text again, not the previous result, so line breaks that the smaller
        // scale no longer needs disappear.
        wrapped = font->wrapString(text, scale, box.x);
    }
    return wrapped;
}

Tavrin::SharedPtr<Tavrin::Texture> menuTexture(std::string const& name)
{
    return Tavrin::TextureManager::getInstancePtr()->getTexture("/Varno/Textures/" + name,
                                                                 Tavrin::SharedPtr<Tavrin::Callback>(),
                                                                 Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
}

} // namespace

void ScreenSettings::wrapTextInLabel(Tavrin::Widget_Label* label, float scaleFactor)
{
    Tavrin::BitmapFont* font = label != nullptr ? fittingFont("wrapTextInLabel") : nullptr;
    if (font == nullptr)
        return;
    // Padding is taken off on both sides, so the fitting below works on the space really left for
    // text.
    Tavrin::Vector2 const drawn = label->getDrawnSize();
    Tavrin::Vector2 const box(drawn.x - (label->getPaddingLeft() + label->getPaddingRight()),
                              drawn.y - (label->getPaddingTop() + label->getPaddingBottom()));
    float scale = 0.0f;
    std::string const text = label->getText();
    // Also serves as the upper limit for the single-line reading below, which therefore cannot
    // outgrow the intended size.
    float const start = startScale(font, scaleFactor);
    std::string wrapped = fitInside(font, text, scale, box, font->wrapStringInSize(scale, text, start, box));
    // Wrapping from a large start can settle on two small lines where the
    // text would have stood larger on one; the larger reading wins.
    Tavrin::Vector2 const whole = font->measureString(text, 1.0f);
    // Text with its own line breaks cannot stand on one line, so it keeps the wrapped reading. The
    // size tests keep the divisions below away from zero.
    if (whole.x > 0.0f && whole.y > 0.0f && text.find('\n') == std::string::npos) {
        // Measured at scale 1, the text gives its largest scale by division: 200 by 40 in a box of
        // 100 by 60 allows 0.5 across and 1.5 down, so 0.5 is taken unless start is smaller.
        float const single = std::min(start, std::min(box.x / whole.x, box.y / whole.y));
        if (single > scale) {
            scale = single;
            wrapped = text;
        }
    }
    // The search settles within a tolerance; the lines never stand past the box.
    Tavrin::Vector2 const lines = font->measureString(wrapped, 1.0f);
    // This can only lower the scale. It also removes the small excess in height that fitInside
    // tolerates.
    if (lines.x > 0.0f && lines.y > 0.0f && box.x > 0.0f && box.y > 0.0f)
        scale = std::min(scale, std::min(box.x / lines.x, box.y / lines.y));
    label->setText(wrapped);
    label->setBaseTextScale(scale);
    label->setTextScale(scale);
    // Comes after the text and both scales are set, so the position is worked out from their final
    // values.
    label->_setTextTopLeft();
}

void ScreenSettings::wrapTextInButton(Tavrin::Widget_PushButton* button, float scaleFactor)
{
    Tavrin::BitmapFont* font = button != nullptr ? fittingFont("wrapTextInButton") : nullptr;
    if (font == nullptr)
        return;
    Tavrin::Vector2 const box = button->getDrawnSize() - button->getEdgePadding();
    // Handed to both calls below. The inner wrapStringInSize runs before fitInside begins, so
    // fitInside starts from the scale that search found.
    float scale = 0.0f;
    std::string const text = button->getText();
    std::string const wrapped =
        fitInside(font, text, scale, box, font->wrapStringInSize(scale, text, startScale(font, scaleFactor), box));
    button->setText(wrapped);
    button->_resizeFont();
    // Set after _resizeFont, so the fitted scale is the last one written.
    button->setTextScale(scale);
}

void ScreenSettings::setTextToSmallestScale(Tavrin::WidgetManager* manager, int firstId, int lastId, int widgetType)
{
    PageTextSizes::even(manager, PageTextSizes::Group{{{firstId, lastId}}, widgetType, false});
}

Tavrin::Widget_Label* ScreenSettings::copyAndFormatLabel(Tavrin::Widget_Label* source, int newId, int index,
                                                         Tavrin::Vector2 const& step, std::string const& text,
                                                         std::string const& textureName, bool requireText,
                                                         bool requireTexture, bool localize)
{
    if (source == nullptr || (requireText && text.empty()) || (requireTexture && textureName.empty()))
        return nullptr;
    // The copy keeps the name, and so the id, it was made with.
    auto* copy = new Tavrin::Widget_Label(newId, Tavrin::Vector2(), Tavrin::Vector2());
    *copy = *source;
    // The offset counts from the source's place: index 3 with a step of (0, 40) moves the copy by
    // (0, 120), and index 0 leaves it on the source.
    copy->applyPositionOffset(step * static_cast<float>(index));
    if (!textureName.empty())
        copy->setBGTexture(menuTexture(textureName));
    // With localize the text is a key looked up in the text manager, otherwise it is shown as
    // given. An empty text keeps what was copied from the source.
    if (!text.empty())
        copy->setText(localize ? Tavrin::TextManager::getString(text) : text);
    return copy;
}

Tavrin::Widget_PushButton* ScreenSettings::copyAndFormatButton(Tavrin::Widget_PushButton* source, int newId, int index,
                                                               Tavrin::Vector2 const& step, std::string const& text,
                                                               std::string const& textureName,
                                                               std::string const& highlightTextureName,
                                                               bool requireText, bool localize)
{
    // Unlike the label version there is no required texture: an empty texture name just keeps the
    // source's.
    if (source == nullptr || (requireText && text.empty()))
        return nullptr;
    auto* copy = new Tavrin::Widget_PushButton(newId, Tavrin::Vector2(), Tavrin::Vector2());
    *copy = *source;
    copy->applyPositionOffset(step * static_cast<float>(index));
    if (!textureName.empty()) {
        copy->setNormalTexture(menuTexture(textureName));
        copy->_applyTile();
    }
    if (!highlightTextureName.empty()) {
        copy->setHilightTexture(menuTexture(highlightTextureName));
        copy->_applyTile();
    }
    if (!text.empty()) {
        copy->setText(localize ? Tavrin::TextManager::getString(text) : text);
        // The copied font size belongs to the source's text, so it is worked out again once the
        // text has changed.
        copy->_resizeFont();
    }
    return copy;
}

} // namespace Varno
