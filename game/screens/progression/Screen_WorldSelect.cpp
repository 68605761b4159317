// The world select: its pack tiles from the save database, the unlock of packs
// by stars with the lock keepers, the tiles' animations, the screen's input
// and where it leads.
#include "game/screens/progression/Screen_WorldSelect.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/AnimationManager.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_ScrollableSet.h"
#include "engine/widgets/Widget_Slider.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/PageTextSizes.h"
#include "game/app/ScreenSettings.h"
#include "platform/ovtv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using Tavrin::Logger;

namespace Varno {

namespace {

// Column names of LevelPackInfo.
std::string const& packColumn(int index)
{
    // The index must be a PackColumn value; it isn't checked against the table's length.
    return GC::LevelPackInfoFieldNames[index];
}
// These number the entries of GC::LevelPackInfoFieldNames, not the columns of a query result.
// PC_UNLOCKED is 4 here, yet _buildTiles reads that value at index 2, its place in the select
// list.
enum PackColumn : int {
    PC_ID = 0,
    PC_PACK_NAME = 2,
    PC_HIDDEN = 3,
    PC_UNLOCKED = 4,
    PC_STARS_REQUIRED = 5,
    PC_TITLE_TEXT = 6,
    PC_SUBTITLE_TEXT = 7,
    PC_LOCKED_TEXT = 8,
    PC_MAIN_TEXTURE = 9,
    PC_FRAME_TEXTURE = 10,
    PC_LOCKED_TEXTURE = 11,
    PC_IS_LEVEL_PACK = 12,
    PC_FB_ALBUM_NAME = 13
};

char const* const LOCKSMITH_NAME_PREFIX = "LOCKSMITH_";
char const* const IDLE_ANIMATION = "Idle";
// Name used to start the animation. The finished event reports it under one of the names below, in
// lower case, so the two have to be changed together.
char const* const UNLOCK_ANIMATION = "PlainUnlock";
// The finished events name the armature animations.
char const* const UNLOCK_EVENT_NAMES[] = {"plainunlock", "hologramunlock"};
// Scale given to init. _makeLockKeeper then multiplies the skeleton's resulting scale by the
// factor below and by the screen ratio.
float const LOCKSMITH_INIT_SCALE = 0.6f;
float const LOCKSMITH_SCALE_FACTOR = 0.835f;
float const FIRST_STRIP_STEP = 0.002f;
float const TITLE_SCALE = 0.5f;
// A full turn takes 18 seconds.
float const SPIN_DEGREES_PER_SECOND = 20.0f;
float const RADIANS_PER_DEGREE = 0.017453292f;

// Wraps a member function as a shared callback. It takes a bare object pointer, so the object must
// still exist whenever the callback fires.
template <typename T>
Tavrin::SharedPtr<Tavrin::Callback> memberCallback(T* object, void (T::*function)(void*))
{
    return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<T>(object, function));
}

float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
std::string cutText(std::string const& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // Steps back while the byte at the cut is a continuation byte (binary 10xxxxxx). If a two-byte
    // letter fills bytes 2 and 3 and the limit is 3, the cut moves to 2 and the whole letter is
    // dropped.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

char const* const Screen_WorldSelect::LAYOUT_FILE = "/Varno/Data/SN_WorldSelect.xml";
char const* const Screen_WorldSelect::JIGGLE_CURVE_FILE = "/Varno/Curves/one_to_one_bounce_fade.xml";
char const* const Screen_WorldSelect::LOCKSMITH_DESCRIPTION = "/Varno/Animations/locksmith.xml";
char const* const Screen_WorldSelect::LOCKSMITH_SKELETON = "/Varno/Skeletons/locksmith.skeleton";
char const* const Screen_WorldSelect::UNLOCKING_TEXT = "PACK_UNLOCKING";
Tavrin::Vector2 const Screen_WorldSelect::LOCKED_TILE_SPEED(0.0f, 0.001f);
float const Screen_WorldSelect::REVEAL_DURATION = 1.5f;
float const Screen_WorldSelect::UNLOCK_DELAY = 2.0f;
float const Screen_WorldSelect::IMMEDIATE_UNLOCK_DELAY = 0.001f;
float const Screen_WorldSelect::UNLOCK_DELAY_FACTOR = 1.5f;

// Uses message category 16, the same one _openPack broadcasts on; messageRx accepts nothing from
// it.
Screen_WorldSelect::Screen_WorldSelect()
    : Screen_TubeScreen(ST_WORLD_SELECT), Tavrin::MessageReceiver(Tavrin::MessageCategory(16))
{
}

// The keepers' animation managers hold callbacks to this screen, so they are unregistered and the
// keepers deleted before the members go.
Screen_WorldSelect::~Screen_WorldSelect()
{
    _clearTiles();
    mJiggleCurve = Tavrin::SharedPtr<Tavrin::Curve>();
}

// ---------------------------------------------------------------- lifecycle

void Screen_WorldSelect::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    // The key's presence is enough; its value isn't read.
    if (parameters.keyExists("ReloadFonts"))
        GameSettings::reloadGameFonts();
    // A tile index, not a pack ID. It takes effect only if set before _buildTiles reads it, and -1
    // stands for none.
    if (Tavrin::Property const* dolly = parameters.getValueForKey("DollyToPackIndex"))
        mDollyIndex = dolly->asInt();
}

void Screen_WorldSelect::enter()
{
    // The end-to-end scripts wait for this line.
    OVTV_LOG_DBGPrint("[Screen_WorldSelect] enter\n");
    // The tiles don't wait for the curve: _jiggleCurveValue returns a neutral value until it has
    // keys, which is why the load callback is empty.
    Tavrin::CurveManager::getInstancePtr()->getCurve(&mJiggleCurve, JIGGLE_CURVE_FILE,
                                                     memberCallback(this, &Screen_WorldSelect::_curveLoadCallback));
    _buildUI();
}

void Screen_WorldSelect::exit() {}

void Screen_WorldSelect::_curveLoadCallback(void*) {}

// Tiles are made in _finishedLoadingWidgets, once the layout's template widgets exist.
void Screen_WorldSelect::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(LAYOUT_FILE, &widgetManager(),
                                         memberCallback(this, &Screen_WorldSelect::_finishedLoadingWidgets));
}

