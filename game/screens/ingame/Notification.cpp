// The notification panel: its layout, text fitting and enter/show/exit animation.
#include "game/screens/ingame/Notification.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/PCSNode.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"

#include <algorithm>

namespace Varno {

namespace {

using Behavior = Notification::NotificationTransitionBehavior;

// Takes a panel of widgets through entering, showing, exiting and hidden. buildUI loads the layout
// and its callback looks for the label; goNotify then fits the text, copies the enter behaviour's
// values and starts the entry, and it does nothing while there is no label. From there update
// advances mTimer and poses the panel from the behaviours' curves, while goToNextState changes the
// state and sets the timer the next one starts from. Subclasses join in through widgetsLoaded and
// by overriding goNotify and update.
bool hasCurve(Behavior const& behavior, int slot)
{
    return !behavior.curves[slot].isNull();
}

float curveAt(Behavior const& behavior, int slot, float time)
{
    // The curve is used unchecked, so callers ask hasCurve first.
    return behavior.curves[slot]->evaluate(time);
}

uint8_t scaledChannel(uint8_t channel, float factor)
{
    // A channel of 200 gives 100 at factor 0.5 and 255 at factor 1.5, where the product of 300 is
    // cut to the limit; a negative factor gives 0.
    float const value = static_cast<float>(channel) * factor;
    // Truncated toward zero, then kept to a byte.
    int const truncated = static_cast<int>(value);
    return static_cast<uint8_t>(std::min(255, std::max(0, truncated)));
}

Tavrin::Color scaledColor(Tavrin::Color const& colour, float factor)
{
    return Tavrin::Color(scaledChannel(colour.r, factor), scaledChannel(colour.g, factor),
                         scaledChannel(colour.b, factor), scaledChannel(colour.a, factor));
}

} // namespace

Notification::Notification() : mWidgetManager(this, Tavrin::ScreenCoord::sScreenSize) {}

Notification::~Notification() = default;

void Notification::buildUI(std::string const& layoutFile)
{
    // Kept for the warning below and so that reloadWidgets can build the same layout again.
    mLayoutFile = layoutFile;
    Tavrin::WidgetHelper::loadWidgetsXML(
        layoutFile, &mWidgetManager,
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Notification>(this, &Notification::_finishedLoadingWidgets)));
}

void Notification::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Notification: the layout %s was not built", mLayoutFile.c_str());
        return;
    }
    Tavrin::Node* root = mWidgetManager.mRoot;
    // The root and one widget: that widget shows the text.
    if (Tavrin::PCSNode::getTreeSize(root) == 2)
        mLabel = dynamic_cast<Tavrin::Widget_Label*>(root->mFirstChild);
    // Called after the label is chosen, so a subclass can put its own in place.
    widgetsLoaded();
}

void Notification::widgetsLoaded() {}

void Notification::goNotify(std::string const& text, float duration)
{
    if (mLabel == nullptr)
        return;
    // The text box below is computed from this scale, so it has to be set first.
    mLabel->setLocalScale(mEnterBehavior.baseScale);

    Tavrin::Vector2 const scale = mLabel->getLocalScale();
    Tavrin::Vector2 const base = mLabel->getBaseSize();
    // Padding is taken off unscaled: a base width of 400 at scale 0.5 with 10 on each side leaves
    // 200 - 20 = 180.
    Tavrin::Vector2 const box(base.x * scale.x - (mLabel->getPaddingLeft() + mLabel->getPaddingRight()),
                              base.y * scale.y - (mLabel->getPaddingTop() + mLabel->getPaddingBottom()));

    Tavrin::BitmapFont* font = mLabel->getFont();
    std::string shown = text;
    if (font != nullptr && font->mLineHeight > 0.0f) {
        float const screenWidth = Tavrin::ScreenCoord::sScreenSize.x;
        float textScale = (screenWidth < 384.0f ? 21.0f : 42.0f) / font->mLineHeight;
        // w runs from 0 at a width of 384 to 1 at 768. At 576 it is 0.5, so with a line height of
        // 42 the text scale is 0.9, or 0.65 for Japanese.
        float const w = std::min(1.0f, std::max(0.0f, (screenWidth - 384.0f) / 384.0f));
        if (Tavrin::TextManager::getCurrentLanguage() == Tavrin::LANGUAGE_JAPANESE)
            textScale *= 0.5f + 0.3f * w;
        else
            textScale *= 0.8f + 0.2f * w;
        // Goes in as the wanted scale; the label then takes whatever it holds after the wrap.
        float fitted = textScale;
        shown = font->wrapStringInSize(fitted, text, textScale, box);
        mLabel->setText(shown);
        mLabel->setTextScale(fitted);
    } else {
        mLabel->setText(shown);
    }
    mLabel->_setTextTopLeft();

    mDisplayDuration = duration;
    mStartPos = mEnterBehavior.startPosition;
    // Scale and colours are copied from the enter behaviour and serve the exit too, whose curves
    // are applied to these same values.
    mBaseScale = mEnterBehavior.baseScale;
    mCurrentBackgroundColor = mEnterBehavior.backgroundColor;
    mCurrentTextColor = mEnterBehavior.textColor;
    _placeRoot(mStartPos);
    mState = NS_ENTER;
    // Applied at once, so the panel already has its entry pose before the first update.
    _applyTransitionBehavior(mEnterBehavior, mTimer);
}

