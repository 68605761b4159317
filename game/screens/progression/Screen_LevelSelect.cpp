// The level select: entry and layout, the level list and its buttons, presses,
// shares and messages; the animations are in Screen_LevelSelectAnimations.cpp.
#include "game/screens/progression/Screen_LevelSelect.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/ParticleSet.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/TransitionPhase.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameClock.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using Tavrin::Logger;

namespace Varno {

namespace {

// Shows the current pack's levels as numbered buttons and reacts to their presses. Entering loads
// curves and particles and starts the layout load; its callback fills in the star count and title
// and reads the level list, where _configureButton gives each row its look and, for some dated
// levels, a calendar sprite. The row's index ties everything together: button id, mButtonInfo
// entry and mLevelNames entry. The two sprite lists own the sprites, while the maps beside them
// hold plain pointers, so _clearLevelList has to empty them together before a layout is rebuilt.
// Tweeting is a small state machine that update drives and that blocks other presses until it
// ends.
Tavrin::MessageCategory const kCategory = 16;
char const* const kJiggleCurve = "/Varno/Curves/one_to_one_bounce_fade.xml";
char const* const kUnlockCurve = "/Varno/Curves/zero_to_one_with_bounce.xml";
char const* const kClearTexture = "/Varno/Textures/clear.png";
char const* const kShareMention = "@varnogame ";
char const* const kShareTag = " #varnohunt";

// The default behind sClock, so that dated levels follow the game's calendar time unless setClock
// puts another source in place.
std::time_t systemClock()
{
    return GameClock::calendarNow();
}

int systemRandom()
{
    return std::rand();
}

// The callback calls into object when it fires, so object has to exist until then.
template <typename T>
Tavrin::SharedPtr<Tavrin::Callback> memberCallback(T* object, void (T::*function)(void*))
{
    return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<T>(object, function));
}

// Gives null for a missing widget as well as for one of another class, so one test at the caller
// covers both. The same holds for asLabel.
Tavrin::Widget_PushButton* asButton(Tavrin::Widget* widget)
{
    return dynamic_cast<Tavrin::Widget_PushButton*>(widget);
}

Tavrin::Widget_Label* asLabel(Tavrin::Widget* widget)
{
    return dynamic_cast<Tavrin::Widget_Label*>(widget);
}

Tavrin::SharedPtr<Tavrin::Texture> texture(std::string const& path)
{
    return Tavrin::TextureManager::getInstancePtr()->getTexture(path, Tavrin::SharedPtr<Tavrin::Callback>(),
                                                                Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
}

// A curve that did not load is a placeholder without keys: it is dropped, and
// the steps that read it fall back to a value of 1.
void keepUsable(Tavrin::SharedPtr<Tavrin::Curve>& curve, char const* path)
{
    if (!curve.isNull()) {
        Tavrin::Vector2 const range = curve->getMinMaxKeyPosition();
        // The keys must span some distance: a curve with a single key at 0 has the range 0 to 0
        // and is dropped too.
        if (range.y > range.x)
            return;
    }
    Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_LevelSelect: curve '%s' is unusable; a constant 1 stands in",
                   path);
    curve = Tavrin::SharedPtr<Tavrin::Curve>();
}

} // namespace

char const* const Screen_LevelSelect::LAYOUT_FILE = "/Varno/Data/SN_LevelSelect.xml";
float const Screen_LevelSelect::MAX_PARTICLES = 50.0f;
// Shorter than the 1 second that mShareFade runs, so the share buttons are fully faded for the
// last 0.4 seconds before the capture.
float const Screen_LevelSelect::SCREENSHOT_FADE_TIME = 0.6f;
float const Screen_LevelSelect::mCalendarUnlockWaitTime = 0.25f;
float const Screen_LevelSelect::mCalendarSpriteFadeTime = 1.0f;
float const Screen_LevelSelect::mIdleTime = 0.6f;
// Chosen by index % 3, so the looks repeat along the list: index 4 gets the second one. The
// textures below must keep the same order, since the size of one is used to scale the other.
char const* const Screen_LevelSelect::mCalendarLevelIconSprites[3] = {
    "/Varno/Sprites/calendar_01.sprite", "/Varno/Sprites/calendar_02.sprite", "/Varno/Sprites/calendar_03.sprite"};
char const* const Screen_LevelSelect::mCalendarLevelIconTextures[3] = {
    "/Varno/Textures/calendar_01_4.png", "/Varno/Textures/calendar_02_4.png", "/Varno/Textures/calendar_03_4.png"};
// Indexed by the stars earned, 0 to 3; _unlockedLook limits the count first. The highlight array
// further down has to stay in step.
char const* const Screen_LevelSelect::mStarTextures[4] = {
    "/Varno/Textures/ui_lev_icon_0_gnomes.png", "/Varno/Textures/ui_lev_icon_1_gnomes.png",
    "/Varno/Textures/ui_lev_icon_2_gnomes.png", "/Varno/Textures/ui_lev_icon_3_gnomes.png"};
