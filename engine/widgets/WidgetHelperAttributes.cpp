// The layout loader's reading of each widget type's own attributes and of
// the attributes every widget shares.
#include "engine/widgets/WidgetHelper.h"

#include "engine/widgets/WidgetHelperInternal.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/NumberScan.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/PropertyList.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/core/XML.h"
#include "engine/graphics/TextureManager.h"
#include "engine/widgets/WidgetGeometry.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Canvas.h"
#include "engine/widgets/Widget_ClassicControls.h"
#include "engine/widgets/Widget_ColorPicker.h"
#include "engine/widgets/Widget_FingerCatcher.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_IconList.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_MovingTextBox.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_ScrollableGroup.h"
#include "engine/widgets/Widget_ScrollableSet.h"
#include "engine/widgets/Widget_SlideWheel.h"
#include "engine/widgets/Widget_Slider.h"
#include "engine/widgets/Widget_Spinner.h"
#include "engine/widgets/Widget_TimedButton.h"
#include "engine/widgets/Widget_Toggle.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Tavrin {

using namespace detail::widget_helper;

namespace {

// Carries the attributes of one XML element over to a widget that already exists, by way of its
// setters. The switch on the widget's type hands the element to the reader for that type, and the
// shared attributes are applied in a separate step afterwards. Two habits are mixed here: a setter
// behind a presence test leaves the value from a prototype or a deeper layout in place, while one
// called without a test puts a default there when the attribute is missing. Which habit a line
// follows decides what a layout can inherit.
void applyPushButton(xmlNode* e, Widget_PushButton* w)
{
    if (has(e, "texNormalName"))
        w->setNormalTexture(readTexture(e, "texNormalName"));
    if (has(e, "texHilightName"))
        w->setHilightTexture(readTexture(e, "texHilightName"));
    if (!text(e, "font").empty())
        w->setFont(text(e, "font"));
    // text is a key looked up through TextManager, textNT is shown as written. textNT is read
    // second, so it wins when both are given.
    if (!text(e, "text").empty())
        w->setText(TextManager::getString(text(e, "text")));
    if (!text(e, "textNT").empty())
        w->setText(text(e, "textNT"));
    if (has(e, "reactOnDown"))
        w->setReactOnDown(readBool(e, "reactOnDown"));
    if (has(e, "angleDegrees"))
        w->setRotation(readFloat(e, "angleDegrees", 0.0f));
    // Colours the button and its text together. textHilightColorRGB has to be read after this, or
    // its separate text colour would be overwritten.
    if (has(e, "hilightColorRGB")) {
        Color const colour = XML::parseColor8bit(e, "hilightColorRGB");
        w->setHilightColor(colour);
        w->setTextHilightColor(colour);
    }
    if (has(e, "textColorRGB"))
        w->setTextColor(XML::parseColor8bit(e, "textColorRGB"));
    if (has(e, "textHilightColorRGB"))
        w->setTextHilightColor(XML::parseColor8bit(e, "textHilightColorRGB"));
    if (has(e, "disabledColorRGB"))
        w->setDisabledColor(XML::parseColor8bit(e, "disabledColorRGB"));
    if (has(e, "disabledTextColorRGB"))
        w->setDisabledTextColor(XML::parseColor8bit(e, "disabledTextColorRGB"));
    Vector2 const size = drawnSize(w);
    // The absolute form wins over the relative one. A relative 0.1 on a button drawn 200 by 50
    // gives a padding of 20 across and 5 down.
    if (has(e, "edgePadding")) {
        float const v = readFloat(e, "edgePadding", 0.0f);
        w->setEdgePadding(Vector2(v, v));
    } else if (has(e, "edgePaddingRelative")) {
        float const v = readFloat(e, "edgePaddingRelative", 0.0f);
        w->setEdgePadding(Vector2(v * size.x, v * size.y));
    }
    // The single-axis forms come after the common one and pass the other axis through unchanged,
    // so edgePadding 4 with edgePaddingH 10 ends as 10 across and 4 down.
    if (has(e, "edgePaddingH"))
        w->setEdgePadding(Vector2(readFloat(e, "edgePaddingH", 0.0f), w->getEdgePadding().y));
    else if (has(e, "edgePaddingRelativeH"))
        w->setEdgePadding(Vector2(readFloat(e, "edgePaddingRelativeH", 0.0f) * size.x, w->getEdgePadding().y));
    if (has(e, "edgePaddingV"))
        w->setEdgePadding(Vector2(w->getEdgePadding().x, readFloat(e, "edgePaddingV", 0.0f)));
    else if (has(e, "edgePaddingRelativeV"))
        w->setEdgePadding(Vector2(w->getEdgePadding().x, readFloat(e, "edgePaddingRelativeV", 0.0f) * size.y));
    // As with the padding, the relative form is a fraction of the drawn size and counts only when
    // the absolute one is absent.
    if (has(e, "textOffset"))
        w->setTextOffset(readPair(e, "textOffset"));
    else if (has(e, "textOffsetRelative"))
        w->setTextOffset(readPair(e, "textOffsetRelative") * size);
    if (has(e, "textHilightOffset"))
        w->setTextHilightOffset(readPair(e, "textHilightOffset"));
    else if (has(e, "textHilightOffsetRelative"))
        w->setTextHilightOffset(readPair(e, "textHilightOffsetRelative") * size);
}

void applyColorPicker(xmlNode* e, Widget_ColorPicker* w)
{
    // Nothing in this reader tests for presence, so an attribute left out replaces an inherited
    // value: the counts become -1, the amounts 0.
    w->setColumnCount(readInt(e, "columnCount", -1));
    w->setRowCount(readInt(e, "rowCount", -1));
    w->setEdgeAmount(readFloat(e, "edgeAmount", 0.0f));
    // The cast cuts the fraction off, so 3.7 becomes 3.
    w->setEdgePadding(int(readFloat(e, "edgePadding", 0.0f)));
    w->setBGTexture(readTexture(e, "texBGName"));
    w->setSwatchTexture(readTexture(e, "texSwatchName"));
    w->setSwatchHilightTexture(readTexture(e, "texSwatchHilightName"));
    w->setFireOnUp(readBool(e, "fireOnUp"));
}

void applyToggle(xmlNode* e, Widget_Toggle* w)
{
    if (has(e, "font"))
        w->setFont(text(e, "font"));
    std::string on;
    std::string off;
    bool const hasOn = XML::readAttribute(e, "textOn", on);
    bool const hasOff = XML::readAttribute(e, "textOff", off);
    // Both texts are set in one call, so giving only textOn makes the off text empty, even if a
    // prototype had one. The strings are used as written, with no lookup through TextManager.
    if (hasOn || hasOff)
        w->setTexts(hasOn ? on : std::string(), hasOff ? off : std::string());
    if (has(e, "texOnName"))
        w->setTextureOn(readTexture(e, "texOnName"));
    if (has(e, "texOffName"))
        w->setTextureOff(readTexture(e, "texOffName"));
    // Case does not matter here, and a value other than leftright selects the right column.
    if (has(e, "align"))
        w->setTextPlacement(lower(text(e, "align")) == "leftright" ? Widget_Toggle::TP_BESIDE
                                                                   : Widget_Toggle::TP_RIGHT_COLUMN);
    if (has(e, "textColorRGB"))
        w->setTextColor(XML::parseColor8bit(e, "textColorRGB"));
    // A scale of 0, which is also what an unreadable number may come out as, is turned into 1 so
    // that the text does not vanish.
    if (has(e, "textScale")) {
        float const scale = readFloat(e, "textScale", 0.0f);
        w->setTextScale(scale == 0.0f ? 1.0f : scale);
    }
    if (has(e, "startOn"))
        w->setOn(readBool(e, "startOn"));
}

void applySlider(xmlNode* e, Widget_Slider* w)
{
    if (has(e, "texBGName"))
        w->setTrackTexture(readTexture(e, "texBGName"));
    if (has(e, "texHandleName"))
        w->setHandleTexture(readTexture(e, "texHandleName"));
    if (has(e, "texStepName"))
        w->setStepTexture(readTexture(e, "texStepName"));
    if (has(e, "texLineName"))
        w->setLineTexture(readTexture(e, "texLineName"));
    // The widget's current values are the defaults, so one bound can be changed alone: with a
    // range of 0 to 1, maxSlideVal 5 gives 0 to 5 and keeps the step.
    w->setRange(readFloat(e, "minSlideVal", w->getMinimum()), readFloat(e, "maxSlideVal", w->getMaximum()),
                readFloat(e, "slideStep", w->getStep()));
    // Either spelling of the size is enough to set it; with neither, the inherited handle size
    // stays. The step size below follows the same rule.
    if (has(e, "handleSizeMM") || has(e, "handleSize"))
        w->setHandleSize(readSizedAttribute(e, "handleSizeMM", "handleSize", "forceHandleAspect"));
    if (has(e, "stepSizeMM") || has(e, "stepSize"))
        w->setStepSize(readSizedAttribute(e, "stepSizeMM", "stepSize", "forceStepAspect"));
    if (has(e, "handleAngle"))
        w->setHandleAngle(readFloat(e, "handleAngle", 0.0f));
}

void applyLabel(xmlNode* e, Widget_Label* w)
{
    if (!text(e, "font").empty())
        w->setFont(text(e, "font"));
    if (!text(e, "text").empty())
        w->setText(TextManager::getString(text(e, "text")));
    if (!text(e, "textNT").empty())
        w->setText(text(e, "textNT"));
    if (has(e, "texBGName"))
        w->setBGTexture(readTexture(e, "texBGName"));
    // Vertical and horizontal alignment share one setter, so each of the two blocks passes the
    // other axis back as it stands. An unknown word means centred.
    std::string const valign = lower(text(e, "valign"));
    if (!valign.empty())
        w->setAlignment(valign == "top" ? Widget_Label::VA_TOP
                                        : (valign == "bottom" ? Widget_Label::VA_BOTTOM : Widget_Label::VA_CENTER),
                        w->getHAlign());
    std::string const halign = lower(text(e, "halign"));
    if (!halign.empty())
        w->setAlignment(w->getVAlign(), halign == "left" ? Widget_Label::HA_LEFT
                                                         : (halign == "right" ? Widget_Label::HA_RIGHT
                                                                              : Widget_Label::HA_CENTER));
    char const* const paddings[] = {"textPadding", "paddingL", "paddingR", "paddingT", "paddingB", "paddingV",
                                    "paddingH"};
    // One padding attribute is enough to set the four sides anew. Sides that are not named fall
    // back to textPadding, or to 0 without it, and not to what the label had before.
    bool anyPadding = false;
    for (char const* name : paddings)
        anyPadding = anyPadding || has(e, name);
    if (anyPadding) {
        float const all = readFloat(e, "textPadding", 0.0f);
        float l = readFloat(e, "paddingL", all);
        float r = readFloat(e, "paddingR", all);
        float t = readFloat(e, "paddingT", all);
        float b = readFloat(e, "paddingB", all);
        // Read last, so paddingV overrides paddingT and paddingB, just as paddingH overrides
        // paddingL and paddingR.
        if (has(e, "paddingV"))
            t = b = readFloat(e, "paddingV", 0.0f);
        if (has(e, "paddingH"))
            l = r = readFloat(e, "paddingH", 0.0f);
        // Paddings are fractions of the drawn size. On a label of 200 by 50, textPadding 0.1 with
        // paddingL 0.2 gives 40 on the left, 20 on the right, and 5 at the top and bottom.
        Vector2 const size = drawnSize(w);
        w->setPadding(l * size.x, r * size.x, t * size.y, b * size.y);
    }
    if (has(e, "angleDegrees"))
        w->setRotation(readFloat(e, "angleDegrees", 0.0f));
    if (has(e, "bgBlendColorRGBA"))
        w->setBGColor(Color::parseColorFromStringRGBA(text(e, "bgBlendColorRGBA")));
    // tileForceAspect and tileOffset have an effect only together with numTiles.
    if (has(e, "numTiles")) {
        Vector2 const tiles = readPair(e, "numTiles");
        if (has(e, "tileForceAspect"))
            w->setTile(tiles, XML::parseAspectRatio(e, "tileForceAspect"));
        else
            w->setTile(tiles);
        if (has(e, "tileOffset"))
            w->setTileOffset(readPair(e, "tileOffset"));
    }
    if (has(e, "textColorRGB"))
        w->setTextColor(XML::parseColor8bit(e, "textColorRGB"));
    // Zero stands for not given, so the inherited scale stays.
    float const scale = readFloat(e, "textScale", 0.0f);
    if (scale != 0.0f)
        w->setBaseTextScale(scale);
}

void applyProgressBar(xmlNode* e, Widget_ProgressBar* w)
{
    // Textures are numbered from 0 without gaps: the first empty name ends the loop, so texName1
    // is not reached unless texName0 is present. 0 is the background and 1 the fill; higher
    // numbers are read but not used.
    for (int n = 0;; ++n) {
        // Room for the seven letters, the ten digits of the largest int and the closing zero, 18
        // characters in total.
        char name[24];
        std::snprintf(name, sizeof(name), "texName%d", n);
        if (text(e, name).empty())
            break;
        SharedPtr<Texture> const texture = readTexture(e, name);
        if (n == 0 && !texture.isNull())
            w->setBGTexture(texture);
        else if (n == 1 && !texture.isNull())
            w->setFillTexture(texture);
    }
    float l = 0.0f, r = 0.0f, t = 0.0f, b = 0.0f;
    // fillPadding sets the four sides alike and wins. Otherwise fillPaddingL is the switch for
    // reading the separate sides; without either, the padding is set to 0.
    if (has(e, "fillPadding")) {
        l = r = t = b = readFloat(e, "fillPadding", 0.0f);
    } else if (has(e, "fillPaddingL")) {
        l = readFloat(e, "fillPaddingL", 0.0f);
        r = readFloat(e, "fillPaddingR", 0.0f);
        t = readFloat(e, "fillPaddingT", 0.0f);
        b = readFloat(e, "fillPaddingB", 0.0f);
    }
    w->setPadding(l, r, t, b);
    // Compared as written, so capitals matter here, unlike in the label's alignment. A missing or
    // unknown mode means crop.
    std::string const mode = text(e, "fillMode");
    w->setFillMode(mode == "stretch" ? Widget_ProgressBar::FM_STRETCH
                                     : (mode == "repeat" ? Widget_ProgressBar::FM_REPEAT : Widget_ProgressBar::FM_CROP));
    w->setRepeatStep(readFloat(e, "repeatStep", 0.1f));
}

void applyMovingTextBox(xmlNode* e, Widget_MovingTextBox* w)
{
    w->setBGTexture(readTexture(e, "texBGName"));
    // A missing font selects normal instead of keeping the one from a prototype.
    std::string const name = text(e, "font");
    w->setFont(name.empty() ? std::string("normal") : name);
    // Left is the answer for a missing or unknown direction.
    std::string const direction = lower(text(e, "textMoveDirection"));
    w->setDirection(direction == "right" ? Widget_MovingTextBox::MD_RIGHT
                                         : (direction == "up" ? Widget_MovingTextBox::MD_UP
                                                              : (direction == "down" ? Widget_MovingTextBox::MD_DOWN
                                                                                     : Widget_MovingTextBox::MD_LEFT)));
    float l = 0.0f, r = 0.0f, t = 0.0f, b = 0.0f;
    // The same scheme as the fill padding of the progress bar, with textPaddingL as the switch for
    // the separate sides. The values are passed on as read, not multiplied by the widget's size as
    // a label's are.
    if (has(e, "textPadding")) {
        l = r = t = b = readFloat(e, "textPadding", 0.0f);
    } else if (has(e, "textPaddingL")) {
        l = readFloat(e, "textPaddingL", 0.0f);
        r = readFloat(e, "textPaddingR", 0.0f);
        t = readFloat(e, "textPaddingT", 0.0f);
        b = readFloat(e, "textPaddingB", 0.0f);
    }
    w->setPadding(l, r, t, b);
    // A speed of nearly zero counts as not given and the widget keeps its own. The test is on the
    // magnitude, so a negative speed such as -0.5 is passed on.
    float const speed = readFloat(e, "speed", 0.0f);
    if (std::fabs(speed) >= 0.000001f)
        w->setSpeed(speed);
    // Without the attribute the text becomes opaque black, whatever a prototype had set.
    w->setTextColor(XML::parseColor8bit(e, "textColorRGB", Color(0, 0, 0, 255)));
    if (has(e, "bgBlendColorRGB"))
        w->setBGColor(XML::parseColor8bit(e, "bgBlendColorRGB"));
    float const scale = readFloat(e, "textScale", 0.0f);
    if (scale != 0.0f)
        w->setTextScale(scale);
}

void applySlideWheel(xmlNode* e, Widget_SlideWheel* w)
{
    // The texture and the padding are replaced in each case, while uv_scale and warp_uv leave the
    // inherited setting alone when absent.
    w->setTexture(readTexture(e, "texName"));
    if (has(e, "uv_scale"))
        w->setUVScale(readPair(e, "uv_scale"));
    if (has(e, "warp_uv"))
        w->setCurved(readBool(e, "warp_uv"));
    w->setPadding(readFloat(e, "paddingL", 0.0f), readFloat(e, "paddingR", 0.0f), readFloat(e, "paddingT", 0.0f),
                  readFloat(e, "paddingB", 0.0f));
}

} // namespace