void Notification::_placeRoot(Tavrin::Vector2 const& position)
{
    mWidgetManager.mRoot->setLocalPosition(position);
}

void Notification::_applyTransitionBehavior(NotificationTransitionBehavior const& behavior, float time)
{
    // Position curves are offsets in units of the panel's own size: a start x of 100, a width of
    // 300 and a curve value of 0.5 give 250. Without a curve that axis stays at the start
    // position.
    Tavrin::Vector2 position = mStartPos;
    if (hasCurve(behavior, Behavior::CS_POSITION_X) || hasCurve(behavior, Behavior::CS_POSITION_Y)) {
        Tavrin::AABB const area = mWidgetManager.getBoundingArea();
        if (hasCurve(behavior, Behavior::CS_POSITION_X))
            position.x = mStartPos.x + (area.max.x - area.min.x) * curveAt(behavior, Behavior::CS_POSITION_X, time);
        if (hasCurve(behavior, Behavior::CS_POSITION_Y))
            position.y = mStartPos.y + (area.max.y - area.min.y) * curveAt(behavior, Behavior::CS_POSITION_Y, time);
    }
    _placeRoot(position);
    if (hasCurve(behavior, Behavior::CS_ANGLE))
        mWidgetManager.mRoot->setLocalAngle(curveAt(behavior, Behavior::CS_ANGLE, time));
    if (mLabel == nullptr)
        return;
    // A missing scale curve counts as 1, which leaves the base scale on that axis.
    float const fx = hasCurve(behavior, Behavior::CS_SCALE_X) ? curveAt(behavior, Behavior::CS_SCALE_X, time) : 1.0f;
    float const fy = hasCurve(behavior, Behavior::CS_SCALE_Y) ? curveAt(behavior, Behavior::CS_SCALE_Y, time) : 1.0f;
    mLabel->setLocalScale(Tavrin::Vector2(fx * mBaseScale.x, fy * mBaseScale.y));
    if (hasCurve(behavior, Behavior::CS_COLOR)) {
        // Scales the stored colours, not the label's present ones, so the factor does not build up
        // from update to update. Alpha is scaled along with the other channels.
        float const c = curveAt(behavior, Behavior::CS_COLOR, time);
        mLabel->setBGColor(scaledColor(mCurrentBackgroundColor, c));
        mLabel->setTextColor(scaledColor(mCurrentTextColor, c));
    }
}

int Notification::update(float dt)
{
    mWidgetManager.update(dt);
    switch (mState) {
    case NS_ENTER:
        // The pose is applied before the timer moves. With a duration of 0.5, dt of 0.25 and a
        // time scale of 1, the poses are at 0, 0.25 and 0.5, and the third update goes on to
        // NS_SHOW.
        _applyTransitionBehavior(mEnterBehavior, mTimer);
        if (mTimer < mEnterBehavior.duration)
            mTimer += dt * mTimeScale;
        else
            goToNextState();
        break;
    case NS_SHOW:
        mTimer += dt * mTimeScale;
        // A negative display duration never runs out; the panel then stays until goToNextState is
        // called from elsewhere.
        if (mDisplayDuration >= 0.0f && mTimer > mDisplayDuration)
            goToNextState();
        break;
    case NS_EXIT:
        // An exit duration of 0 means the exit has no animation of its own, and the entry is used
        // in reverse.
        if (mExitBehavior.duration != 0.0f) {
            if (mExitBehavior.duration > mTimer) {
                _applyTransitionBehavior(mExitBehavior, mTimer);
                mTimer += dt * mTimeScale;
            } else {
                goToNextState();
            }
        } else if (mTimer > 0.0f) {
            // The entry plays backwards from its end.
            _applyTransitionBehavior(mEnterBehavior, mTimer);
            mTimer -= dt * mTimeScale;
        } else {
            goToNextState();
        }
        break;
    default:
        break;
    }
    return mState;
}

void Notification::goToNextState()
{
    switch (mState) {
    case NS_ENTER:
        mState = NS_SHOW;
        mTimer = 0.0f;
        break;
    case NS_SHOW:
        mState = NS_EXIT;
        // The reversed entry counts down, so it starts from the entry's full duration; an exit of
        // its own counts up from 0.
        mTimer = mExitBehavior.duration != 0.0f ? 0.0f : mEnterBehavior.duration;
        break;
    case NS_EXIT:
        mState = NS_HIDDEN;
        mTimer = 0.0f;
        break;
    default:
        break;
    }
}

void Notification::draw(Tavrin::SpriteBatch& batch)
{
    mWidgetManager.drawAll(batch);
}

void Notification::reloadFonts()
{
    mWidgetManager.reloadFonts();
}

void Notification::reloadWidgets()
{
    // An empty name means that no layout was requested yet, so there is nothing to rebuild.
    if (mLayoutFile.empty())
        return;
    // The label belongs to the widgets destroyed next, so the pointer is cleared first; if the
    // rebuild fails, goNotify finds null and returns.
    mLabel = nullptr;
    mWidgetManager.clearAndDestroyAllWidgets();
    buildUI(mLayoutFile);
}

void Notification::touchDown(int finger, Tavrin::Vector2 position)
{
    mWidgetManager.touchDown(finger, position);
}

void Notification::touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previous)
{
    mWidgetManager.touchMoved(finger, position, previous);
}

void Notification::touchUp(int finger, Tavrin::Vector2 position)
{
    mWidgetManager.touchUp(finger, position);
}

} // namespace Varno