char const* const Screen_LevelSelect::STARLESS_TEXTURE = "/Varno/Textures/ui_lev_icon_starless.png";
char const* const Screen_LevelSelect::STARLESS_HIGHLIGHT_TEXTURE = "/Varno/Textures/ui_lev_icon_starless_highlight.png";
char const* const Screen_LevelSelect::mStarHighlightTextures[4] = {
    "/Varno/Textures/ui_lev_icon_0_gnomes_highlight.png", "/Varno/Textures/ui_lev_icon_1_gnomes_highlight.png",
    "/Varno/Textures/ui_lev_icon_2_gnomes_highlight.png", "/Varno/Textures/ui_lev_icon_3_gnomes_highlight.png"};
char const* const Screen_LevelSelect::mParticleTextureFiles[6] = {
    "/Varno/Textures/Bubble_0.png",
    "/Varno/Textures/Bubble_1.png",
    "/Varno/Textures/gift_particle_yellow_01.png",
    "/Varno/Textures/gift_particle_yellow_02.png",
    "/Varno/Textures/gift_particle_purple_01.png",
    "/Varno/Textures/gift_particle_purple_02.png"};

// Static, and so shared by all instances of the screen: a replacement stays in force until it is
// set again.
Screen_LevelSelect::Clock Screen_LevelSelect::sClock = &systemClock;
Screen_LevelSelect::Random Screen_LevelSelect::sRandom = &systemRandom;

void Screen_LevelSelect::setClock(Clock clock)
{
    // Null brings the default back, so the pointer can be called at any time without a test.
    sClock = clock != nullptr ? clock : &systemClock;
}

void Screen_LevelSelect::setRandom(Random random)
{
    sRandom = random != nullptr ? random : &systemRandom;
}

Screen_LevelSelect::Screen_LevelSelect()
    : Screen_TubeScreen(ST_LEVEL_SELECT), Tavrin::MessageReceiver(kCategory)
{
    // Requested at construction, but tested for usable keys in enter.
    Tavrin::CurveManager::getInstancePtr()->getCurve(&mUnlockCurve, kUnlockCurve, Tavrin::SharedPtr<Tavrin::Callback>());
}

Screen_LevelSelect::~Screen_LevelSelect()
{
    // The lists own their sprites. _configureButton puts each new sprite into just one of them, so
    // nothing is deleted twice here.
    for (Tavrin::Sprite* sprite : mUnlockSprites)
        delete sprite;
    for (Tavrin::Sprite* sprite : mCalendarSprites)
        delete sprite;
    mUnlockSprites.clear();
    mCalendarSprites.clear();
    mParticles.reset();
    mJiggleCurve = Tavrin::SharedPtr<Tavrin::Curve>();
    mUnlockCurve = Tavrin::SharedPtr<Tavrin::Curve>();
}

// ---------------------------------------------------------------- lifecycle

void Screen_LevelSelect::enter()
{
    Tavrin::CurveManager::getInstancePtr()->getCurve(&mJiggleCurve, kJiggleCurve, Tavrin::SharedPtr<Tavrin::Callback>());
    keepUsable(mJiggleCurve, kJiggleCurve);
    keepUsable(mUnlockCurve, kUnlockCurve);
    // Has to come before _buildUI, so that the rows read for the buttons already show the pack's
    // first level as open.
    if (!GameSettings::currentLevelPackName.empty())
        LevelList::unlockFirstLevel(GameSettings::currentLevelPackName);
    mParticles.reset(new Tavrin::ParticleSet(static_cast<unsigned>(MAX_PARTICLES)));
    // A second enter would otherwise append the same textures again.
    mParticleTextures.clear();
    for (char const* file : mParticleTextureFiles)
        mParticleTextures.push_back(texture(file));
    _buildUI();
}

// Nothing is released on leaving: sprites and particles stay until the destructor runs, or until
// the next enter replaces them.
void Screen_LevelSelect::exit() {}

void Screen_LevelSelect::loadPropertyList(Tavrin::PropertyList const&) {}

void Screen_LevelSelect::_buildUI()
{
    // A rebuilt layout (after a lost context) makes new widgets: what pointed
    // at the old ones goes, and the list is read again.
    _clearLevelList();
    Tavrin::WidgetHelper::loadWidgetsXML(LAYOUT_FILE, &widgetManager(),
                                         memberCallback(this, &Screen_LevelSelect::_finishedLoadingWidgets));
}