// Forgets everything that refers to the current tiles. The keepers are owned here and deleted; the
// spinning labels and jiggle targets are bare pointers to widgets and are simply dropped, so this
// has to run before anything uses them after a rebuild.
void Screen_WorldSelect::_clearTiles()
{
    for (auto& keeper : mLockKeepers) {
        // Unregistered before the delete, while the manager can still be reached through its
        // actor.
        if (Tavrin::AnimationManager* animations = keeper.second->getAnimationManager())
            animations->unregisterEventCallback(this);
        delete keeper.second;
    }
    mLockKeepers.clear();
    mButtonInfos.clear();
    mUnlockList.clear();
    mSpinningLabels.clear();
    mJiggleTimers.clear();
}

// ---------------------------------------------------------------- tiles

void Screen_WorldSelect::_finishedLoadingWidgets(void* data)
{
    // Widgets of an earlier build are gone by now.
    _clearTiles();
    // The loader passes a pointer to a success flag; null counts as failure. The maps then stay
    // empty, and a press on a pack id finds no entry and does nothing.
    if (data == nullptr || !*static_cast<bool*>(data)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_WorldSelect: layout %s did not load; no tiles",
                       LAYOUT_FILE);
        return;
    }
    _buildTiles();
}

// Turns the database rows into tiles and then does the work that needs all of them: evening out
// text scales, linking the slider, starting the unlock sequence and fitting the tube around the
// result.
void Screen_WorldSelect::_buildTiles()
{
    _clearTiles();
    Tavrin::WidgetManager& widgets = widgetManager();
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    auto* strip = dynamic_cast<Tavrin::Widget_ScrollableSet*>(widgets.getWidget(WW_STRIP));
    if (strip != nullptr)
        strip->setDistanceBetween(0.25f * screen.x);
    else
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_WorldSelect: the layout has no strip %d; tiles stay where they are made", int(WW_STRIP));

    int const stars = GameSettings::getStarCount(GameSettings::currentStoryline);
    if (auto* total = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(WW_STAR_TOTAL))) {
        // Two ints of at most 11 characters each, a slash and the terminator need 24 bytes.
        char text[32];
        std::snprintf(text, sizeof(text), "%i/%i", stars,
                      GameSettings::getTotalStarCount(GameSettings::currentStoryline));
        total->setText(text);
    }
    PageTextSizes::apply(LAYOUT_FILE, &widgets);
    // Hidden on this screen, although handleEvent still answers its id.
    if (Tavrin::Widget* debug = widgets.getWidget(WW_DEBUG_MENU))
        debug->setVisible(false);

    // The order here fixes the indices read in the loop below, 0 to 10. A new column belongs at
    // the end, or the reads after it shift.
    std::string const columns =
        packColumn(PC_ID) + ", " + packColumn(PC_PACK_NAME) + ", " + packColumn(PC_UNLOCKED) + ", " +
        packColumn(PC_STARS_REQUIRED) + ", " + packColumn(PC_TITLE_TEXT) + ", " + packColumn(PC_SUBTITLE_TEXT) + ", " +
        packColumn(PC_LOCKED_TEXT) + ", " + packColumn(PC_MAIN_TEXTURE) + ", " + packColumn(PC_FRAME_TEXTURE) + ", " +
        packColumn(PC_LOCKED_TEXTURE) + ", " + packColumn(PC_IS_LEVEL_PACK);
    Tavrin::DatabaseIterator rows(columns, "LevelPackInfo",
                                  packColumn(PC_HIDDEN) + "= 0 AND " + packColumn(PC_ID) + ">= 0");
    // Counts built tiles, so a row refused for its ID leaves no gap: IDs 1, 2000 and 2 give tiles
    // 0 and 1. This index is what currentLevelPackIndex and DollyToPackIndex are compared by.
    int32_t tileIndex = 0;
    // Filled in by _buildTile over all rows; a negative scale means no label has set it.
    TextScales scales;
    while (rows.next()) {
        PackRow row;
        row.id = rows.getIntAtIndex(0);
        row.packName = rows.getStringAtIndex(1);
        row.unlocked = rows.getIntAtIndex(2) != 0;
        row.starsRequired = rows.getIntAtIndex(3);
        row.titleText = rows.getStringAtIndex(4);
        row.subtitleText = rows.getStringAtIndex(5);
        row.lockedText = rows.getStringAtIndex(6);
        row.mainTexture = rows.getStringAtIndex(7);
        row.frameTexture = rows.getStringAtIndex(8);
        row.lockedTexture = rows.getStringAtIndex(9);
        row.isLevelPack = rows.getIntAtIndex(10) != 0;
        // Widget ids are the template's plus the ID: outside 1-999 they collide.
        if (row.id < FIRST_PACK_ID || row.id > LAST_PACK_ID) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_WorldSelect: pack '%s' has ID %d outside %d-%d; it gets no tile",
                           row.packName.c_str(), row.id, FIRST_PACK_ID, LAST_PACK_ID);
            continue;
        }
        Tavrin::Widget_Group* tile = _buildTile(row, tileIndex, stars, scales);
        if (strip != nullptr)
            strip->addGroup(tile);
        ++tileIndex;
    }

    // The layout's own widgets are just patterns for the copies. They are hidden after the loop,
    // when no further tile needs them.
    for (int id : {WW_MAIN_BUTTON, WW_FRAME, WW_TITLE, WW_SUBTITLE, WW_LOCKED_TEXT, WW_STARS_NEEDED, WW_PRESS_AREA,
                   WW_SPINNING_LABEL, WW_KEEPER_ANCHOR})
        if (Tavrin::Widget* templateWidget = widgets.getWidget(id))
            templateWidget->setVisible(false);

    // A second pass, because a later row can still change the shared scales. Applying them here
    // gives labels of the same kind one size on every tile.
    for (auto const& entry : mButtonInfos) {
        struct Scaled {
            int block;
            float scale;
        };
        for (Scaled const& scaled :
             {Scaled{WW_TITLE, scales.title}, Scaled{WW_SUBTITLE, scales.body}, Scaled{WW_LOCKED_TEXT, scales.body}}) {
            auto* label = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(scaled.block + entry.first));
            // A locked tile has no title and an open one no locked text, so missing labels are
            // normal here.
            if (label == nullptr || scaled.scale < 0.0f)
                continue;
            label->setTextScale(scaled.scale);
            // Called after the scale changes, so the text is placed anew at its new size.
            label->_setTextTopLeft();
        }
    }

    if (auto* slider = dynamic_cast<Tavrin::Widget_Slider*>(widgets.getWidget(WW_SLIDER))) {
        if (strip != nullptr)
            strip->linkSlider(slider);
        // The slider stays linked to the strip even when there are too few tiles to show it.
        if (static_cast<int>(tileIndex) < GC::MIN_CHAPTERS_FOR_SCROLLBAR)
            slider->setVisible(false);
    }

    // Without a tile to travel to or a pack to unlock, the screen never becomes busy and takes
    // input from the start.
    if (mDollyIndex != -1 || !mUnlockList.empty())
        _startUnlockSequence();

    // Comes last because it measures the bounds of the widgets, the new tiles included, to place
    // the tube's end. The null group leaves the tube widgets without a parent.
    _finalizeWidgets(nullptr);
}

