// The menu backdrop: its table of widgets that follow the slides, the slides'
// eased speed and the drawing in the first layer pass.
#include "game/screens/frontend/Screen_MenuBackground.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/ScreenCoord.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Label.h"

#include <algorithm>
#include <cmath>

namespace Varno {

namespace {

// Scrolls the texture of labels in time with slides that animate starts. A finished layout load
// fills mAnimationInfo, a table keyed by widget pointer that holds whether, how fast and for how
// much longer a widget moves. On each update the time left is counted down, turned into an eased
// speed and used to shift the labels. Direction, duration and easing are shared by the whole
// table, so one slide runs at a time. A slide asked for while the table is empty waits in those
// members until the layout has loaded.
float const HALF_PI = 1.57079632679f;
float const SHORTEST_DIRECTION = 1e-8f;
unsigned int const BACKGROUND_TYPE = 519;

float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

} // namespace

char const* const Screen_MenuBackground::LAYOUT_FILE = "/Varno/Data/SN_MenuBackground.xml";

Screen_MenuBackground::Screen_MenuBackground()
    : ZephScreen(BACKGROUND_TYPE), Tavrin::MessageReceiver(Tavrin::MessageCategory(16)), mSlideDirection(0.0f, 0.0f)
{
}

Screen_MenuBackground::~Screen_MenuBackground() = default;

void Screen_MenuBackground::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    Tavrin::Property const* direction = parameters.getValueForKey("AnimateDirection");
    Tavrin::Property const* duration = parameters.getValueForKey("AnimateDuration");
    // Both keys are needed. A slide that is already pending wins over the one in the parameters.
    if (direction != nullptr && duration != nullptr && !mSlidePending)
        animate(direction->asVector2(), duration->asFloat(), true);
}

void Screen_MenuBackground::enter()
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    if (!sounds->isMusicPlaying())
        sounds->playMusicFromGroup(MG_MENU, false);
    _buildUI();
}

// Clearing comes before the base call, since afterwards it could wipe entries that a rebuild has
// just added. While the table is empty, animate only marks its slide as pending.
void Screen_MenuBackground::recreateGraphicsContext()
{
    // The entries name widgets that the rebuild destroys.
    mAnimationInfo.clear();
    ZephScreen::recreateGraphicsContext();
}

void Screen_MenuBackground::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_MenuBackground>(
            this, &Screen_MenuBackground::_finishedLoadingWidgets)));
}

void Screen_MenuBackground::_finishedLoadingWidgets(void* built)
{
    // On failure the table stays empty and a pending slide stays pending.
    if (built == nullptr || !*static_cast<bool*>(built))
        return;
    Tavrin::WidgetManager& widgets = widgetManager();
    // Widgets before the first anchor are held still.
    AnimationInfo current;
    current.skipScroll = true;
    // Ids are walked in ascending order because each anchor's values carry over to the widgets
    // after it. With anchors 10 and 20 present, ids 0 to 9 are held, 10 to 19 scroll at scale 2,
    // and 20 onwards are held. An anchor missing from the layout changes nothing.
    for (int id = 0; id <= widgets.getHighestWidgetId(); ++id) {
        Tavrin::Widget* widget = widgets.getWidget(id);
        if (widget == nullptr)
            continue;
        if (id == AW_SCROLLING) {
            current.skipScroll = false;
            current.speedScale = 2.0f;
        } else if (id == AW_HELD) {
            current.skipScroll = true;
            current.speedScale = 0.5f;
        }
        AnimationInfo& entry = mAnimationInfo[widget];
        entry.skipScroll = current.skipScroll;
        entry.speedScale = current.speedScale;
        entry.timeLeft = 0.0f;
        // update casts scrolling entries to Widget_Label without a check, so other types must be
        // held here. Only this entry is changed; later widgets still follow the anchor.
        if (!entry.skipScroll && widget->getWidgetType() != Tavrin::WT_LABEL) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "Screen_MenuBackground: widget %d is no label; it does not scroll", id);
            entry.skipScroll = true;
        }
    }
    if (mSlidePending) {
        // Reset before the call, because animate sets the flag again if the table is still empty.
        mSlidePending = false;
        animate(mSlideDirection, mSlideDuration, mEaseOutOnly);
    }
}

void Screen_MenuBackground::animate(Tavrin::Vector2 const& direction, float duration, bool easeOutOnly)
{
    if (mAnimationInfo.empty())
        mSlidePending = true;
    else
        for (auto& entry : mAnimationInfo)
            entry.second.timeLeft = duration;
    // Worked out in a local first, because direction may refer to mSlideDirection itself when a
    // pending slide is started. A direction of (3, 4) becomes (0.6, 0.8); one too short to divide
    // by is kept as it is.
    Tavrin::Vector2 normalised = direction;
    float const length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length > SHORTEST_DIRECTION)
        normalised = Tavrin::Vector2(direction.x / length, direction.y / length);
    mSlideDirection = normalised;
    mSlideDuration = duration;
    mEaseOutOnly = easeOutOnly;
}

float Screen_MenuBackground::_speedAt(float timeLeft) const
{
    float const duration = mSlideDuration;
    float const half = duration * 0.5f;
    if (duration <= 0.0f)
        return 0.0f;
    if (mEaseOutOnly)
        return std::sin(clamp01(timeLeft / duration) * HALF_PI);
    // First half, speeding up: with a duration of 2 and 1.5 seconds left, the fraction is 0.5 and
    // the speed cos(45°), about 0.71. At the halfway point both branches give 1, so the speed
    // doesn't jump.
    if (timeLeft > half)
        return std::cos(clamp01((timeLeft - half) / (duration - half)) * HALF_PI);
    return half > 0.0f ? std::sin(clamp01(timeLeft / half) * HALF_PI) : 0.0f;
}

void Screen_MenuBackground::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
    for (auto& entry : mAnimationInfo) {
        AnimationInfo& info = entry.second;
        if (info.timeLeft <= 0.0f)
            continue;
        // Held entries count down too. The step that reaches 0 gets speed 0, so a slide ends at
        // rest.
        info.timeLeft -= elapsedSeconds;
        if (info.timeLeft <= 0.0f)
            info.timeLeft = 0.0f;
        float const speed = _speedAt(info.timeLeft);
        if (info.skipScroll)
            continue;
        // The table holds labels only where it scrolls (checked when it was built).
        auto* label = static_cast<Tavrin::Widget_Label*>(const_cast<Tavrin::Widget*>(entry.first));
        Tavrin::Vector2 const velocity = mSlideDirection * speed;
        Tavrin::Vector2 const origin = label->getUVRect().origin;
        // The shift adds to the current origin. At speed 0.5, scale 2 and a step of 0.02 seconds,
        // direction (1, 0) moves it by 0.02.
        label->setTileOffset(origin + velocity * (elapsedSeconds * info.speedScale));
    }
}

void Screen_MenuBackground::draw(int layer)
{
    if (layer == 1)
        return;
    drawWidgetsOverScreen();
}

Screen_MenuBackground::AnimationInfo const* Screen_MenuBackground::animationInfoFor(Tavrin::Widget const* widget) const
{
    // The returned pointer stays valid while the table grows, but not after
    // recreateGraphicsContext clears it.
    auto const found = mAnimationInfo.find(widget);
    return found == mAnimationInfo.end() ? nullptr : &found->second;
}

} // namespace Varno