void Screen_LevelSelect::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "Screen_LevelSelect: layout '%s' was not built",
                       LAYOUT_FILE);
        return;
    }
    std::string const& pack = GameSettings::currentLevelPackName;
    int const stars = GameSettings::getStarCountForChapter(pack);
    int const total = GameSettings::getTotalStarCountForChapter(pack);
    // The end-to-end checks read the pack and its count here.
    OVTV_LOG_DBGPrint("[Screen_LevelSelect] enter %s %d/%d\n", pack.c_str(), stars, total);
    if (Tavrin::Widget_Label* count = asLabel(widget(LW_STARS)))
        count->setText(std::to_string(stars) + "/" + std::to_string(total));
    // Sent on each build of the layout with all stars earned, not just when the last star comes
    // in, so receivers must cope with repeats.
    if (stars == total) {
        _broadcast(LM_PACK_COMPLETE, Tavrin::PropertyList());
        _broadcast(LM_PACK_COMPLETE_SECOND, Tavrin::PropertyList());
    }
    if (Tavrin::Widget_Label* title = asLabel(widget(LW_TITLE)))
        title->setText(GameSettings::getChapterTitle(pack));
    _loadLevelList();
    // Hidden after _loadLevelList has copied it for the collectible icons; the copies set their
    // own visibility.
    if (Tavrin::Widget* iconTemplate = widget(LW_ICON_TEMPLATE))
        iconTemplate->setVisible(false);
    _finalizeWidgets(nullptr);
}

// ---------------------------------------------------------------- level list

void Screen_LevelSelect::_loadLevelList()
{
    std::string const& pack = GameSettings::currentLevelPackName;
    // Without a pack there are no rows to read, so a listing of the level folder is requested and
    // no button is configured.
    if (pack.empty()) {
        Tavrin::PropertyList request;
        request.setValueForKey("dir", Tavrin::Property(std::string("/Content/Levels")));
        request.setValueForKey("extension", Tavrin::Property(std::string("png")));
        _broadcast(LM_LIST_FOLDER, request);
    } else {
        std::vector<LevelList::Row> const rows = LevelList::read(pack);
        // Read once, so that all rows are judged against the same moment.
        int64_t const localNow = LevelList::localTime(sClock());
        bool datedUnlock = false;
        for (size_t i = 0; i < rows.size(); ++i)
            _configureButton(static_cast<int>(i), rows[i], localNow, datedUnlock);
        // Played once after the loop, however many dated levels opened in it.
        if (datedUnlock)
            Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(LS_DATED_UNLOCK, 1.0f, 1.0f);
        // The layout has a fixed set of buttons: with 12 rows, those from LW_FIRST_LEVEL + 12 to
        // the last one are hidden.
        for (int id = LW_FIRST_LEVEL + static_cast<int>(rows.size()); id <= LW_LAST_LEVEL; ++id)
            if (Tavrin::Widget* button = widget(id))
                button->setVisible(false);
    }
    // The first button stands for all: its size and text scale are kept for later use, measured
    // after the rows have got their looks.
    if (Tavrin::Widget_PushButton* first = asButton(widget(LW_FIRST_LEVEL))) {
        mButtonSize = _drawnSize(first);
        mButtonTextScale = first->getTextScale();
    }
}

// Deletes the sprites and empties what refers to them or to the old widgets. A map left filled
// would keep dangling pointers, which draw follows every frame. mLevelNames has to go as well,
// because _configureButton appends to it and index would no longer fit.
void Screen_LevelSelect::_clearLevelList()
{
    _deleteUnlockSprites();
    for (Tavrin::Sprite* sprite : mCalendarSprites)
        delete sprite;
    mCalendarSprites.clear();
    mCalendarIdleDelays.clear();
    mCalendarSpriteButtons.clear();
    mButtonSprites.clear();
    mButtonJiggles.clear();
    mSpriteJiggles.clear();
    mButtonInfo.clear();
    mLevelNames.clear();
    mUnlockWait = 0.0f;
}

