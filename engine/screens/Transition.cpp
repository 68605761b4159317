// The state every transition shares, and the reading of the common options
// (pause, colour and the caption) from a transition's option list.
#include "engine/screens/Transition.h"

#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/FontManager.h"
#include "engine/screens/TransitionPhase.h"

namespace Tavrin {

// Supplies the option key texts, the neutral starting state and the default behaviour that
// concrete transitions build on. Setup with options first runs the overridable setup for the
// duration, then lays the pause, colour and caption options over what that set. A caption exists
// only once a font has been stored; the drawing helper then uses whatever draw colour the concrete
// transition has reached. The base animates nothing itself: its update reports the end at once and
// its draw is empty.
const std::string Transition::tk_color = "color";
const std::string Transition::tk_pauseLength = "pauseLength";
const std::string Transition::tk_fontName = "fontName";
const std::string Transition::tk_fontText = "fontText";
const std::string Transition::tk_fontPos = "fontPosition";
const std::string Transition::tk_fontScale = "fontScale";
const std::string Transition::tk_fontColor = "fontColor";
const std::string Transition::tk_fontJustification = "fontJustification";
const std::string Transition::tk_blockDimensions = "blockDimensions";
const std::string Transition::tk_irisBladeCount = "irisBladeCount";
const std::string Transition::tk_irisTextureName = "irisTextureName";
const std::string Transition::tk_irisMaxAngle = "irisMaxAngle";
const std::string Transition::tk_slideMaskTexture = "slideMaskTexture";
const std::string Transition::tk_slideMaskSize = "slideMaskSize";
const std::string Transition::tk_slideDirection = "slideDirection";
const std::string Transition::tk_wipeDirection = "wipeDirection";
const std::string Transition::tk_wipeDirectionIn = "wipeDirectionIn";
const std::string Transition::tk_wipeDirectionOut = "wipeDirectionOut";
const std::string Transition::tk_highestWidgetIndex = "highestWidgetIndex";
const std::string Transition::tk_numScreensInStack = "numScreensInStack";
const std::string Transition::tk_slideDirectionIn = "startPos";
const std::string Transition::tk_slideDirectionOut = "startPos";
const std::string Transition::tk_slideStagger = "slideStagger";
const std::string Transition::tk_blockIn = "blockIn";
const std::string Transition::tk_blockOut = "blockOut";
const std::string Transition::tk_fadeIn = "fadeIn";
const std::string Transition::tk_fadeOut = "fadeOut";
const std::string Transition::tk_irisIn = "irisIn";
const std::string Transition::tk_irisOut = "irisOut";
const std::string Transition::tk_slideIn = "slideIn";
const std::string Transition::tk_slideOut = "slideOut";
const std::string Transition::tk_wipeIn = "wipeIn";
const std::string Transition::tk_wipeOut = "wipeOut";
const std::string Transition::tk_widgetSlideIn = "widgetSlideIn";
const std::string Transition::tk_widgetSlideOut = "widgetSlideOut";

// The null font is what keeps a transition without a caption silent in _drawFont. Duration and
// pause start at zero, and the base never stores a duration itself.
Transition::Transition()
    : mElapsed(0.0f)
    , mDuration(0.0f)
    , mPauseLength(0.0f)
    , mCovered(false)
    , mColor(0, 0, 0, 255)
    , mTransitionIn(true)
    , mTransitionOut(true)
    , mFontStartColor(0, 0, 0, 255)
    , mFontColor(0, 0, 0, 255)
    , mFont(nullptr)
    , mFontPosition(0.0f, 0.0f)
    , mFontScale(1.0f)
    , mFontJustification(SpriteBatch::JUSTIFY_CENTER)
    , mFontDrawColor(0, 0, 0, 255)
{
}

// mFont is a plain pointer that is not deleted here; the font stays with whoever handed it out.
Transition::~Transition() {}

// The duration is ignored here, so a concrete transition that needs it must store it in its own
// override.
void Transition::setup(float) {}

void Transition::setup(float duration, PropertyList const& options)
{
    // This call is virtual and has to come first: a concrete setup may assign its own pause or
    // colour, and running it later would overwrite the options read below.
    setup(duration);

    if (Property const* pause = options.getValueForKey(tk_pauseLength))
        mPauseLength = pause->asFloat();
    if (Property const* color = options.getValueForKey(tk_color))
        mColor = color->asColor();

    // The font name switches the whole caption on. Without it the text, position, scale and colour
    // options are not even looked at, and the caption fields keep their values.
    Property const* fontName = options.getValueForKey(tk_fontName);
    if (fontName == nullptr)
        return;

    mFont = _findFont(fontName->asString());
    Property const* text = options.getValueForKey(tk_fontText);
    mFontText = text != nullptr ? text->asString() : std::string();

    // The option gives fractions of the screen, stored as pixels: on a 480 by 320 screen (0.5,
    // 0.25) becomes (240, 80), while the default centre is (240, 160).
    mFontPosition = Vector2::Zero + ScreenCoord::sScreenSize * 0.5f;
    if (Property const* position = options.getValueForKey(tk_fontPos))
        mFontPosition = Vector2::Zero + position->asVector2() * ScreenCoord::sScreenSize;

    mFontScale = 1.0f;
    if (Property const* scale = options.getValueForKey(tk_fontScale))
        mFontScale = scale->asFloat();

    mFontJustification = SpriteBatch::JUSTIFY_CENTER;
    if (Property const* justification = options.getValueForKey(tk_fontJustification)) {
        // Lowering the case makes "LEFT" and "left" equal; any text other than left or right keeps
        // the caption centred.
        std::string const which = StringHelper::toLower(justification->asString());
        if (which == "left")
            mFontJustification = SpriteBatch::JUSTIFY_LEFT;
        else if (which == "right")
            mFontJustification = SpriteBatch::JUSTIFY_RIGHT;
    }

    // The caption fades in from transparent; the concrete transition moves the draw colour.
    mFontStartColor = Color(0, 0, 0, 0);
    mFontColor = Color::White;
    // Reset along with the start colour, so the caption stays invisible until the concrete
    // transition moves this value towards mFontColor.
    mFontDrawColor = Color(0, 0, 0, 0);
    if (Property const* fontColor = options.getValueForKey(tk_fontColor))
        mFontColor = fontColor->asColor();
}

// A class that does not override this ends on its first update without ever reporting the covered
// phase.
unsigned int Transition::update(float)
{
    return TRANSITION_DONE;
}

void Transition::draw() {}

void Transition::_drawFont()
{
    if (mFont == nullptr)
        return;
    // The justification is kept as an int, hence the cast back to the batch's enum.
    mSpriteBatch.drawString(mFont, mFontText, mFontPosition, 0.0f, mFontScale, mFontDrawColor,
                            static_cast<SpriteBatch::Justification>(mFontJustification));
}

BitmapFont* Transition::_findFont(std::string const& name)
{
    return FontManager::getInstancePtr()->getFont(name);
}

} // namespace Tavrin