// Builds one tile in one of three forms: open, locked, or unlocking, which carries both looks so
// that one can fade into the other. The copies' ids are the template's id plus the pack ID, which
// packIdForWidget later undoes.
Tavrin::Widget_Group* Screen_WorldSelect::_buildTile(PackRow const& row, int32_t tileIndex, int starCount,
                                                     TextScales& scales)
{
    Tavrin::WidgetManager& widgets = widgetManager();
    int32_t const id = row.id;
    ButtonInfo& info = mButtonInfos[id];
    info.packName = row.packName;
    info.tileIndex = tileIndex;
    info.unlocked = row.unlocked;
    info.starsRequired = row.starsRequired;
    info.isLevelPack = row.isLevelPack;

    // Pieces for the open look are made when this or newlyUnlocked is true, pieces for the locked
    // look when this is false. A pack unlocking now therefore gets both.
    bool shownUnlocked = row.unlocked;
    bool newlyUnlocked = false;
    if (row.isLevelPack && !row.unlocked) {
        shownUnlocked = false;
        // Reaching the number exactly is enough: 20 stars open a pack that requires 20.
        if (starCount >= row.starsRequired) {
            newlyUnlocked = true;
            // The tile index comes first so that sorting the list puts it in strip order; the pack
            // ID is what the widget and keeper lookups use.
            mUnlockList.push_back(std::make_pair(tileIndex, id));
            // Stored before any animation plays, so leaving the screen midway doesn't cost the
            // player the pack.
            if (!Tavrin::DatabaseManager::updateEntry("LevelPackInfo", packColumn(PC_UNLOCKED) + "=1",
                                                      packColumn(PC_ID) + "=" + std::to_string(id)))
                Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                               "Screen_WorldSelect: could not store pack '%s' as unlocked; it unlocks on this visit only",
                               row.packName.c_str());
        }
    } else if (row.isLevelPack) {
        shownUnlocked = true;
    }
    // Stays false for a pack that is unlocking now. _unlocking relies on that until _updateReveal
    // sets it at the end of the fade.
    info.unlocked = shownUnlocked;

    auto* mainTemplate = dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(WW_MAIN_BUTTON));
    // Without the button template the tile starts at the default position instead of failing.
    Tavrin::Vector2 const origin = mainTemplate != nullptr ? mainTemplate->getLocalPosition() : Tavrin::Vector2();
    Tavrin::Vector2 const none;

    auto* tile = new Tavrin::Widget_Group(WW_TILE_GROUP + id, origin, Tavrin::Vector2(1.0f, 1.0f));
    widgets.addWidget(tile, 2);
    Tavrin::Widget_Group* overlay = nullptr;
    // Gathers the locked look in one group, so the reveal can fade and hide it as a whole.
    if (!shownUnlocked) {
        overlay = new Tavrin::Widget_Group(WW_LOCKED_OVERLAY + id, origin, Tavrin::Vector2(100.0f, 100.0f));
        widgets.addWidget(overlay, 2);
        tile->addWidget(overlay);
    }
    Tavrin::Widget_Group* newUnlock = nullptr;
    // Holds the title and subtitle of an unlocking pack apart from the overlay, as the two fade in
    // opposite directions.
    if (newlyUnlocked) {
        newUnlock = new Tavrin::Widget_Group(WW_NEW_UNLOCK_GROUP + id, origin, Tavrin::Vector2(50.0f, 50.0f));
        widgets.addWidget(newUnlock, 2);
        tile->addWidget(newUnlock);
    }
    // Registers a copy with the manager and attaches it to its group. A null copy is skipped, so a
    // piece that couldn't be made costs only that piece.
    auto place = [&widgets](Tavrin::Widget* copy, int priority, Tavrin::Widget_Group* parent) {
        if (copy == nullptr)
            return;
        widgets.addWidget(copy, priority);
        parent->addWidget(copy);
    };

    if (!shownUnlocked) {
        Tavrin::Widget_PushButton* locked = ScreenSettings::copyAndFormatButton(
            mainTemplate, WW_LOCKED_BUTTON + id, 0, none, std::string(), row.lockedTexture, row.lockedTexture, false,
            false);
        if (locked != nullptr) {
            locked->setTileAnimation(LOCKED_TILE_SPEED);
            // A layer above the main button's: a newly unlocked tile's locked
            // look lies over the picture it fades away from.
            locked->setLayer(locked->getLayer() + 1);
        }
        place(locked, 3, overlay);
        // The keeper starts where the locked button stands; draw moves him to his anchor
        // afterwards.
        _makeLockKeeper(id, locked != nullptr ? locked->getWorldPosition() : origin);
    }
    if (shownUnlocked || newlyUnlocked)
        place(ScreenSettings::copyAndFormatButton(mainTemplate, WW_MAIN_BUTTON + id, 0, none, std::string(),
                                                  row.mainTexture, row.mainTexture, false, false),
              3, tile);

    auto labelTemplate = [&widgets](int templateId) {
        return dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(templateId));
    };
    // Attached to the tile itself, not to either fading group, so the frame stays visible
    // throughout the reveal.
    place(ScreenSettings::copyAndFormatLabel(labelTemplate(WW_FRAME), WW_FRAME + id, 0, none, std::string(),
                                             row.frameTexture, false, false, false),
          4, tile);

    if (shownUnlocked || newlyUnlocked) {
        // An unlocking pack's titles go into the group that _startUnlockSequence makes
        // transparent; an open pack's go straight onto the tile.
        Tavrin::Widget_Group* titles = newUnlock != nullptr ? newUnlock : tile;
        Tavrin::Widget_Label* title = ScreenSettings::copyAndFormatLabel(
            labelTemplate(WW_TITLE), WW_TITLE + id, 0, none, row.titleText, std::string(), true, false, true);
        if (title != nullptr)
            scales.title = TITLE_SCALE;
        place(title, 5, titles);
        Tavrin::Widget_Label* subtitle = ScreenSettings::copyAndFormatLabel(
            labelTemplate(WW_SUBTITLE), WW_SUBTITLE + id, 0, none, row.subtitleText, std::string(), true, false, true);
        if (subtitle != nullptr)
            scales.body = TITLE_SCALE;
        place(subtitle, 5, titles);
    }

    // An open tile is complete here; everything below belongs to the locked overlay.
    if (shownUnlocked)
        return tile;
    // A pack unlocking on this visit says so, and needs no more stars to show.
    Tavrin::Widget_Label* lockedText =
        ScreenSettings::copyAndFormatLabel(labelTemplate(WW_LOCKED_TEXT), WW_LOCKED_TEXT + id, 0, none,
                                           newlyUnlocked ? std::string(UNLOCKING_TEXT) : row.lockedText,
                                           std::string(), true, false, true);
    // Lets a smaller locked text pull the shared scale down: with 0.5 recorded and a text at 0.4,
    // it becomes 0.4. The first text is taken as it is.
    if (lockedText != nullptr && (scales.body < 0.0f || lockedText->getTextScale() < scales.body))
        scales.body = lockedText->getTextScale();
    place(lockedText, 5, overlay);

    if (!newlyUnlocked) {
        Tavrin::PropertyList needed;
        // With 20 required and 13 held, the text receives 7. The lower bound matters for an entry
        // that isn't a level pack, which can stay locked although the stars suffice.
        needed.setValueForKey("d", Tavrin::Property(std::max(0, row.starsRequired - starCount)));
        std::string const neededText =
            Tavrin::StringHelper::formatString(Tavrin::TextManager::getString("NUMBER_STARS"), needed);
        place(ScreenSettings::copyAndFormatLabel(labelTemplate(WW_STARS_NEEDED), WW_STARS_NEEDED + id, 0, none,
                                                 neededText, std::string(), true, false, false),
              5, overlay);
    }
    // A button without text or texture that takes presses on the locked tile. It sits in the
    // overlay, so it is hidden along with it after the reveal.
    place(ScreenSettings::copyAndFormatButton(dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(WW_PRESS_AREA)),
                                              WW_PRESS_AREA + id, 0, none, std::string(), std::string(), std::string(),
                                              false, false),
          2, overlay);
    Tavrin::Widget_Label* spinning = ScreenSettings::copyAndFormatLabel(
        labelTemplate(WW_SPINNING_LABEL), WW_SPINNING_LABEL + id, 0, none, std::string(), std::string(), false, false,
        false);
    // Remembered so _updateTiles can turn it; the widget manager keeps the label itself.
    if (spinning != nullptr)
        mSpinningLabels.push_back(spinning);
    place(spinning, 5, overlay);
    // An empty label that marks the keeper's place. Being part of the tile, it moves with the
    // strip, and draw copies its position to the keeper.
    place(ScreenSettings::copyAndFormatLabel(labelTemplate(WW_KEEPER_ANCHOR), WW_KEEPER_ANCHOR + id, 0, none,
                                             std::string(), std::string(), false, false, false),
          5, overlay);
    return tile;
}