void Screen_LevelSelect::_configureButton(int index, LevelList::Row const& row, int64_t localNow, bool& datedUnlock)
{
    // Recorded before the button is looked up, so that a level without a button in the layout
    // still has an entry. For the others the entry is written again at the end.
    mButtonInfo[index] = ButtonInfo{row.filename, row.unlocked};
    // Relies on being called with index rising from 0: the position in this list is what
    // _pressLockedLevel uses to find the name.
    mLevelNames.push_back(row.name);
    Tavrin::Widget_PushButton* button = asButton(widget(LW_FIRST_LEVEL + index));
    if (button == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_LevelSelect: the layout has no level button %d",
                       LW_FIRST_LEVEL + index);
        return;
    }
    LevelList::RowCase const rowCase = LevelList::classify(row, localNow);
    switch (rowCase) {
    case LevelList::RC_LOCKED: {
        button->setText("");
        // The locked pictures come from a widget of the layout, so they can be changed there. If
        // it is missing, the button keeps its own textures and is just emptied and greyed.
        if (Tavrin::Widget_PushButton* locked = asButton(widget(LW_LOCKED_LOOK))) {
            button->setNormalTexture(locked->getNormalTexture());
            button->_applyTile();
            button->setHilightTexture(locked->getHilightTexture());
            button->_applyTile();
        }
        button->setHilightColor(Tavrin::Color(150, 150, 150, 255));
        button->_resizeFont();
        break;
    }
    case LevelList::RC_UNLOCKED:
        _unlockedLook(button, index, row);
        break;
    // Gets the clear button but no calendar, so a press on it shows the alert and nothing jiggles.
    case LevelList::RC_DATED_EXPIRED:
        _datedLockedLook(button);
        break;
    case LevelList::RC_DATED_WAITING: {
        // Made before _datedLockedLook, because fitting the sprite reads the button's size, and
        // that look then changes the button's scale.
        Tavrin::Sprite* calendar = _makeCalendarSprite(button, index);
        mCalendarSprites.push_back(calendar);
        // Gives each calendar a delay from 0 to 2 seconds, so that they do not all move together:
        // a random rest of 5000 gives 1 second.
        mCalendarIdleDelays[calendar] = static_cast<float>(sRandom() % 10001) * 0.0002f;
        mCalendarSpriteButtons[calendar] = button;
        mButtonSprites[button] = calendar;
        _datedLockedLook(button);
        break;
    }
    case LevelList::RC_DATED_OPENS: {
        // Stores the unlock at once, so the level stays open even if the screen is left before the
        // animation has played.
        LevelList::unlockByName(row.name);
        Tavrin::Sprite* unlock = _makeCalendarSprite(button, index);
        // Measured for the first unlock sprite only; the others share the result.
        if (mUnlockSprites.empty()) {
            Tavrin::Vector2 const size = _drawnSize(button);
            Tavrin::Vector2 const frame = unlock->getCurrentAnimation().isNull()
                                              ? Tavrin::Vector2(0.0f, 0.0f)
                                              : unlock->getCurrentAnimation()->getFrameSize();
            Tavrin::Vector2 const picture = texture(mCalendarLevelIconTextures[index % 3])->getContentSize();
            if (frame.x > 0.0f && frame.y > 0.0f && picture.x > 0.0f && picture.y > 0.0f) {
                // With a button of 100 by 100, a frame of 200 by 200 and a picture of 100 by 50, x
                // is 0.5 and y is 0.5 / 2 = 0.25. The tests above keep the zero sizes of a
                // calendar that did not load out of these divisions.
                mCalendarBaseScale = Tavrin::Vector2(size.x / frame.x, (size.y / frame.y) / (picture.x / picture.y));
                mCalendarPopScale = mCalendarBaseScale * 2.0f;
            } else {
                Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                               "Screen_LevelSelect: calendar '%s' has no size; its unlock keeps scale 1",
                               mCalendarLevelIconSprites[index % 3]);
            }
        }
        unlock->setAnimationEventCallback(memberCallback(this, &Screen_LevelSelect::_spriteAnimationEventCallback));
        // Sprite, timer and opened flag share one index, so the three lists must grow and shrink
        // together.
        mUnlockSprites.push_back(unlock);
        mUnlockTimers.push_back(0.0f);
        mUnlockOpened.push_back(false);
        mUnlockSpriteButtons[unlock] = button;
        mButtonSprites[button] = unlock;
        datedUnlock = true;
        // Has to precede the zero size below, since the padding it may set is taken from the
        // button's drawn size.
        _unlockedLook(button, index, row);
        // The button starts at no size with its text at scale 0, so at first just the calendar can
        // be seen in its place.
        button->setBaseSize(Tavrin::Vector2(0.0f, 0.0f));
        button->setTextScale(0.0f);
        break;
    }
    }
    // What counts for presses is the classified case, not the stored flag: a dated level that
    // opened just now was read as locked but can be played at once.
    mButtonInfo[index] = ButtonInfo{row.filename, LevelList::isOpen(rowCase)};
}

void Screen_LevelSelect::_unlockedLook(Tavrin::Widget_PushButton* button, int index, LevelList::Row const& row)
{
    // For the two Chinese languages the vertical padding becomes 0.65 of the drawn height, 65 for
    // a button 100 high. It is set before the text, so that the font is fitted within it.
    Tavrin::Language const language = Tavrin::TextManager::getCurrentLanguage();
    if (language == Tavrin::LANGUAGE_CHINESE_SIMPLIFIED || language == Tavrin::LANGUAGE_CHINESE_TRADITIONAL)
        button->setEdgePadding(Tavrin::Vector2(button->getEdgePadding().x, 0.65f * _drawnSize(button).y));
    // The number shown is the place in the list counted from 1, not anything from the row.
    button->setText(std::to_string(index + 1));
    button->_resizeFont();
    int stars = row.stars;
    // The count indexes arrays of four, so a stored value outside 0 to 3 is logged and limited: 5
    // is shown as 3, -1 as 0.
    if (stars < 0 || stars > 3) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_LevelSelect: level \"%s\" has %d stars; shown as %d",
                       row.name.c_str(), stars, std::min(3, std::max(0, stars)));
        stars = std::min(3, std::max(0, stars));
    }
    // A level that counts no stars has none to earn: its button shows no dots.
    button->setNormalTexture(texture(row.countsNoStars ? STARLESS_TEXTURE : mStarTextures[stars]));
    button->_applyTile();
    button->setHilightTexture(texture(row.countsNoStars ? STARLESS_HIGHLIGHT_TEXTURE : mStarHighlightTextures[stars]));
    button->_applyTile();
    if (!row.collectibleFound.empty())
        _addCollectibleIcon(button, index, row.collectibleFound);
}

