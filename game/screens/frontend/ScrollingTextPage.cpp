// The text pages: entry notices, the column's wheel steps within its range,
// the arrows and their pulse, and the way back to the credits.
#include "game/screens/frontend/ScrollingTextPage.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameConstants.h"
#include "game/app/PageTextSizes.h"
#include "game/app/ScreenSettings.h"
#include "game/screens/PageLayers.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <algorithm>

namespace Varno {

using Tavrin::Logger;

// Runs a text page whose column of labels moves by a fixed number of pixels per wheel step. enter
// sends the entry messages and starts loading the layout; when that reports success,
// _finishedLoadingWidgets records where the first label stands and works out how far the column
// may travel. The wheel methods clamp a new position for that label, and _layOutColumn stacks the
// rest under it. They also set the two end flags, which update turns into arrow visibility.
// Without a built layout there is no top position, and the wheel moves nothing.
float const ScrollingTextPage::WHEEL_STEP = 72.0f;

namespace {

// The top is a whole number of steps (31 * 8 = 248), so the equality test in update meets it
// exactly; if one value changes, the step must still divide the top.
int const PULSE_STEP = 8;
int const PULSE_TOP = 248;
unsigned int const MENU_MUSIC = 1;

void broadcast(int id, Tavrin::PropertyList const& properties = Tavrin::PropertyList())
{
    Tavrin::Message message(Tavrin::MessageCategory(16), id);
    message.mProperties = properties;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

} // namespace

// The layout path is kept as a pointer, so its text must outlive the page. mExiting comes from a
// base class and is therefore set in the body, not in the initialiser list.
ScrollingTextPage::ScrollingTextPage(char const* layoutFile, int lastTextId, float scrollRange, bool pageShownNotice)
    : ZephScreen(SCREEN_NAME), Tavrin::MessageReceiver(Tavrin::MessageCategory(16)), mLayoutFile(layoutFile),
      mLastTextId(lastTextId), mScrollRange(scrollRange), mPageShownNotice(pageShownNotice)
{
    mExiting = false;
}

ScrollingTextPage::~ScrollingTextPage() = default;

void ScrollingTextPage::enter()
{
    OVTV_LOG_DBGPrint("[ScrollingTextPage] enter %s\n", mLayoutFile);
    Tavrin::PropertyList analytics;
    analytics.setValueForKey("Event", Tavrin::Property(std::string("ScreenEvent")));
    analytics.setValueForKey("ScreenEnter", Tavrin::Property(std::string("Screen_Credits")));
    broadcast(PM_ANALYTICS, analytics);
    if (mPageShownNotice)
        broadcast(PM_PAGE_SHOWN);
    _buildUI();
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // Menu music that is already playing is left running, so arriving from another screen does not
    // restart the track.
    if (!(sounds->getCurrentMusicGroup() == int32_t(MENU_MUSIC) && sounds->isMusicPlaying()))
        sounds->playMusicFromGroup(MENU_MUSIC, false);
}

void ScrollingTextPage::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        mLayoutFile, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<ScrollingTextPage>(this, &ScrollingTextPage::_finishedLoadingWidgets)));
}

void ScrollingTextPage::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "ScrollingTextPage: layout %s not built; the page is empty",
                       mLayoutFile);
        return;
    }
    broadcast(PM_LAYOUT_BUILT);
    if (Tavrin::Widget_Label* background = _label(PW_BACKGROUND))
        background->setTileAnimation(GC::LINES_TILE_SPEED);
    // The column is one text: each label has shrunk its piece to fit, and
    // all of them take the smallest size, so the page reads at one size.
    PageTextSizes::apply(mLayoutFile, &widgetManager());
    if (Tavrin::Widget_Label* first = _label(PW_FIRST_TEXT)) {
        mTopPosition = first->getLocalPosition().y;
        mHasTopPosition = true;
        mReach = mScrollRange;
        // A column that fits its area needs no more than its overflow, and none at all when it fits.
        if (Tavrin::Widget* area = widgetManager().getWidget(PW_TEXT_AREA)) {
            // Positions are label centres, so half a height up is the column's top edge, and
            // adding the labels' heights gives its foot once stacked without gaps. With a top edge
            // at 150, heights totalling 900 and an area bottom at 600, the overflow is 450: a
            // range of 400 gives a reach of 400, a range of 1000 gives 450.
            float foot = mTopPosition - 0.5f * first->getDrawnSize().y;
            for (int id = PW_FIRST_TEXT; id <= mLastTextId; ++id)
                if (Tavrin::Widget_Label* label = _label(id))
                    foot += label->getDrawnSize().y;
            float const areaBottom = area->getLocalPosition().y + 0.5f * area->getDrawnSize().y;
            mReach = std::min(mScrollRange, std::max(0.0f, foot - areaBottom));
        }
        // mAtTop starts out true, so this hides both arrows on a column that cannot move.
        if (mReach <= 0.0f)
            mAtBottom = true;
    }
}

