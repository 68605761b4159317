// The full-screen alert: the curve first, then the layout, then the animation.
#include "game/screens/frontend/Screen_FullScreenAlert.h"

#include "engine/core/CurveManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/ScreenSettings.h"

#include <algorithm>

namespace Varno {

namespace {

// Shows a text that spins, grows and fades in, and plays the same run backwards before the screen
// is popped. Loading is a chain: entering asks for the curve, its callback builds the layout, and
// the layout's callback stores the label's resting state and starts the timer. From then on update
// turns the time left into a progress, eases it and hands it to the fade and the spin. Closing
// restarts that timer with the direction reversed.
char const* const kCurve = "/Varno/Curves/ease_in_out.xml";
char const* const kLayout = "/Varno/Data/SN_FullScreenAlert.xml";

// Truncates after scaling, so 255 at 0.5 gives 127, and clamps before the narrowing cast, which
// would otherwise wrap.
uint8_t fadedChannel(uint8_t channel, float f)
{
    int const value = static_cast<int>(static_cast<float>(channel) * f);
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}

} // namespace

Screen_FullScreenAlert::Screen_FullScreenAlert() : ZephScreen(SCREEN_TYPE) {}

Screen_FullScreenAlert::~Screen_FullScreenAlert() = default;

// Must run before the layout is finished, as the text is read there. Without "Text" the member is
// unchanged, and while it is empty the label keeps the layout's own words.
void Screen_FullScreenAlert::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    if (Tavrin::Property const* text = parameters.getValueForKey("Text"))
        mText = text->asString();
}

void Screen_FullScreenAlert::enter()
{
    Tavrin::CurveManager::getInstancePtr()->getCurve(
        &mCurve, kCurve,
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_FullScreenAlert>(
            this, &Screen_FullScreenAlert::_curveLoadCallback)));
}

void Screen_FullScreenAlert::exit() {}

void Screen_FullScreenAlert::regainedTop() {}

void Screen_FullScreenAlert::_curveLoadCallback(void* record)
{
    auto const* loaded = static_cast<Tavrin::CurveManager::CurveLoadedCallbackParameters*>(record);
    // Only a record naming this curve starts the build; a null record is ignored.
    if (loaded != nullptr && loaded->name == kCurve)
        _buildUI();
}

void Screen_FullScreenAlert::_buildUI()
{
    // Dropped before loading, so that the spin is skipped until the callback has found the new
    // label.
    mTextLabel = nullptr;
    Tavrin::WidgetHelper::loadWidgetsXML(
        kLayout, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_FullScreenAlert>(
            this, &Screen_FullScreenAlert::_finishedLoadingWidgets)));
}

void Screen_FullScreenAlert::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built))
        return;
    Tavrin::Widget* widget = widgetManager().getWidget(AW_TEXT);
    // static_cast checks nothing itself, so the widget type is tested first.
    mTextLabel = widget != nullptr && widget->getWidgetType() == Tavrin::WT_LABEL ? static_cast<Tavrin::Widget_Label*>(widget)
                                                                                  : nullptr;
    // Set ahead of the label check, so the pictures of other labels still fade in when the text
    // label is absent.
    mAnimationTimer = ANIMATION_LENGTH;
    if (mTextLabel == nullptr) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Screen_FullScreenAlert: the layout has no label %d; the text is not shown", AW_TEXT);
        return;
    }
    mBaseAngle = mTextLabel->getLocalAngle();
    mSavedTextColour = mTextLabel->getTextColor();
    if (!mText.empty()) {
        mTextLabel->setText(mText);
        ScreenSettings::wrapTextInLabel(mTextLabel, 1.5f);
        // Read after wrapping, so that a text scale changed by the wrap becomes the one the growth
        // works from.
        mBaseTextScale = mTextLabel->getTextScale();
    }
}

// Without a curve the progress passes through unchanged, which makes the motion linear.
float Screen_FullScreenAlert::_ease(float progress) const
{
    return mCurve.isNull() ? progress : mCurve->evaluate(progress);
}