// Creates the keeper of one locked pack and stores him under the pack ID. On failure nothing is
// stored, so code that uses keepers has to look them up and accept finding none.
void Screen_WorldSelect::_makeLockKeeper(int32_t packId, Tavrin::Vector2 const& position)
{
    auto* keeper = new Tavrin::SkeletonActor();
    keeper->loadSkeletonWithAnimationDescriptions(LOCKSMITH_NAME_PREFIX + std::to_string(packId), LOCKSMITH_SKELETON,
                                                  LOCKSMITH_DESCRIPTION);
    keeper->init(position, std::string(), Tavrin::Vector2(LOCKSMITH_INIT_SCALE, LOCKSMITH_INIT_SCALE), true);
    Tavrin::AnimationManager* animations = keeper->getAnimationManager();
    // Checked before the callback is registered, so a failed keeper can be deleted without
    // unregistering anything.
    if (animations == nullptr || keeper->getSkeleton() == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_WorldSelect: the lock keeper of pack %d did not load; the tile has none", packId);
        delete keeper;
        return;
    }
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::Vector2 const& design = Tavrin::ScreenCoord::sDesignRes;
    // Compares screen diagonals: 1280 by 720 against a design of 1920 by 1080 gives about 0.667,
    // and with the factor 0.835 a scale of about 0.557. A design size of zero falls back to 1.
    float const ratio = design.length() > 0.0f ? screen.length() / design.length() : 1.0f;
    // One value serves all keepers, as they are made from the same skeleton and description.
    // _updateJiggles needs it as the size to return to.
    mLockKeeperScale = keeper->getSkeleton()->getLocalScale() * (LOCKSMITH_SCALE_FACTOR * ratio);
    animations->registerEventCallback(this, memberCallback(this, &Screen_WorldSelect::_animationEventCallback));
    keeper->getSkeleton()->setLocalScale(mLockKeeperScale);
    keeper->playAnimation(IDLE_ANIMATION, 0.0f, Tavrin::APM_ONCE, -1, true);
    mLockKeepers[packId] = keeper;
}