Tavrin::Widget_Label* ScrollingTextPage::_label(int id)
{
    // Null comes back both for an id the layout lacks and for a widget that is not a label.
    return dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(id));
}

void ScrollingTextPage::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
    Tavrin::Widget* up = widgetManager().getWidget(PW_UP_ARROW);
    Tavrin::Widget* down = widgetManager().getWidget(PW_DOWN_ARROW);
    if (up != nullptr)
        up->setVisible(!mAtTop);
    if (down != nullptr)
        down->setVisible(!mAtBottom);

    // Counted in updates, not time, so the cycle is the same at any frame rate.
    if (mPulseValue == 0) {
        // The initial 0 takes this branch too, which gives mPulseStep its first direction. A full
        // cycle, 0 to 248 and back, is 62 updates.
        mPulseStep = PULSE_STEP;
        mPulseValue = PULSE_STEP;
    } else if (mPulseValue == PULSE_TOP) {
        mPulseStep = -PULSE_STEP;
        mPulseValue = PULSE_TOP - PULSE_STEP;
    } else {
        mPulseValue += mPulseStep;
    }
    Tavrin::Color const tint(static_cast<uint8_t>(mPulseValue), 255, 255, 255);
    for (int id : {int(PW_UP_ARROW), int(PW_DOWN_ARROW)})
        if (Tavrin::Widget_Label* arrow = _label(id))
            arrow->setBGColor(tint);
}

void ScrollingTextPage::scrollWheelDown()
{
    // Leaves before the flags are touched: a column that fits must keep both end flags set, or an
    // arrow would appear.
    if (mHasTopPosition && mReach <= 0.0f)
        return;
    mAtTop = false;
    Tavrin::Widget_Label* first = _label(PW_FIRST_TEXT);
    if (first == nullptr || !mHasTopPosition)
        return;
    float y = first->getLocalPosition().y - WHEEL_STEP;
    float const bottom = mTopPosition - mReach;
    // The flag is set when a step would pass the limit. From a top of 300 with a reach of 100, the
    // first step gives 228 and the second 156, which is held at 200.
    if (y < bottom) {
        y = bottom;
        mAtBottom = true;
    }
    _layOutColumn(y);
}

void ScrollingTextPage::scrollWheelUp()
{
    if (mHasTopPosition && mReach <= 0.0f)
        return;
    mAtBottom = false;
    Tavrin::Widget_Label* first = _label(PW_FIRST_TEXT);
    if (first == nullptr || !mHasTopPosition)
        return;
    float y = first->getLocalPosition().y + WHEEL_STEP;
    // The way back stops at the recorded start: from 200 with a top of 300, the steps give 272 and
    // then 344, which becomes 300 and sets mAtTop.
    if (y > mTopPosition) {
        y = mTopPosition;
        mAtTop = true;
    }
    _layOutColumn(y);
}

void ScrollingTextPage::_layOutColumn(float y)
{
    // Used unchecked, so the first label must exist; both wheel methods test for it before
    // calling.
    Tavrin::Widget_Label* previous = _label(PW_FIRST_TEXT);
    previous->setLocalPosition(Tavrin::Vector2(previous->getLocalPosition().x, y));
    previous->_setTextTopLeft();
    float const x = previous->getLocalPosition().x;
    for (int id = PW_FIRST_TEXT + 1; id <= mLastTextId; ++id) {
        Tavrin::Widget_Label* label = _label(id);
        // A missing id leaves previous on the last label found, so the next one closes up to it.
        if (label == nullptr)
            continue;
        // Edge to edge, whatever gaps the layout left.
        float const below = previous->getLocalPosition().y + 0.5f * previous->getDrawnSize().y + 0.5f * label->getDrawnSize().y;
        // A first label centred at 200 and 100 high puts a following one of height 60 at 200 + 50
        // + 30 = 280.
        label->setLocalPosition(Tavrin::Vector2(x, below));
        label->_setTextTopLeft();
        previous = label;
    }
}

void ScrollingTextPage::backKeyPressed()
{
    // A press during a transition is dropped without setting mExiting, so a later one can still
    // leave the page.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    ScreenSettings::goCredits(false);
}

void ScrollingTextPage::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    if (widgetId == PW_BACK)
        backKeyPressed();
}

bool ScrollingTextPage::messageRx(Tavrin::Message const& message)
{
    if (message.mId == PM_PAGE_NOTICE)
        return true;
    if (message.mId == PM_YES) {
        Tavrin::Property const* id = message.mProperties.getValueForKey("ID");
        return id != nullptr && id->asInt() == PAGE_DIALOGUE_ID;
    }
    return false;
}

void ScrollingTextPage::draw(int layer)
{
    if (layer == 0)
        return;
    drawPageLayers(spriteBatch(), widgetManager());
}

} // namespace Varno
