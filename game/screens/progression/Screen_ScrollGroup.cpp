// The scroll-group screen's life cycle, parameters, frame, drawing and back key.
#include "game/screens/progression/Screen_ScrollGroup.h"

#include "engine/core/CurveManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ScrollableGroup.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"

#include <algorithm>
#include <cstdio>

using Tavrin::Logger;
using Tavrin::ScreenManager;

namespace Varno {

// Takes the scroll-group screen from its parameters to its closing, with mIsHost choosing between
// two roles. The parameters must arrive before the host's layout, whose callback needs the pressed
// widget and the colour. enter() requests the curve and, for the host, that layout; a list gathers
// the host's bars instead, to draw them above its own widgets. Each update moves the widgets and
// jiggles, then runs the transition while mTransitionTime is above 0 and the arrows otherwise.
// backKeyPressed sets that timer again to close, and a list hands the key on to its host.
char const* const Screen_ScrollGroup::HOST_LAYOUT_FILE = "/Varno/Data/SN_ScrollGroup_Transition.xml";
char const* const Screen_ScrollGroup::JIGGLE_CURVE_FILE = "/Varno/Curves/one_to_one_bounce_fade.xml";
// The host opens over four times a list's duration, 0.5 s against 0.125 s. Closing has one
// duration for both, since a list and its host start it in the same call.
float const Screen_ScrollGroup::HOST_TRANSITION_TIME = 0.5f;
float const Screen_ScrollGroup::LIST_TRANSITION_TIME = 0.125f;
float const Screen_ScrollGroup::CLOSING_TIME = 0.5f;

Screen_ScrollGroup::Screen_ScrollGroup(int type)
    : ZephScreen(static_cast<unsigned int>(type)),
      mIsHost(type == ST_SCROLL_GROUP),
      mBackdropColor(Tavrin::Color::White),
      mTransitionColor(0, 0, 0, 255),
      mPulseColor(Tavrin::Color::White)
{
    // The host keeps running under its list screen.
    mUpdateScreensBelow = true;
}

Screen_ScrollGroup::~Screen_ScrollGroup()
{
    // The tables hold plain pointers and delete no widgets; the overlay ones come from the host's
    // widget manager.
    mButtonInfos.clear();
    mTransitionTable.clear();
    mSavedColors.clear();
    mOverlayWidgets.clear();
    mJiggleCurve = Tavrin::SharedPtr<Tavrin::Curve>();
}

void Screen_ScrollGroup::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    // Each key is optional, and a missing one leaves its field as it was. mHasNextScreen tells a
    // screen that was given from the default 0 in mNextScreen.
    if (Tavrin::Property const* next = parameters.getValueForKey("NextScreen")) {
        mNextScreen = static_cast<unsigned int>(next->asInt());
        mHasNextScreen = true;
    }
    if (Tavrin::Property const* colour = parameters.getValueForKey("BackgroundColor"))
        mBackdropColor = colour->asColor();
    Tavrin::Property const* caller = parameters.getValueForKey("CurrentScreen");
    Tavrin::Property const* pressed = parameters.getValueForKey("WidgetPressed");
    if (caller != nullptr && pressed != nullptr) {
        // Cleared before the lookup, so that an unknown screen, or one without a widget manager,
        // leaves null and not the button of an earlier call.
        mPressedWidget = nullptr;
        Tavrin::GameScreen* screen = ScreenManager::getScreenWithName(static_cast<unsigned int>(caller->asInt()));
        if (screen != nullptr && screen->getWidgetManager() != nullptr)
            mPressedWidget = screen->getWidgetManager()->getWidget(pressed->asInt());
    }
    if (Tavrin::Property const* tab = parameters.getValueForKey("BonusLevelType"))
        mCurrentTab = tab->asInt();
}