// Blocks tile input and sets the delay after which the keepers play their unlock. It also runs
// with no pack to unlock, when only a tile to travel to was given; the delay then just ends the
// busy state.
void Screen_WorldSelect::_startUnlockSequence()
{
    // Sorted by tile index, so the last entry tested below is the furthest unlocking tile.
    std::sort(mUnlockList.begin(), mUnlockList.end());
    bool immediate = false;
    if (mDollyIndex != -1 && mDollyIndex == GameSettings::currentLevelPackIndex)
        immediate = true;
    else if (!mUnlockList.empty() && mUnlockList.back().first == GameSettings::currentLevelPackIndex)
        immediate = true;
    // Gives 1.5 * 2 = 3 seconds in the normal case and 1.5 * 0.001 = 0.0015 when the current pack
    // is already the target, which an ordinary frame uses up at once.
    mDelayTimer = UNLOCK_DELAY_FACTOR * (immediate ? IMMEDIATE_UNLOCK_DELAY : UNLOCK_DELAY);
    Tavrin::WidgetManager& widgets = widgetManager();
    Tavrin::Widget* strip = widgets.getWidget(WW_STRIP);
    if (strip != nullptr && (mUnlockList.empty() || immediate)) {
        // Places the strip's groups before the first frame.
        Tavrin::Widget::WidgetActionRet ignored;
        strip->update(FIRST_STRIP_STEP, ignored);
    }
    // The flag turns away presses on tiles and the disabled strip stops dragging. _endBusy
    // reverses both, so they should change together.
    mBusy = true;
    if (strip != nullptr)
        strip->setEnabled(false);
    // The new titles start fully transparent; _updateReveal brings them up.
    for (auto const& entry : mUnlockList)
        if (auto* group = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(WW_NEW_UNLOCK_GROUP + entry.second)))
            group->setColor(Tavrin::Color(0, 0, 0, 0));
}

void Screen_WorldSelect::_endBusy()
{
    mBusy = false;
    // Drag input comes back once the sequence is over.
    if (Tavrin::Widget* strip = widgetManager().getWidget(WW_STRIP))
        strip->setEnabled(true);
}

// ---------------------------------------------------------------- frame

void Screen_WorldSelect::update(float elapsedSeconds, bool isTopScreen)
{
    // Nothing advances during a screen change, so the unlock delay and the reveal wait until the
    // screen is settled.
    if (Tavrin::ScreenManager::isTransitioning())
        return;
    widgetManager().update(elapsedSeconds);
    Screen_TubeScreen::update(elapsedSeconds, isTopScreen);
    _updateTiles(elapsedSeconds);
}