// Replaces the button's picture with the clear one and gives the button that texture's
// proportions: at an x scale of 1, a 64 by 32 texture makes the y scale 0.5. A texture without
// width leaves the scale alone.
void Screen_LevelSelect::_datedLockedLook(Tavrin::Widget_PushButton* button)
{
    Tavrin::SharedPtr<Tavrin::Texture> const clear = texture(kClearTexture);
    button->setNormalTexture(clear);
    button->_applyTile();
    Tavrin::Vector2 const size = clear->getContentSize();
    float const x = button->getLocalScale().x;
    if (size.x > 0.0f)
        button->setLocalScale(Tavrin::Vector2(x, x * size.y / size.x));
}

// Hands the new sprite over to the caller, who has to put it into mCalendarSprites or
// mUnlockSprites, or it is never deleted.
Tavrin::Sprite* Screen_LevelSelect::_makeCalendarSprite(Tavrin::Widget_PushButton* button, int index)
{
    auto* sprite = new Tavrin::Sprite("gift" + std::to_string(index), button->getWorldPosition(), 0.0f,
                                      Tavrin::Vector2(1.0f, 1.0f), 0);
    // The file has to be loaded before _fittedScale is called, which reads the frame size of the
    // current animation.
    sprite->loadFromXML(mCalendarLevelIconSprites[index % 3], Tavrin::SharedPtr<Tavrin::Callback>());
    // Reset first, because _fittedScale multiplies the base size by this scale.
    button->setLocalScale(Tavrin::Vector2(1.0f, 1.0f));
    sprite->setLocalScale(_fittedScale(sprite, button));
    // One layer above its button, so that the sprite is not covered by it.
    sprite->setLayer(button->getLayer() + 1);
    return sprite;
}

void Screen_LevelSelect::_addCollectibleIcon(Tavrin::Widget_PushButton* button, int index, std::string const& baseName)
{
    int const k = GameSettings::getCollectibleTextureIndex(baseName);
    // No picture is known for this name, so the button goes without an icon and nothing is logged.
    if (k == -1)
        return;
    // This widget serves only as the source of the picture; size and place come from the icon
    // template.
    Tavrin::Widget_Label* picture = asLabel(widget(LW_FIRST_ICON_TEMPLATE + k));
    Tavrin::Widget_Label* iconTemplate = asLabel(widget(LW_ICON_TEMPLATE));
    Tavrin::Widget* first = widget(LW_FIRST_LEVEL);
    if (picture == nullptr || iconTemplate == nullptr || first == nullptr || picture->getBGTexture().isNull()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_LevelSelect: no picture for collectible \"%s\" (index %d); level %d shows none",
                       baseName.c_str(), k, index + 1);
        return;
    }
    std::string const file = Tavrin::StringHelper::removePath(picture->getBGTexture()->getFileName());
    Tavrin::Widget_Label* icon = ScreenSettings::copyAndFormatLabel(iconTemplate, LW_FIRST_ICON + index, 0,
                                                                    Tavrin::Vector2(0.0f, 0.0f), "", file, false,
                                                                    false, true);
    if (icon == nullptr)
        return;
    icon->setLayer(iconTemplate->getLayer());
    // Keeps the distance that the template has from the first button. With the first at (100,
    // 200), the template at (130, 230) and this button at (300, 200), the icon goes to (330, 230).
    icon->setLocalPosition(button->getLocalPosition() + (iconTemplate->getLocalPosition() - first->getLocalPosition()));
    icon->setVisible(true);
    icon->_setTextTopLeft();
    widgetManager().addWidget(icon, 5);
}

// Uses the widget's own scale only, not that of a parent: base size 50 by 40 at scale 2 gives 100
// by 80.
Tavrin::Vector2 Screen_LevelSelect::_drawnSize(Tavrin::Widget const* widget)
{
    Tavrin::Vector2 const scale = widget->getLocalScale();
    return Tavrin::Vector2(scale.x * widget->getBaseSize().x, scale.y * widget->getBaseSize().y);
}