// Picks the reader by the type tag and confirms the class with dynamic_cast, so a widget whose
// class does not match its tag is left untouched. Types without a case, such as groups and scroll
// areas, have no attributes of their own here. The parent matters to the icon list alone.
void WidgetHelper::_applyTypeAttributes(xmlNode* e, Widget* widget, Widget* parent)
{
    switch (widget->getWidgetType()) {
    case WT_PUSH_BUTTON:
        if (auto* w = dynamic_cast<Widget_PushButton*>(widget))
            applyPushButton(e, w);
        break;
    case WT_TIMED_BUTTON:
        if (auto* w = dynamic_cast<Widget_TimedButton*>(widget)) {
            // Set without a presence test: a timed button that copies a prototype must name its
            // textures and maxTime again.
            w->setActiveTexture(readTexture(e, "texActiveName"));
            w->setInactiveTexture(readTexture(e, "texInactiveName"));
            w->setMaxTime(readFloat(e, "maxTime", 0.0f));
        }
        break;
    case WT_SPINNER:
        if (auto* w = dynamic_cast<Widget_Spinner*>(widget))
            w->setTexture(readTexture(e, "texName"));
        break;
    case WT_COLOR_PICKER:
        if (auto* w = dynamic_cast<Widget_ColorPicker*>(widget))
            applyColorPicker(e, w);
        break;
    case WT_ICON_LIST:
        if (auto* w = dynamic_cast<Widget_IconList*>(widget)) {
            Vector2 const iconSize = readSizedAttribute(e, "iconSizeMM", "iconSize", "forceIconAspect");
            int const columns = readInt(e, "iconsPerRow", -1);
            // Millimetres win when the value is 0 or more; -1 means absent. Otherwise listHeight
            // is a fraction of the screen height: 0.5 on a screen 480 high gives 240. The casts
            // drop what remains after the point.
            int listHeight = 0;
            int const heightMM = readInt(e, "listHeightMM", -1);
            if (heightMM >= 0)
                listHeight = int(float(heightMM) * ScreenCoord::sRealScreenConvert.y);
            else
                listHeight = int(readFloat(e, "listHeight", 0.0f) * ScreenCoord::sScreenSize.y);
            // The position is worked out again with the size of one icon in place of the widget's
            // size, so justification lines up an icon. It replaces the earlier position even when
            // the element has no pos.
            w->setLocalPosition(_position(e, iconSize, parent));
            w->setIconListSizes(iconSize, columns, listHeight, readInt(e, "edgePadding", -1),
                                readInt(e, "iconPadding", -1));
            w->setBGTexture(readTexture(e, "texBGName"));
            w->setScrollBarTexture(readTexture(e, "texScrollBarName"));
            w->setIconHilightTexture(readTexture(e, "texIconHilightName"));
            // Icons are numbered from 0 and the first one without a texture ends the list: with
            // icon0, icon1 and icon3 given, icon3 is not reached. The number is handed to addIcon
            // along with the texture.
            for (int n = 0;; ++n) {
                char name[24];
                std::snprintf(name, sizeof(name), "icon%d", n);
                SharedPtr<Texture> const texture = readTexture(e, name);
                if (texture.isNull())
                    break;
                w->addIcon(texture, n);
            }
        }
        break;
    case WT_CANVAS:
        if (auto* w = dynamic_cast<Widget_Canvas*>(widget)) {
            // The current settings serve as defaults, so a canvas can change the duration of a tap
            // without touching its distance.
            w->setTapDuration(readFloat(e, "tapDuration", w->getTapDuration()));
            w->setTapDistance(readFloat(e, "tapDistance", w->getTapDistance()));
        }
        break;
    case WT_TOGGLE:
        if (auto* w = dynamic_cast<Widget_Toggle*>(widget))
            applyToggle(e, w);
        break;
    case WT_SLIDER:
        if (auto* w = dynamic_cast<Widget_Slider*>(widget))
            applySlider(e, w);
        break;
    case WT_LABEL:
        if (auto* w = dynamic_cast<Widget_Label*>(widget))
            applyLabel(e, w);
        break;
    case WT_PROGRESS_BAR:
        if (auto* w = dynamic_cast<Widget_ProgressBar*>(widget))
            applyProgressBar(e, w);
        break;
    case WT_MOVING_TEXT_BOX:
        if (auto* w = dynamic_cast<Widget_MovingTextBox*>(widget))
            applyMovingTextBox(e, w);
        break;
    case WT_SLIDEWHEEL:
        if (auto* w = dynamic_cast<Widget_SlideWheel*>(widget))
            applySlideWheel(e, w);
        break;
    default:
        break;
    }
}

// Runs for each widget type after its own attributes. Only attributes that are present are
// applied, so a prototype's visibility, orientation and layer carry over.
void WidgetHelper::_applyCommonAttributes(xmlNode* e, Widget* widget)
{
    if (has(e, "visible"))
        widget->setVisible(readBool(e, "visible"));
    if (has(e, "enabled"))
        widget->setEnabled(readBool(e, "enabled"));
    if (has(e, "orientation")) {
        // Case does not matter, and an unknown word means portrait up.
        std::string const value = lower(text(e, "orientation"));
        widget->setOrientation(value == "portrait_down"    ? WO_PORTRAIT_DOWN
                               : value == "landscape_up"   ? WO_LANDSCAPE_UP
                               : value == "landscape_down" ? WO_LANDSCAPE_DOWN
                                                           : WO_PORTRAIT_UP);
    }
    if (has(e, "layer")) {
        // A negative layer becomes 1, the same as the default for reading; 0 is accepted as it is.
        int const layer = readInt(e, "layer", 1);
        widget->setLayer(layer < 0 ? 1 : layer);
    }
}

} // namespace Tavrin