void Screen_FullScreenAlert::update(float elapsedSeconds, bool isTopScreen)
{
    // Time stands still while another screen lies on top, and the run resumes where it stopped.
    if (!isTopScreen)
        return;
    widgetManager().update(elapsedSeconds);
    if (mAnimationTimer <= 0.0f)
        return;
    mAnimationTimer -= elapsedSeconds;
    float progress = 0.0f;
    if (mAnimationTimer < 0.0f) {
        mAnimationTimer = 0.0f;
        if (mClosing) {
            Tavrin::ScreenManager::popScreen();
            Tavrin::ScreenManager::commitScreenChanges();
            progress = 0.0f;
        } else {
            progress = 1.0f;
        }
    } else {
        // Opening counts the time passed and closing the time left, both doubled: 0.2 seconds
        // after opening starts gives 0.4, and so do 0.2 seconds left while closing.
        progress = mClosing ? 2.0f * mAnimationTimer : 2.0f * (ANIMATION_LENGTH - mAnimationTimer);
    }
    float const d = _ease(progress);
    _fade(d);
    _spinAndGrow(d);
}

void Screen_FullScreenAlert::_fade(float d)
{
    uint8_t const a = d <= 0.0f ? 0 : (d >= 1.0f ? 255 : static_cast<uint8_t>(d * 255.0f));
    // A curve may overshoot 0 to 1, so both factors are limited. Scaling starts from the saved
    // colour, not the current one, or each frame would darken the last result further.
    float const f = std::min(1.0f, std::max(0.0f, d));
    Tavrin::Color const text(fadedChannel(mSavedTextColour.r, f), fadedChannel(mSavedTextColour.g, f),
                             fadedChannel(mSavedTextColour.b, f), fadedChannel(mSavedTextColour.a, f));
    int const highest = widgetManager().getHighestWidgetId();
    // Ids may have gaps, hence the null check. Every label found receives the text label's colour.
    for (int id = 0; id <= highest; ++id) {
        Tavrin::Widget* widget = widgetManager().getWidget(id);
        if (widget == nullptr || widget->getWidgetType() != Tavrin::WT_LABEL)
            continue;
        auto* label = static_cast<Tavrin::Widget_Label*>(widget);
        // A label without a picture would draw its background colour as a plain box.
        if (!label->getBGTexture().isNull())
            label->setBGColor(Tavrin::Color(a, a, a, a));
        label->setTextColor(text);
    }
}

void Screen_FullScreenAlert::_spinAndGrow(float d)
{
    if (mTextLabel == nullptr)
        return;
    float const s = mClosing ? -1.0f : 1.0f;
    // The sign flips on closing, so the angle runs from base minus INTRO_SPIN up to base, then on
    // to base plus INTRO_SPIN: the text keeps turning the same way.
    mTextLabel->setLocalAngle(mBaseAngle - s * INTRO_SPIN * (1.0f - d));
    // d is already eased and is eased again here. With no curve, 0.5 gives a size of 0.75; at 0
    // the text has half its size.
    float const grow = 0.5f + 0.5f * _ease(d);
    mTextLabel->setBaseTextScale(mBaseTextScale * grow);
    mTextLabel->setLocalScale(Tavrin::Vector2(grow, grow));
}

void Screen_FullScreenAlert::backKeyPressed()
{
    _close();
}

void Screen_FullScreenAlert::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    if (widgetId == AW_CLOSE)
        _close();
}

// The back key and the close button meet here. The first accepted call starts a full closing run,
// even during the opening, and later calls are ignored.
void Screen_FullScreenAlert::_close()
{
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    mClosing = true;
    mAnimationTimer = ANIMATION_LENGTH;
}

void Screen_FullScreenAlert::draw(int layer)
{
    // Draws on one layer only, so calls for other layers do not blend the widgets a second time.
    if (layer != 1)
        return;
    drawWidgetsOverScreen();
}

} // namespace Varno