// Fits the sprite's frame into the button. A missing sprite, button or animation, or a frame
// without a size, gives scale 1 instead of a division by zero.
Tavrin::Vector2 Screen_LevelSelect::_fittedScale(Tavrin::Sprite* sprite, Tavrin::Widget* button)
{
    if (sprite == nullptr || button == nullptr || sprite->getCurrentAnimation().isNull())
        return Tavrin::Vector2(1.0f, 1.0f);
    Tavrin::Vector2 const frame = sprite->getCurrentAnimation()->getFrameSize();
    if (!(frame.x > 0.0f) || !(frame.y > 0.0f))
        return Tavrin::Vector2(1.0f, 1.0f);
    Tavrin::Vector2 const size = _drawnSize(button);
    Tavrin::Vector2 scale(size.x / frame.x, size.y / frame.y);
    // The longer side fills the button and the other is reduced. On a 100 by 100 button, a 100 by
    // 200 frame starts at (1, 0.5) and becomes (0.5, 0.5), drawn 50 by 100; a 200 by 100 frame is
    // drawn 100 by 50.
    if (frame.x <= frame.y)
        scale.x *= frame.x / frame.y;
    else
        scale.y /= frame.x / frame.y;
    return scale;
}

// ---------------------------------------------------------------- frame

void Screen_LevelSelect::update(float elapsedSeconds, bool isTopScreen)
{
    Screen_TubeScreen::update(elapsedSeconds, isTopScreen);
    _stepCalendarIdle(elapsedSeconds);
    _stepButtonJiggles(elapsedSeconds);
    _stepSpriteJiggles(elapsedSeconds);
    _stepUnlockStart(elapsedSeconds);
    _stepCalendars(elapsedSeconds);
    _stepUnlockSequence(elapsedSeconds);
    if (mIsSharing)
        _stepShare(elapsedSeconds);
    _stepParticles(elapsedSeconds);
    // Runs last, after the steps above have set this frame's sizes, scales and colours on the
    // widgets.
    widgetManager().update(elapsedSeconds);
}

void Screen_LevelSelect::draw(int layer)
{
    Screen_TubeScreen::draw(layer, false);
    // Layer 0 takes just the base class's drawing; sprites and particles belong to the layers
    // above it.
    if (layer == 0)
        return;
    // Copied on every draw, so that a sprite stays on its button when the button moves.
    for (auto const& entry : mUnlockSpriteButtons)
        entry.first->setLocalPosition(entry.second->getLocalPosition());
    for (auto const& entry : mCalendarSpriteButtons)
        entry.first->setLocalPosition(entry.second->getLocalPosition());
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    // This blending expects colours already multiplied by their alpha.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    widgetManager().drawLayerRange(batch, 2, 3);
    for (Tavrin::Sprite* sprite : mUnlockSprites)
        sprite->draw(&batch);
    for (Tavrin::Sprite* sprite : mCalendarSprites)
        sprite->draw(&batch);
    // Flushed before the batch is started again, so that the particles are drawn in a later pass,
    // on top of the calendars.
    batch.flush();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mParticles != nullptr)
        mParticles->drawParticles(batch, mParticleTextures, Tavrin::Color(255, 255, 255, 255), mParticleLayer);
    batch.flush();
}

void Screen_LevelSelect::notifyTransitionPhaseChange(unsigned int phase)
{
    // The wait before the dated unlocks starts at the end of the transition, so its 0.25 seconds
    // are not used up while the screen is still coming in.
    if (phase == Tavrin::TRANSITION_DONE)
        mUnlockWait = mCalendarUnlockWaitTime;
}

// ---------------------------------------------------------------- input

void Screen_LevelSelect::backKeyPressed()
{
    // A second press, or one during a transition, must not request another change of screen.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    ScreenSettings::goChapterSelect(false, Tavrin::PropertyList());
}

void Screen_LevelSelect::_nextScreen()
{
    // The back key was taken while the door opened: that way out stands.
    if (mExiting) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE,
                       "Screen_LevelSelect: the door opened after the way back was taken; \"%s\" is not started",
                       mSelectedLevel.c_str());
        return;
    }
    // The name was stored by handleEvent when the level was pressed; the door animation lies
    // between the two.
    GameSettings::goPlayLevel(mSelectedLevel, false, -1);
}

