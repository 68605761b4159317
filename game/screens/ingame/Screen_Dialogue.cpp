// The dialogue screen: its parameters, layout per type, open and close
// animation, and the answer message.
#include "game/screens/ingame/Screen_Dialogue.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/ScreenSettings.h"
#include "platform/ovtv.h"

#include <algorithm>

namespace Varno {

namespace {

char const* const kEaseCurve = "/Varno/Curves/ease_in_out.xml";
char const* const kLayout = "/Varno/Data/SN_Dialogue.xml";
char const* const kPictureLayout = "/Varno/Data/SN_Dialogue_Image.xml";
// The body text's colour at full strength. _fade writes it over whatever colour the layout gave,
// whereas the title keeps its layout colour through mHeaderColor.
Tavrin::Color const kBodyColor(5, 57, 105, 255);

// Clamps before narrowing, since a curve value outside 0 to 1 would otherwise wrap around in eight
// bits. The fraction is cut off: 105 * 0.5 gives 52, and 255 * 1.1 gives 255.
uint8_t scaledChannel(uint8_t channel, float factor)
{
    int const value = static_cast<int>(static_cast<float>(channel) * factor);
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}

Tavrin::Color scaled(Tavrin::Color const& colour, float factor)
{
    return Tavrin::Color(scaledChannel(colour.r, factor), scaledChannel(colour.g, factor),
                         scaledChannel(colour.b, factor), scaledChannel(colour.a, factor));
}

Tavrin::Vector2 drawnSize(Tavrin::Widget const* widget)
{
    Tavrin::Vector2 const scale = widget->getLocalScale();
    return Tavrin::Vector2(scale.x * widget->getBaseSize().x, scale.y * widget->getBaseSize().y);
}

// b is not clamped, so a curve that overshoots carries the result past its target: from 0 to 100
// with b = 1.1 gives 110.
Tavrin::Vector2 lerp(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to, float b)
{
    return Tavrin::Vector2(from.x + b * (to.x - from.x), from.y + b * (to.y - from.y));
}

} // namespace

Screen_Dialogue::Screen_Dialogue() : ZephScreen(SCREEN_TYPE) {}

Screen_Dialogue::~Screen_Dialogue() = default;

Tavrin::Widget* Screen_Dialogue::_widget(int id)
{
    return widgetManager().getWidget(id);
}

// Must run before _buildUI, which picks the layout by mPicture. Each key is optional, and an
// absent one leaves its member as it was.
void Screen_Dialogue::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    if (Tavrin::Property const* type = parameters.getValueForKey("DialogueType"))
        mDialogueType = type->asInt();
    if (Tavrin::Property const* header = parameters.getValueForKey("Header")) {
        // Grows the list only when it is empty, so a body text already stored is kept.
        if (mTexts.empty())
            mTexts.resize(1);
        mTexts[0] = header->asString();
    }
    if (Tavrin::Property const* body = parameters.getValueForKey("Body")) {
        // A body without a header leaves an empty string in slot 0, so the body is found at index
        // 1 either way.
        if (mTexts.size() < 2)
            mTexts.resize(2);
        mTexts[1] = body->asString();
    }
    if (Tavrin::Property const* image = parameters.getValueForKey("Image"))
        mPicture = Tavrin::TextureManager::getInstancePtr()->getTexture(image->asString());
    if (Tavrin::Property const* id = parameters.getValueForKey("ID"))
        mDialogueId = id->asInt();
    // Only the key's presence counts, its value is not read: setting it to false still turns
    // sharing off. TolvarUI below works the same way.
    if (parameters.getValueForKey("NoTwitter") != nullptr)
        mShareAllowed = false;
    if (Tavrin::Property const* yes = parameters.getValueForKey("YesText"))
        mYesText = yes->asString();
    if (Tavrin::Property const* no = parameters.getValueForKey("NoText"))
        mNoText = no->asString();
    if (parameters.getValueForKey("TolvarUI") != nullptr)
        mTolvarUI = true;
}

// Loading runs as a chain: the curve first, then the widgets from _curveLoadCallback, then
// _finishedLoadingWidgets, which starts the timer. The opening animation therefore does not begin
// before the widgets are arranged.
void Screen_Dialogue::enter()
{
    OVTV_LOG_DBGPrint("[Screen_Dialogue] enter\n");
    Tavrin::CurveManager::getInstancePtr()->getCurve(
        &mEaseCurve, kEaseCurve,
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Dialogue>(this, &Screen_Dialogue::_curveLoadCallback)));
}

void Screen_Dialogue::exit() {}

void Screen_Dialogue::_curveLoadCallback(void* record)
{
    auto const* loaded = static_cast<Tavrin::CurveManager::CurveLoadedCallbackParameters*>(record);
    if (loaded != nullptr && loaded->name == kEaseCurve)
        _buildUI();
}