// Runs the unlock in stages: the delay runs out, the keepers play, and their finished events start
// the reveal. The reveal, keeper, spin and jiggle steps run on each call, whatever the stage.
void Screen_WorldSelect::_updateTiles(float elapsedSeconds)
{
    // Acts once: after the step that brings the timer to zero or below, this block is no longer
    // entered.
    if (mDelayTimer > 0.0f) {
        mDelayTimer -= elapsedSeconds;
        if (mDelayTimer <= 0.0f) {
            if (mUnlockList.empty()) {
                _endBusy();
            } else {
                bool anyPlays = false;
                for (auto const& entry : mUnlockList) {
                    auto keeper = mLockKeepers.find(entry.second);
                    // The pack is already stored as unlocked, so a missing keeper costs only the
                    // animation. It is revealed together with the others.
                    if (keeper == mLockKeepers.end() || !keeper->second->hasAnimation(UNLOCK_ANIMATION)) {
                        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                                       "Screen_WorldSelect: pack %d has no lock keeper to play \"%s\"; it is revealed "
                                       "without one",
                                       entry.second, UNLOCK_ANIMATION);
                        continue;
                    }
                    keeper->second->playAnimation(UNLOCK_ANIMATION, 0.0f, Tavrin::APM_ONCE, -1, true);
                    anyPlays = true;
                }
                // Nothing would report the end of an animation: the reveal starts now.
                if (!anyPlays)
                    _startReveal();
            }
        }
    }
    // Runs after the delay block, so a reveal started there takes its first step in the same
    // frame.
    _updateReveal(elapsedSeconds);
    for (auto& keeper : mLockKeepers)
        keeper.second->update(elapsedSeconds);
    // The offset is in radians: a frame of 0.05 seconds turns the label by one degree.
    for (Tavrin::Widget* spinning : mSpinningLabels)
        spinning->applyAngleOffset(elapsedSeconds * SPIN_DEGREES_PER_SECOND * RADIANS_PER_DEGREE);
    _updateJiggles(elapsedSeconds);
}

// Fades the locked overlays out and the new titles in, both driven by the time left. The step that
// ends the timer still sets the colours, so both finish at their exact end values.
void Screen_WorldSelect::_updateReveal(float elapsedSeconds)
{
    if (mRevealTimer <= 0.0f)
        return;
    Tavrin::WidgetManager& widgets = widgetManager();
    mRevealTimer -= elapsedSeconds;
    if (mRevealTimer <= 0.0f) {
        _endBusy();
        for (auto const& entry : mUnlockList) {
            // Hidden and not merely transparent, since the overlay also holds the press area that
            // lies over the tile.
            if (auto* overlay = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(WW_LOCKED_OVERLAY + entry.second)))
                overlay->setVisible(false);
            auto info = mButtonInfos.find(entry.second);
            if (info != mButtonInfos.end())
                info->second.unlocked = true;
        }
    }
    // The share of time left, running from 1 to 0. It can fall below 0 on the last step, which the
    // next two lines absorb.
    float const m = mRevealTimer / REVEAL_DURATION;
    uint8_t const fade = m <= 0.0f ? 0 : (m >= 1.0f ? 255 : static_cast<uint8_t>(255.0f * m));
    float const k = clamp01(m);
    // Climbs from transparent black to (5, 57, 105, 255). Halfway, k 0.5 gives (3, 29, 53, 128).
    Tavrin::Color const reveal(static_cast<uint8_t>(5 - int(std::floor(5.0f * k))),
                               static_cast<uint8_t>(57 - int(std::floor(57.0f * k))),
                               static_cast<uint8_t>(105 - int(std::floor(105.0f * k))),
                               static_cast<uint8_t>(255 - int(std::floor(255.0f * k))));
    for (auto const& entry : mUnlockList) {
        // All four channels fall together, so the overlay loses colour along with its opacity.
        if (auto* overlay = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(WW_LOCKED_OVERLAY + entry.second)))
            overlay->setColor(Tavrin::Color(fade, fade, fade, fade));
        if (auto* group = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(WW_NEW_UNLOCK_GROUP + entry.second)))
            group->setColor(reveal);
    }
}

// A result of 1 is neutral, because _updateJiggles subtracts 1 before using it.
float Screen_WorldSelect::_jiggleCurveValue(float position) const
{
    // A curve that never loaded has no keys: the tile keeps its size.
    if (mJiggleCurve.isNull() || mJiggleCurve->mKeys.mCount == 0)
        return 1.0f;
    return mJiggleCurve->evaluate(position);
}

// Squashes and stretches each pressed tile, and the keeper on it, along the jiggle curve. Entries
// stay in the map at zero once finished and are skipped.
void Screen_WorldSelect::_updateJiggles(float elapsedSeconds)
{
    for (auto& jiggle : mJiggleTimers) {
        if (jiggle.second <= 0.0f)
            continue;
        jiggle.second -= elapsedSeconds;
        // Clamped but still applied, so the last step uses the curve's value at position 1 instead
        // of stopping just short of it.
        if (jiggle.second <= 0.0f)
            jiggle.second = 0.0f;
        float const u = clamp01(jiggle.second / GC::JIGGLE_DURATION);
        // The curve's distance from 1, scaled by the factor, is added to the width and taken from
        // the height. A curve value of 1 leaves the shape alone.
        float const c = (_jiggleCurveValue(1.0f - u) - 1.0f) * GC::JIGGLE_CURVE_FACTOR;
        Tavrin::Widget* target = jiggle.first.first;
        // Reaches an absolute scale through a relative call: from 1.1 to 1.05 the offset is -0.05.
        // It assumes a resting scale of 1, which _buildTile gives the tile group.
        target->applyScaleOffset(Tavrin::Vector2(1.0f + c, 1.0f - c) - target->getLocalScale());
        // The key stores the tile group's widget id; taking off the base gives back the pack ID.
        int32_t const packId = jiggle.first.second - WW_TILE_GROUP;
        // An unlocking pack's keeper is turning the key, or gone: his scale is the unlock's.
        if (_unlocking(packId))
            continue;
        auto keeper = mLockKeepers.find(packId);
        if (keeper != mLockKeepers.end() && keeper->second->getSkeleton() != nullptr)
            keeper->second->getSkeleton()->setLocalScale(
                Tavrin::Vector2((1.0f + c) * mLockKeeperScale.x, (1.0f - c) * mLockKeeperScale.y));
    }
}