void Screen_LevelSelect::handleEvent(int id, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget* pressed)
{
    // Drops all presses, the back button's included, while the door opens or a tweet is under way.
    // The back key does not pass through here, which is why _nextScreen tests mExiting again.
    if (isOpeningDoor() || mIsSharing)
        return;
    switch (id) {
    case LW_BACK:
        backKeyPressed();
        return;
    case LW_TWEET: {
        Tavrin::PropertyList event;
        event.setValueForKey("Event", Tavrin::Property(std::string("navigation_action")));
        event.setValueForKey("button_pressed", Tavrin::Property(std::string("tristar_tweet")));
        event.setValueForKey("from_location", Tavrin::Property(std::string("screen_level_select")));
        _broadcast(LM_ANALYTICS, event);
        // Disabled for the length of the fade; _stepShare enables it again in its last step.
        if (Tavrin::Widget* back = widget(LW_BACK))
            back->setEnabled(false);
        mIsSharing = true;
        mShareState = SS_FADING_OUT;
        return;
    }
    case LW_FACEBOOK: {
        Tavrin::PropertyList event;
        event.setValueForKey("Event", Tavrin::Property(std::string("navigation_action")));
        event.setValueForKey("button_pressed", Tavrin::Property(std::string("tristar_facebook")));
        event.setValueForKey("from_location", Tavrin::Property(std::string("screen_level_select")));
        _broadcast(LM_ANALYTICS, event);
        // Set before the request is sent, so that an answer arriving at once is not taken for
        // someone else's.
        mWaitingForNetwork = true;
        _broadcast(LM_NETWORK_TEST, Tavrin::PropertyList());
        return;
    }
    default:
        break;
    }
    int const index = id - LW_FIRST_LEVEL;
    // Ids of other widgets give an index without an entry and end here; find is used because
    // operator[] would add one.
    auto entry = mButtonInfo.find(index);
    if (entry == mButtonInfo.end())
        return;
    if (entry->second.unlocked) {
        _openDoor();
        mSelectedLevel = entry->second.filename;
        return;
    }
    _pressLockedLevel(index, pressed != nullptr ? pressed : widget(id));
}

// Asks the level list again for the kind and date, since the button's entry keeps neither. An
// ordinary locked level just jiggles its button; a dated one opens an alert with the date and
// jiggles its calendar.
void Screen_LevelSelect::_pressLockedLevel(int index, Tavrin::Widget* button)
{
    int type = 0;
    int64_t start = 0;
    std::string const name = index < static_cast<int>(mLevelNames.size()) ? mLevelNames[index] : std::string();
    bool const found = LevelList::findLevel(name, GameSettings::currentLevelPackName, type, start);
    if (!found || type != LevelList::LK_DATED) {
        if (button != nullptr)
            mButtonJiggles[button] = GC::JIGGLE_DURATION;
        return;
    }
    Tavrin::PropertyList alert;
    alert.setValueForKey("Text", Tavrin::Property(LevelList::formatDate(Tavrin::TextManager::getString("DO_NOT_OPEN"), start)));
    Tavrin::ScreenManager::pushScreen(ST_FULL_SCREEN_ALERT, alert);
    Tavrin::ScreenManager::commitScreenChanges();
    // Finds nothing for a dated level whose time has passed, because that one never got a sprite;
    // the alert is then the whole reaction.
    auto sprite = mButtonSprites.find(button);
    if (sprite != mButtonSprites.end())
        mSpriteJiggles[sprite->second] = GC::JIGGLE_DURATION;
}

// ---------------------------------------------------------------- share and messages

std::string Screen_LevelSelect::_shareText(std::string const& prefix, std::string const& suffix) const
{
    Tavrin::PropertyList values;
    // The title's text key is the pack's name plus "_TITLE"; it fills the placeholder named "s".
    // Prefix and suffix are part of the formatted text, so a placeholder in them would be filled
    // too.
    values.setValueForKey("s", Tavrin::Property(Tavrin::TextManager::getString(GameSettings::currentLevelPackName + "_TITLE")));
    return Tavrin::StringHelper::formatString(prefix + Tavrin::TextManager::getString("TRI_STAR_PACK_SHARE") + suffix,
                                              values);
}

void Screen_LevelSelect::_stepShare(float dt)
{
    if (mShareState == SS_FADING_OUT) {
        mShareFade += dt;
        // Runs on to 1 although the buttons are fully faded at 0.6, which leaves some frames
        // without them before the capture.
        if (mShareFade > 1.0f) {
            mShareFade = 1.0f;
            mShareState = SS_SENDING;
        }
    } else if (mShareState == SS_SENDING) {
        // Sending has a step of its own: the buttons were drawn fully faded after the previous
        // step, so the captured screen does not show them.
        Tavrin::PropertyList tweet;
        tweet.setValueForKey("message", Tavrin::Property(_shareText(kShareMention, kShareTag)));
        tweet.setValueForKey("capture_screen", Tavrin::Property(1));
        _broadcast(LM_TWEET, tweet);
        mShareState = SS_FADING_IN;
    } else if (mShareState == SS_FADING_IN) {
        mShareFade -= dt;
        // The end of the share: clearing mIsSharing stops further steps and lets handleEvent take
        // presses again.
        if (mShareFade <= 0.0f) {
            mShareFade = 0.0f;
            mShareState = SS_IDLE;
            mIsSharing = false;
            if (Tavrin::Widget* back = widget(LW_BACK))
                back->setEnabled(true);
        }
    }
    // At a fade of 0.3 seconds f is 0.5 and c is 255 - 127 = 128. Above 0.6 f is held at 1, so on
    // the way back the buttons also stay dark for the first 0.4 seconds.
    float const f = std::min(1.0f, std::max(0.0f, mShareFade / SCREENSHOT_FADE_TIME));
    uint8_t const c = static_cast<uint8_t>(255 - static_cast<int>(255.0f * f));
    // Moves a channel towards 0 in proportion to f: 200 becomes 100 at 0.5. The alpha goes down
    // with the colours, so at 1 nothing of the text is left.
    auto shade = [f](uint8_t channel) {
        return static_cast<uint8_t>(channel + static_cast<int>(f * -static_cast<float>(channel)));
    };
    Tavrin::Color const text(shade(mShareTextColor.r), shade(mShareTextColor.g), shade(mShareTextColor.b),
                             shade(mShareTextColor.a));
    for (int id : {LW_TWEET, LW_FACEBOOK})
        if (Tavrin::Widget_PushButton* button = asButton(widget(id))) {
            button->setNormalColor(Tavrin::Color(c, c, c, c));
            button->setTextColor(text);
        }
}