void Screen_Dialogue::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        mPicture.isNull() ? kLayout : kPictureLayout, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Dialogue>(this, &Screen_Dialogue::_finishedLoadingWidgets)));
}

// Expects the layout to keep its buttons hidden until the dialogue type asks for them. A missing
// id or a widget of another type is logged and skipped. The font is refitted last because it has
// to suit the new caption.
void Screen_Dialogue::_showButton(int id, std::string const& caption)
{
    auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(_widget(id));
    if (button == nullptr) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Screen_Dialogue: the layout has no button %d", id);
        return;
    }
    button->setVisible(true);
    button->setText(caption);
    button->_resizeFont();
}

// Arranges the widgets for the type, then records where they ended up, then starts the opening
// animation. That order matters: _slide moves the buttons to the recorded places, so a change of
// position made after the recording would be lost.
void Screen_Dialogue::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built))
        return;
    Tavrin::Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    auto text = [](char const* id) { return Tavrin::TextManager::getString(id); };
    Tavrin::Widget* yes = _widget(DW_YES);
    Tavrin::Widget* no = _widget(DW_NO);
    Tavrin::Widget* ok = _widget(DW_OK);
    Tavrin::Widget* close = _widget(DW_CLOSE);
    Tavrin::Widget* share = _widget(DW_SHARE);
    auto* picture = dynamic_cast<Tavrin::Widget_Label*>(_widget(DW_PICTURE));
    auto* header = dynamic_cast<Tavrin::Widget_Label*>(_widget(DW_HEADER));
    auto* body = dynamic_cast<Tavrin::Widget_Label*>(_widget(DW_BODY));

    switch (mDialogueType) {
    case DT_OK:
        _showButton(DW_OK, text("OK"));
        if (!mPicture.isNull() && picture != nullptr) {
            picture->setVisible(true);
            picture->setBGTexture(mPicture);
        }
        break;
    case DT_YES_NO:
        _showButton(DW_YES, mYesText.empty() ? text("YES") : mYesText);
        _showButton(DW_NO, mNoText.empty() ? text("NO") : mNoText);
        break;
    case DT_YES_NO_LATER:
        _showButton(DW_YES, text("YES"));
        _showButton(DW_NO, text("NO"));
        // The OK button serves as the third choice here, so "later" is reported as DA_OK.
        _showButton(DW_OK, text("RATE_LATER"));
        if (yes != nullptr && no != nullptr) {
            // Yes and no move by 1.05 of a button height to make room for a row of their own, and
            // both take the y of yes so they stay level. With a height of 40 that is 42 units.
            float const h = drawnSize(yes).y;
            float const y = yes->getLocalPosition().y - 1.05f * h;
            yes->setLocalPosition(Tavrin::Vector2(yes->getLocalPosition().x, y));
            no->setLocalPosition(Tavrin::Vector2(no->getLocalPosition().x, y));
            // All buttons then shift by 0.015 of the screen height together, which leaves the
            // spacing between the rows unchanged. On a screen 320 high it is 4.8 units, so yes and
            // no have moved by -37.2 in total.
            for (int id : {DW_YES, DW_NO, DW_OK, DW_CLOSE, DW_SHARE})
                if (Tavrin::Widget* button = _widget(id))
                    button->setLocalPosition(button->getLocalPosition() + Tavrin::Vector2(0.0f, 0.015f * screen.y));
            if (body != nullptr) {
                Tavrin::Vector2 const size = drawnSize(body);
                body->setLocalPosition(body->getLocalPosition() - Tavrin::Vector2(0.0f, 0.2625f * h));
                // The text area gives up the height that the extra row takes: a drawn height of
                // 200 with buttons of 40 becomes 158.
                body->setBaseSize(Tavrin::Vector2(size.x, size.y - 1.05f * h));
            }
        }
        break;
    case DT_OK_SHARE:
        _showButton(DW_OK, text("OK"));
        if (close != nullptr)
            close->setVisible(true);
        // When sharing is off the share button stays hidden and close takes its place. This has to
        // happen before the row is measured below.
        if (share != nullptr && mShareAllowed)
            share->setVisible(true);
        else if (close != nullptr && share != nullptr)
            close->setLocalPosition(share->getLocalPosition());
        // Centres the row on the spot where OK stood alone. With OK at 100 and close at 260, both
        // 40 wide, the row runs from 80 to 280 with its middle at 180. The offset is -80, after
        // which it runs from 0 to 200 around 100.
        if (ok != nullptr && close != nullptr) {
            float const left = ok->getWorldPosition().x - drawnSize(ok).x * 0.5f;
            float const right = close->getWorldPosition().x + drawnSize(close).x * 0.5f;
            Tavrin::Vector2 const offset((ok->getWorldPosition().x - (left + right) * 0.5f), 0.0f);
            for (Tavrin::Widget* button : {ok, share, close})
                if (button != nullptr)
                    button->setLocalPosition(button->getLocalPosition() + offset);
        }
        if (!mPicture.isNull() && picture != nullptr) {
            picture->setVisible(true);
            picture->setBGTexture(mPicture);
            if (body != nullptr) {
                Tavrin::Vector2 const size = drawnSize(body);
                // Makes room for the picture beside the text: on a screen 480 wide the body moves
                // 48 units, and a drawn width of 400 becomes 290.
                body->setLocalPosition(body->getLocalPosition() + Tavrin::Vector2(0.1f * screen.x, 0.0f));
                body->setBaseSize(Tavrin::Vector2(0.725f * size.x, size.y));
            }
        }
        break;
    case DT_OK_SETTINGS:
        // Borrows the yes and no buttons, so OK is reported as DA_YES and settings as DA_NO.
        _showButton(DW_YES, text("OK"));
        _showButton(DW_NO, text("SETTINGS"));
        break;
    default:
        break;
    }

    if (!mTexts.empty() && header != nullptr) {
        header->setText(mTexts[0]);
        // A Russian title next to a picture is wrapped with 1 in place of 2.
        bool const smaller =
            !mPicture.isNull() && Tavrin::TextManager::getCurrentLanguage() == Tavrin::LANGUAGE_RUSSIAN;
        ScreenSettings::wrapTextInLabel(header, smaller ? 1.0f : 2.0f);
        header->setVisible(true);
    }
    if (mTexts.size() >= 2 && body != nullptr) {
        body->setText(mTexts[1]);
        // The title never reads smaller than the text under it.
        float const headerScale = header != nullptr && !mTexts.empty() ? header->getTextScale() : 1.0f;
        ScreenSettings::wrapTextInLabel(body, std::min(1.0f, headerScale));
        body->setVisible(true);
    }

    // These are the resting places for _slide, taken after all the moves above.
    if (ok != nullptr)
        mCentrePosition = ok->getLocalPosition();
    // The side buttons are share and close for DT_OK_SHARE, otherwise yes and no. _slide makes the
    // same choice, and the two must agree or a button would travel to another's place.
    Tavrin::Widget* first = mDialogueType == DT_OK_SHARE ? share : yes;
    Tavrin::Widget* second = mDialogueType == DT_OK_SHARE ? close : no;
    if (first != nullptr)
        mFirstSidePosition = first->getLocalPosition();
    if (second != nullptr)
        mSecondSidePosition = second->getLocalPosition();

    for (int id : {DW_PANEL, DW_BACKDROP})
        if (Tavrin::Widget* widget = _widget(id))
            widget->setVisible(true);
    if (Tavrin::Widget* panel = _widget(DW_PANEL))
        mPanelSize = drawnSize(panel);
    mTimer = ANIMATION_TIME;
    // Saved before the first _fade, which overwrites the label's colour. Reading it back during
    // the animation would scale an already scaled colour.
    if (header != nullptr)
        mHeaderColor = header->getTextColor();
}