void Screen_ScrollGroup::enter()
{
    // The curve is written straight into mJiggleCurve, which is why the callback has nothing to
    // do. Until it arrives, jiggles run without squash.
    Tavrin::CurveManager::getInstancePtr()->getCurve(
        &mJiggleCurve, JIGGLE_CURVE_FILE,
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_ScrollGroup>(this, &Screen_ScrollGroup::_curveLoadCallback)));
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    // Points on the vertical centre line: on a 1920 by 1080 screen they are (960, 540), (960,
    // 1053) and (960, 8.1). They must be set before _buildUI, because _setupHost overwrites the
    // first two and may raise the third.
    mV1 = mV2 = Tavrin::Vector2(screen.x / 2.0f, screen.y / 2.0f);
    mV3 = Tavrin::Vector2(screen.x / 2.0f, 0.975f * screen.y);
    mV4 = Tavrin::Vector2(screen.x / 2.0f, 0.0075f * screen.y);
    mTransitionColor = Tavrin::Color(0, 0, 0, 0);
    mPulseClock = 0.0f;
    if (mIsHost) {
        _buildUI();
        return;
    }
    mOverlayWidgets.clear();
    Tavrin::GameScreen* host = ScreenManager::getScreenWithName(ST_SCROLL_GROUP);
    Tavrin::WidgetManager* hostWidgets = host != nullptr ? host->getWidgetManager() : nullptr;
    if (hostWidgets == nullptr)
        return;
    // The backdrop is left out because, drawn after the list's own widgets, it would cover them.
    // The pointers stay the host's, so its widgets must outlive the drawing of this list.
    for (int id = 0; id <= HW_OVERLAY_LAST; ++id) {
        if (id == HW_BACKDROP)
            continue;
        if (Tavrin::Widget* overlay = hostWidgets->getWidget(id))
            mOverlayWidgets.push_back(overlay);
    }
}

void Screen_ScrollGroup::exit()
{
    // Undoes the hiding done by _setupHost, so the calling screen must still hold its button at
    // this point.
    if (mPressedWidget != nullptr)
        mPressedWidget->setVisible(true);
}

void Screen_ScrollGroup::_buildUI()
{
    if (!mIsHost)
        return;
    Tavrin::WidgetHelper::loadWidgetsXML(
        HOST_LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_ScrollGroup>(this, &Screen_ScrollGroup::_finishedLoadingWidgets)));
}

void Screen_ScrollGroup::_finishedLoadingWidgets(void* data)
{
    // The record points to a bool that tells success, and null counts as failure. Returning here
    // leaves the transition timer as it was, so no opening starts.
    if (data == nullptr || !*static_cast<bool*>(data)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_ScrollGroup: layout %s did not load; the next screen is not opened", HOST_LAYOUT_FILE);
        return;
    }
    Tavrin::Vector2 pitch;
    // The host has neither tabs nor rows, so the count is -1 and the pitch is thrown away. The
    // table is filled before the next call starts the timer.
    _setupWidgets(-1, pitch);
    _readyTransition();
    // _readyTransition clears colours only from id 100 upwards, so the backdrop, id 30, is not
    // among the widgets it fades.
    if (auto* backdrop = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(HW_BACKDROP)))
        backdrop->setBGColor(mBackdropColor);
}

void Screen_ScrollGroup::_curveLoadCallback(void*) {}

Screen_ScrollGroup::ButtonInfo const* Screen_ScrollGroup::buttonInfo(int widgetId) const
{
    auto found = mButtonInfos.find(widgetId);
    // The pointer leads into the map and holds only until that entry is erased.
    return found != mButtonInfos.end() ? &found->second : nullptr;
}

float Screen_ScrollGroup::jiggleTimeLeft(int widgetId) const
{
    auto found = mJiggleTable.find(widgetId);
    // -1 means the widget has no entry, while 0 means its jiggle has ended.
    return found != mJiggleTable.end() ? found->second : -1.0f;
}

// ---------------------------------------------------------------- input

void Screen_ScrollGroup::touchMoved(int, Tavrin::Vector2, Tavrin::Vector2) {}

void Screen_ScrollGroup::_showButtonCopy(bool shown)
{
    if (Tavrin::Widget* copy = widgetManager().getWidget(HW_BUTTON_COPY))
        copy->setVisible(shown);
}