// Pressing again during a jiggle restarts it, as the existing entry is overwritten. The key holds
// a bare widget pointer, so the map has to be cleared before the tiles go.
void Screen_WorldSelect::_startJiggle(int32_t packId)
{
    Tavrin::Widget* tile = widgetManager().getWidget(WW_TILE_GROUP + packId);
    if (tile == nullptr)
        return;
    mJiggleTimers[std::make_pair(tile, WW_TILE_GROUP + packId)] = GC::JIGGLE_DURATION;
}

// Receives the events of every keeper. Idle animations end here too, so both the event type and
// the name are checked before the reveal starts.
void Screen_WorldSelect::_animationEventCallback(void* data)
{
    auto* record = static_cast<Tavrin::AnimationEventCallbackParameters*>(data);
    if (record == nullptr || record->animation == nullptr || record->type != Tavrin::AET_FINISHED)
        return;
    std::string const& name = record->animation->getName();
    if (name != UNLOCK_EVENT_NAMES[0] && name != UNLOCK_EVENT_NAMES[1])
        return;
    _startReveal();
}

void Screen_WorldSelect::_startReveal()
{
    // Several keepers finishing together give one sound.
    if (mRevealTimer != REVEAL_DURATION) {
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(WS_UNLOCK, 1.0f, 1.0f);
        _endBusy();
    }
    // Starts the fade for the whole unlock list, not just for the pack whose keeper finished.
    mRevealTimer = REVEAL_DURATION;
    for (auto const& entry : mUnlockList) {
        auto keeper = mLockKeepers.find(entry.second);
        // Scaled to nothing instead of deleted, so the map and the callback registration stay
        // intact while his own event may still be in progress.
        if (keeper != mLockKeepers.end() && keeper->second->getSkeleton() != nullptr)
            keeper->second->getSkeleton()->setLocalScale(Tavrin::Vector2(0.0f, 0.0f));
    }
}

void Screen_WorldSelect::draw(int layer)
{
    if (layer == 0)
        return;
    // Named explicitly to reach the base class's two-argument draw, which also sets up the
    // projection and blending that the keepers' batch uses.
    Screen_TubeScreen::draw(layer, false);
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    // Drawn after the whole tube, so the keepers stand over all widget bands.
    for (auto& keeper : mLockKeepers) {
        // Updated at each draw so a keeper scrolls along with his tile; without an anchor he keeps
        // his last position.
        if (Tavrin::Widget* anchor = widgetManager().getWidget(WW_KEEPER_ANCHOR + keeper.first))
            keeper.second->setPosition(anchor->getWorldPosition());
        keeper.second->draw(&batch, true);
    }
    batch.flush();
}

// ---------------------------------------------------------------- input

int Screen_WorldSelect::packIdForWidget(int widgetId)
{
    // Each kind of button has its own block of ids, with pack IDs 1 to 999 added to the base:
    // WW_PRESS_AREA + 7 gives 7. An id from neither block is taken as a main button, so the result
    // may match no pack and callers look it up before trusting it.
    if (widgetId > WW_PRESS_AREA && widgetId < WW_PRESS_AREA + 1000)
        return widgetId - WW_PRESS_AREA;
    if (widgetId > WW_LOCKED_BUTTON && widgetId < WW_LOCKED_BUTTON + 1000)
        return widgetId - WW_LOCKED_BUTTON;
    return widgetId - WW_MAIN_BUTTON;
}

// Returns null for an unknown pack. The pointer refers into the map and is good only until the
// tiles are cleared.
Screen_WorldSelect::ButtonInfo const* Screen_WorldSelect::buttonInfo(int packId) const
{
    auto found = mButtonInfos.find(packId);
    return found != mButtonInfos.end() ? &found->second : nullptr;
}

// The keeper remains owned by this screen; null means the pack is open or his files didn't load.
Tavrin::SkeletonActor* Screen_WorldSelect::lockKeeper(int packId) const
{
    auto found = mLockKeepers.find(packId);
    return found != mLockKeepers.end() ? found->second : nullptr;
}

// True from the moment the tile is built until its reveal ends. Both conditions are needed, as the
// unlock list keeps its entries after the reveal and an ordinary locked pack also has unlocked
// false.
bool Screen_WorldSelect::_unlocking(int32_t packId) const
{
    auto info = mButtonInfos.find(packId);
    if (info == mButtonInfos.end() || info->second.unlocked)
        return false;
    for (auto const& entry : mUnlockList)
        if (entry.second == packId)
            return true;
    return false;
}