// A press only starts the closing animation; the answer is sent from update when it finishes.
// DW_CLOSE gives DA_NONE, which sends no message.
void Screen_Dialogue::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    switch (widgetId) {
    case DW_YES:
        _close(DA_YES);
        break;
    case DW_NO:
        _close(DA_NO);
        break;
    case DW_OK:
        _close(DA_OK);
        break;
    case DW_SHARE:
        _close(DA_SHARE);
        break;
    case DW_CLOSE:
        _close(DA_NONE);
        break;
    default:
        break;
    }
}

void Screen_Dialogue::_close(int answer)
{
    mAnswer = answer;
    mClosing = true;
    mTimer = ANIMATION_TIME;
}

// Back stands for the mildest answer: no for DT_YES_NO, and the OK button's answer for DT_OK and
// DT_YES_NO_LATER, where that means later. For the other types it closes nothing.
void Screen_Dialogue::backKeyPressed()
{
    if (Tavrin::ScreenManager::isTransitioning() || mBackKeyTaken)
        return;
    mBackKeyTaken = true;
    if (mDialogueType == DT_YES_NO)
        _close(DA_NO);
    else if (mDialogueType == DT_OK || mDialogueType == DT_YES_NO_LATER)
        _close(DA_OK);
}

void Screen_Dialogue::update(float elapsedSeconds, bool isTopScreen)
{
    // Under another screen both the widgets and the timer stand still, so an animation resumes
    // where it stopped.
    if (!isTopScreen)
        return;
    widgetManager().update(elapsedSeconds);
    // A dialogue at rest has no time left and skips the fade and slide; colours and positions are
    // written only while it opens or closes.
    if (mTimer <= 0.0f)
        return;
    mTimer -= elapsedSeconds;
    float v = 0.0f;
    if (mTimer < 0.0f) {
        mTimer = 0.0f;
        if (mClosing) {
            // The pop takes effect at the next flush; the answer goes out now.
            Tavrin::ScreenManager::popScreen();
            Tavrin::ScreenManager::commitScreenChanges();
            if (mAnswer != DA_NONE) {
                Tavrin::Message answer(MESSAGE_CATEGORY, mAnswer);
                // A share answer also carries the text to post. The title "Hi" and the body "Done"
                // give "Hi-Done" followed by the tag, and a missing text counts as empty.
                if (mAnswer == DA_SHARE) {
                    std::string const headerText = mTexts.size() > 0 ? mTexts[0] : std::string();
                    std::string const bodyText = mTexts.size() > 1 ? mTexts[1] : std::string();
                    answer.mProperties.setValueForKey("message",
                                                      Tavrin::Property(headerText + "-" + bodyText + " #Nembo"));
                }
                // Returns the id given in the parameters, so that a receiver can tell which
                // dialogue was answered.
                answer.mProperties.setValueForKey("ID", Tavrin::Property(mDialogueId));
                Tavrin::BroadcastManager::getInstancePtr()->messageTx(answer);
            }
            v = 0.0f;
        } else {
            v = 1.0f;
        }
    } else {
        // v rises while opening and falls while closing, so one pair of methods serves both. A
        // tenth of a second after opening starts, or before closing ends, v is 0.2. The factor 2
        // fills the range 0 to 1 only if ANIMATION_TIME is half a second.
        v = mClosing ? 2.0f * mTimer : 2.0f * (ANIMATION_TIME - mTimer);
    }
    // Without a curve the movement is linear.
    float const b = mEaseCurve.isNull() ? v : mEaseCurve->evaluate(v);
    _fade(b);
    _slide(b);
}