void Screen_ScrollGroup::scrollWheelUp() {}

void Screen_ScrollGroup::scrollWheelDown() {}

void Screen_ScrollGroup::backKeyPressed()
{
    // A repeated press must not restart the closing, so mExiting is set once and checked first.
    if (mExiting || ScreenManager::isTransitioning())
        return;
    mExiting = true;
    if (GameSettings::game2collectible) {
        Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
        if (!sounds->isMusicPaused())
            sounds->setMusicPaused(true);
        // Cleared before the key goes to the host, whose own backKeyPressed then skips the music.
        GameSettings::game2collectible = false;
    }
    mTransitionTime = CLOSING_TIME;
    mClosing = true;
    if (mIsHost)
        _showButtonCopy(true);
    // Only a list forwards the key; a host would otherwise look up and call itself.
    if (!mIsHost) {
        if (Tavrin::GameScreen* host = ScreenManager::getScreenWithName(ST_SCROLL_GROUP))
            host->backKeyPressed();
    }
}

// ---------------------------------------------------------------- frame

void Screen_ScrollGroup::update(float elapsedSeconds, bool)
{
    mPulseClock += elapsedSeconds;
    widgetManager().update(elapsedSeconds);
    _stepJiggles(elapsedSeconds);
    if (mTransitionTime > 0.0f)
        _stepTransition(elapsedSeconds);
    else
        _stepArrows();
}

void Screen_ScrollGroup::_stepJiggles(float elapsedSeconds)
{
    for (auto& entry : mJiggleTable) {
        if (entry.second <= 0.0f)
            continue;
        // Stops at exactly 0, so the last step still sets the scale from the curve's end value
        // before the entry is skipped.
        entry.second = std::max(entry.second - elapsedSeconds, 0.0f);
        float const k = std::min(1.0f, std::max(0.0f, entry.second / GC::JIGGLE_DURATION));
        // A curve that did not load counts as 1: no squash.
        float const c = mJiggleCurve.isNull() ? 1.0f : mJiggleCurve->evaluate(1.0f - k);
        // A curve value of 1.2 gives 0.2 times the factor, added to the width and taken from the
        // height.
        float const j = (c - 1.0f) * GC::JIGGLE_CURVE_FACTOR;
        if (Tavrin::Widget* target = widgetManager().getWidget(entry.first))
            target->applyScaleOffset(Tavrin::Vector2(1.0f + j, 1.0f - j) - target->getLocalScale());
    }
}

void Screen_ScrollGroup::draw(int layer)
{
    if (layer == 0)
        return;
    drawWidgetsOverScreen();
    if (mOverlayWidgets.empty())
        return;
    Tavrin::SpriteBatch& batch = spriteBatch();
    // The bars get a batch of their own after the screen's widgets, which puts them on top.
    // Visibility is checked here for each one.
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    for (Tavrin::Widget* overlay : mOverlayWidgets)
        if (overlay->isVisible())
            overlay->draw(&batch);
    batch.flush();
}

void Screen_ScrollGroup::_scrollCurrentTab(Tavrin::Vector2 const& amount)
{
    // The scroller's id is the block's first id plus the tab index, so tab 2 is 7003. Without such
    // a scroller the cast gives null and nothing moves.
    if (auto* scroller =
            dynamic_cast<Tavrin::Widget_ScrollableGroup*>(widgetManager().getWidget(LW_SCROLL_FIRST + mCurrentTab)))
        scroller->dollyToFromCurrentPosition(amount, 0.125f);
}

bool Screen_ScrollGroup::_isLoneTab(Tavrin::Widget* widget) const
{
    int id = -1;
    // The id is read from the front of the widget's name. A null widget or a name without a number
    // gives -1, which lies outside the tab range and so returns false.
    if (widget != nullptr && std::sscanf(widget->getName(), "%i", &id) != 1)
        id = -1;
    return mTabCount == 1 && id >= LW_TAB_FIRST && id <= LW_TAB_LAST;
}

} // namespace Varno