bool Screen_LevelSelect::messageRx(Tavrin::Message const& message)
{
    // A field that is missing reads as 0, which the cases below take as "no": not connected, not
    // available, not logged in.
    auto intOf = [&message](char const* key) {
        Tavrin::Property const* value = message.mProperties.getValueForKey(key);
        return value != nullptr ? value->asInt() : 0;
    };
    switch (message.mId) {
    case LM_FOLDER_LISTED:
        return true;
    case LM_NETWORK_ANSWER: {
        // Other screens may send the same test, so an answer is used only if this screen asked.
        // The flag is cleared at once, which makes a second answer count as foreign.
        if (!mWaitingForNetwork)
            return false;
        mWaitingForNetwork = false;
        if (intOf("IsConnected") != 0) {
            _broadcast(LM_NETWORK_OK, Tavrin::PropertyList());
        } else {
            Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(LS_NETWORK_ERROR, 1.0f, 1.0f);
            Tavrin::PropertyList dialogue;
            dialogue.setValueForKey("DialogueType", Tavrin::Property(0));
            dialogue.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString("WHOOPS")));
            dialogue.setValueForKey("Body", Tavrin::Property(Tavrin::TextManager::getString("ERROR_NETWORK")));
            dialogue.setValueForKey("ID", Tavrin::Property(NETWORK_DIALOGUE_ID));
            ScreenSettings::goDialogue(dialogue);
        }
        return true;
    }
    case LM_TWEET_AVAILABLE:
        if (Tavrin::Widget* tweet = widget(LW_TWEET))
            tweet->setVisible(intOf("isAvailable") != 0);
        return false;
    case LM_FACEBOOK_AVAILABLE:
        if (Tavrin::Widget* facebook = widget(LW_FACEBOOK))
            facebook->setVisible(intOf("isAvailable") != 0);
        return true;
    case LM_LOGGED_IN:
        // Unlike the tweet, this share goes out without mention, tag or fade, so the screen is
        // captured as it stands.
        if (intOf("isLoggedIn") != 0) {
            Tavrin::PropertyList share;
            share.setValueForKey("message", Tavrin::Property(_shareText("", "")));
            share.setValueForKey("capture_screen", Tavrin::Property(1));
            _broadcast(LM_PACK_SHARE, share);
        }
        return true;
    default:
        return false;
    }
}

// Sends in the category this screen itself listens to, so the ids must stay distinct from those
// that messageRx handles.
void Screen_LevelSelect::_broadcast(int id, Tavrin::PropertyList const& properties) const
{
    Tavrin::Message message(kCategory, id);
    message.mProperties = properties;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

// ---------------------------------------------------------------- queries

Screen_LevelSelect::ButtonInfo const* Screen_LevelSelect::buttonInfo(int index) const
{
    // The pointer leads into the map, so it must not be kept across a rebuild, when
    // _clearLevelList empties it.
    auto entry = mButtonInfo.find(index);
    return entry != mButtonInfo.end() ? &entry->second : nullptr;
}

Tavrin::Sprite* Screen_LevelSelect::spriteOfButton(Tavrin::Widget* button) const
{
    auto entry = mButtonSprites.find(button);
    return entry != mButtonSprites.end() ? entry->second : nullptr;
}

float Screen_LevelSelect::calendarIdleDelay(Tavrin::Sprite* sprite) const
{
    auto entry = mCalendarIdleDelays.find(sprite);
    // -1 marks a sprite without a delay; 0 would not do, because it is a value the random choice
    // can give.
    return entry != mCalendarIdleDelays.end() ? entry->second : -1.0f;
}

float Screen_LevelSelect::buttonJiggle(Tavrin::Widget* button) const
{
    auto entry = mButtonJiggles.find(button);
    // Here 0 serves for both no entry and no time left, since either way the button is at rest.
    return entry != mButtonJiggles.end() ? entry->second : 0.0f;
}

float Screen_LevelSelect::spriteJiggle(Tavrin::Sprite* sprite) const
{
    auto entry = mSpriteJiggles.find(sprite);
    return entry != mSpriteJiggles.end() ? entry->second : 0.0f;
}

} // namespace Varno