void Screen_Dialogue::_fade(float b)
{
    uint8_t const a = b <= 0.0f ? 0 : (b >= 1.0f ? 255 : scaledChannel(255, b));
    float const clamped = std::min(1.0f, std::max(0.0f, b));
    // Relies on the numbering of the ids: a widget whose id lies outside DW_BACKDROP to DW_PICTURE
    // does not fade.
    for (int id = DW_BACKDROP; id <= DW_PICTURE; ++id) {
        Tavrin::Widget* widget = _widget(id);
        // The type test is what makes the static_cast below valid; widgets that are not labels are
        // left alone.
        if (widget == nullptr || widget->getWidgetType() != Tavrin::WT_LABEL)
            continue;
        auto* label = static_cast<Tavrin::Widget_Label*>(widget);
        if (!label->getBGTexture().isNull())
            label->setBGColor(Tavrin::Color(a, a, a, a));
        if (id == DW_HEADER)
            label->setTextColor(scaled(mHeaderColor, clamped));
        else if (id == DW_BODY)
            label->setTextColor(scaled(kBodyColor, b));
        else
            label->setTextColor(Tavrin::Color(a, a, a, a));
    }
}

// b = 0 puts the buttons off screen and b = 1 at their recorded places. OK moves vertically, the
// side buttons from left and right. On a screen 480 wide a second button resting at 300 starts at
// 720 and is at 510 when b is 0.5.
void Screen_Dialogue::_slide(float b)
{
    Tavrin::Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    if (Tavrin::Widget* centre = _widget(DW_OK))
        centre->setLocalPosition(lerp(Tavrin::Vector2(mCentrePosition.x, 1.5f * screen.y), mCentrePosition, b));
    Tavrin::Widget* first = _widget(mDialogueType == DT_OK_SHARE ? DW_SHARE : DW_YES);
    Tavrin::Widget* second = _widget(mDialogueType == DT_OK_SHARE ? DW_CLOSE : DW_NO);
    if (first != nullptr)
        first->setLocalPosition(
            lerp(Tavrin::Vector2(-0.5f * screen.x, mFirstSidePosition.y), mFirstSidePosition, b));
    if (second != nullptr)
        second->setLocalPosition(
            lerp(Tavrin::Vector2(1.5f * screen.x, mSecondSidePosition.y), mSecondSidePosition, b));
    if (Tavrin::Widget* panel = _widget(DW_PANEL)) {
        Tavrin::Vector2 const half = mPanelSize * 0.5f;
        // b has already been through the curve in update, so the panel's growth is eased twice. It
        // goes from half size to full: a width of 200 starts at 100.
        float const e = mEaseCurve.isNull() ? b : mEaseCurve->evaluate(b);
        panel->setBaseSize(lerp(half, mPanelSize, e));
    }
}

void Screen_Dialogue::draw(int layer)
{
    // Nothing belongs to layer 0; the widgets are drawn in the other layers.
    if (layer == 0)
        return;
    drawWidgetsOverScreen();
}

} // namespace Varno