// Sorts a press by widget id: ids from WW_MAIN_BUTTON upwards belong to tiles, those handled in
// the switch to the header. The refusals come first, so a pack can't be opened while its state is
// still changing.
void Screen_WorldSelect::handleEvent(int id, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    // The way on has been chosen already; another press would change the current pack or lead
    // somewhere else while the door moves.
    if (isOpeningDoor())
        return;
    // The header's buttons lead away at once, as the back key does: the
    // unlock is saved already, and only its animation is left behind.
    if (mBusy && id >= WW_MAIN_BUTTON) {
        _refuseWhileBusy(id);
        return;
    }
    // Until its reveal is over an unlocking tile is neither locked nor open.
    if (id >= WW_MAIN_BUTTON && _unlocking(packIdForWidget(id))) {
        _startJiggle(packIdForWidget(id));
        return;
    }
    switch (id) {
    case WW_BACK:
        backKeyPressed();
        return;
    case WW_COLLECTIBLES:
        // Jiggle entries point at this screen's tiles, so they are dropped before another screen
        // takes over. The other exits do the same.
        mJiggleTimers.clear();
        ScreenSettings::goCollectibles(WW_COLLECTIBLES);
        return;
    case WW_ACHIEVEMENTS:
        mJiggleTimers.clear();
        ScreenSettings::goAchievements(WW_ACHIEVEMENTS);
        return;
    case WW_HEADER_UNUSED:
        return;
    case WW_DEBUG_MENU:
        mJiggleTimers.clear();
        ScreenSettings::goDebugMenu();
        return;
    default:
        break;
    }
    int const packId = packIdForWidget(id);
    auto found = mButtonInfos.find(packId);
    if (found == mButtonInfos.end())
        return;
    // A copy, because _openPack may lead on to the next screen within the call, and the names must
    // stay valid even if the tiles are cleared.
    ButtonInfo const info = found->second;
    // Entries that aren't level packs have nothing to open, whatever their unlocked flag says.
    if (!info.isLevelPack)
        _startJiggle(packId);
    else if (info.unlocked)
        _openPack(info);
    else
        _promptLockedPack(packId, info);
}

void Screen_WorldSelect::_refuseWhileBusy(int id)
{
    int const packId = packIdForWidget(id);
    if (mButtonInfos.find(packId) == mButtonInfos.end())
        return;
    // The press is not taken, and the tile's jiggle says so.
    _startJiggle(packId);
}

// Makes the pack current and opens the door; _nextScreen follows when the door is done.
void Screen_WorldSelect::_openPack(ButtonInfo const& info)
{
    // The name becomes part of the query text, so it is quoted; an apostrophe in it would
    // otherwise end the string early.
    Tavrin::DatabaseIterator album(packColumn(PC_FB_ALBUM_NAME), "LevelPackInfo",
                                   packColumn(PC_PACK_NAME) + "=" + Tavrin::DatabaseManager::quote(info.packName));
    // With no row or a null album, nothing is broadcast and the earlier album name stays set.
    if (album.next() && !album.isNullAtIndex(0)) {
        GameSettings::currentLevelPackFacebookName = album.getStringAtIndex(0);
        Tavrin::Message opened(Tavrin::MessageCategory(16), WM_PACK_OPENED);
        opened.mProperties.setValueForKey("LevelPackID", Tavrin::Property(GameSettings::currentLevelPackFacebookName));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(opened);
    }
    GameSettings::currentLevelPackName = info.packName;
    GameSettings::currentLevelPackIndex = info.tileIndex;
    // Last: a door that cannot open leads on at once, and the level select
    // reads the pack set above.
    _openDoor();
}

// Puts the number into the text by hand instead of using the text as a printf format, so an
// unexpected conversion in a translation can't ask for an argument that isn't there. With 7
// missing, "%d more, 100%%" becomes "7 more, 100%".
std::string Screen_WorldSelect::lockedPackBody(std::string const& text, int missingStars)
{
    std::string body;
    bool placed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign at the very end has no conversion after it and is copied like any other
        // character.
        if (text[i] != '%' || i + 1 >= text.size()) {
            body += text[i];
            continue;
        }
        char const conversion = text[i + 1];
        if (conversion == '%') {
            body += '%';
            // Skips the conversion letter, which has been dealt with; the loop itself steps past
            // the percent sign.
            ++i;
        } else if (!placed && (conversion == 'd' || conversion == 'i')) {
            body += std::to_string(missingStars);
            placed = true;
            ++i;
        } else {
            // Keeps just the sign; the next round copies the character after it. A second %d
            // therefore appears unchanged in the result.
            body += '%';
        }
    }
    // Cut after the number is in place, so the limit applies to the finished text, and never in
    // the middle of a character.
    return cutText(body, LOCKED_BODY_LIMIT - 1);
}

// Explains the lock in a dialogue. It records the pack as selected and takes over its tile index,
// but leaves currentLevelPackName alone, since no pack is opened.
void Screen_WorldSelect::_promptLockedPack(int32_t packId, ButtonInfo const& info)
{
    GameSettings::selectedLevelPackName = info.packName;
    GameSettings::currentLevelPackIndex = info.tileIndex;
    // Counted afresh from the settings, not taken from the text on the tile.
    int const missing = std::max(0, info.starsRequired - GameSettings::getStarCount(GameSettings::currentStoryline));
    Tavrin::PropertyList prompt;
    prompt.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString("PACK_LOCKED_HEADER")));
    prompt.setValueForKey("Body",
                          Tavrin::Property(lockedPackBody(Tavrin::TextManager::getString("PACK_LOCKED_BODY"), missing)));
    ScreenSettings::goDialogue(prompt);
    _startJiggle(packId);
}

void Screen_WorldSelect::backKeyPressed()
{
    // A second press, or one during a screen change, is dropped, so the main menu is requested
    // once.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    mJiggleTimers.clear();
    Tavrin::SoundManager::getInstancePtr()->stopMusic();
    ScreenSettings::goMainMenu(false);
}

// Reached when the door's opening animation stops, or straight from _openDoor when it can't play.
// _openPack has set the current pack by then.
void Screen_WorldSelect::_nextScreen()
{
    mJiggleTimers.clear();
    ScreenSettings::goLevelSelect(true);
}

// Reports each message as not handled.
bool Screen_WorldSelect::messageRx(Tavrin::Message const&)
{
    return false;
}

} // namespace Varno
