// The widget base: bounds and angle from the node's transform, the layout type
// names, and finger answers that never take a finger and give one back at once.
#include "engine/widgets/Widget.h"

#include "engine/graphics/FontManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_ScrollableGroup.h"

#include <cstdio>
#include <utility>

namespace Tavrin {

// Supplies the default behaviour that concrete widgets override, and keeps a stored screen box in
// step with the node's transform. The setters for position, scale, size and orientation pass
// through _updateAABB, which rebuilds the box from the local scale, base size, orientation and
// world position. Drawing with an offset stores that offset and then calls the virtual draw. The
// destructor has managers, groups and scroll areas drop their pointers to the widget before its
// memory goes. The table below turns layout type names into kinds for getWidgetTypeFromString.
std::map<std::string, WidgetType> Widget::widgetEnumMap = {
    {"WT_CLASSIC_CONTROLS", WT_CLASSIC_CONTROLS},
    {"WT_PUSH_BUTTON", WT_PUSH_BUTTON},
    {"WT_TIMED_BUTTON", WT_TIMED_BUTTON},
    {"WT_SPINNER", WT_SPINNER},
    {"WT_COLOR_PICKER", WT_COLOR_PICKER},
    {"WT_ICON_LIST", WT_ICON_LIST},
    {"WT_CANVAS", WT_CANVAS},
    {"WT_MANIPULATOR", WT_MANIPULATOR},
    {"WT_TOGGLE", WT_TOGGLE},
    {"WT_SLIDER", WT_SLIDER},
    {"WT_LABEL", WT_LABEL},
    {"WT_PROGRESS_BAR", WT_PROGRESS_BAR},
    {"WT_MOVING_TEXT_BOX", WT_MOVING_TEXT_BOX},
    {"WT_SLIDEWHEEL", WT_SLIDEWHEEL},
    {"WT_SCROLLABLE_SET", WT_SCROLLABLE_SET},
    {"WT_SCROLLABLE_GROUP", WT_SCROLLABLE_GROUP},
    {"WT_GROUP", WT_GROUP},
    {"WT_FINGER_CATCHER", WT_FINGER_CATCHER},
};

Widget::Widget(int id, unsigned widgetTypeValue, Vector2 position, Vector2 size, WidgetOrientation orient,
               int layer)
    : DrawableNode(_generateWidgetName(id), -1)
    , widgetType(static_cast<WidgetType>(widgetTypeValue))
    , orientation(orient)
    , visible(true)
    , enabled(true)
    , baseSize(size)
    , bounds()
    , snapByCenter(false)
    , customizable(true)
    , customizeArea()
    , widgetMgr(nullptr)
    , fontName()
    , font(nullptr)
    , drawOffset()
{
    // Widget's own versions run here, which is what makes the bounds valid.
    Widget::setLayer(layer);
    Widget::setLocalPosition(position);
    // Recomputes the box with the scale at 1, replacing whatever the position call produced. Both
    // calls read orientation and baseSize, so those must already be initialised.
    Widget::setLocalScale(Vector2(1.0f, 1.0f));
}

Widget::~Widget()
{
    // Subclass parts are already destroyed here, so a virtual call on this pointer would reach
    // Widget's own version.
    WidgetManager::_widgetDestroyed(this);
    // Groups and scroll areas hold their members and content by pointer too.
    Widget_Group::_widgetDestroyed(this);
    Widget_ScrollableGroup::_widgetDestroyed(this);
}

void Widget::setLocalPosition(Vector2 const& position)
{
    DrawableNode::setLocalPosition(position);
    _updateAABB();
}

void Widget::setLocalScale(Vector2 const& scale)
{
    DrawableNode::setLocalScale(scale);
    _updateAABB();
}

// The box is left alone because _updateAABB reads no angle: it stays axis-aligned however the
// widget is turned.
void Widget::setLocalAngle(float const& angle)
{
    DrawableNode::setLocalAngle(angle);
}

void Widget::applyPositionOffset(Vector2 const& offset)
{
    DrawableNode::applyPositionOffset(offset);
    _updateAABB();
}

void Widget::applyScaleOffset(Vector2 const& offset)
{
    DrawableNode::applyScaleOffset(offset);
}

void Widget::applyAngleOffset(float const& offset)
{
    DrawableNode::applyAngleOffset(offset);
}

void Widget::setLayer(int layer)
{
    mLayer = layer;
}

void Widget::draw(SpriteBatch*) {}

void Widget::setBaseSize(Vector2 size)
{
    baseSize = size;
    _updateAABB();
}

void Widget::setRotation(float degrees)
{
    setLocalAngle(degrees * 0.017453292f);
}

void Widget::setEnabled(bool isEnabled)
{
    enabled = isEnabled;
}

void Widget::reset() {}

void Widget::setFont(std::string const& name)
{
    // Stored first, because reloadFont looks the font up by this field.
    fontName = name;
    reloadFont();
}

void Widget::reloadFont()
{
    // Asked again by name: the fonts may have been replaced since the last look-up.
    font = FontManager::getInstancePtr()->getFont(fontName);
}

bool Widget::update(float, WidgetActionRet&)
{
    return false;
}

bool Widget::acceptNewFingerDown(int, FingerInfo*)
{
    return false;
}

bool Widget::acceptNewFingerEntered(int, FingerInfo*)
{
    return false;
}

// A subclass that accepts fingers but keeps this default loses the finger at the first reported
// move.
bool Widget::releaseFingerMoved(int, FingerInfo*)
{
    return true;
}

bool Widget::releaseFingerStayed(int, FingerInfo*)
{
    return true;
}

void Widget::releaseFingerUp(int, FingerInfo*) {}

bool Widget::releaseFingerLeft(int, FingerInfo*)
{
    return true;
}

void Widget::notifyFingerLost(int, FingerInfo*) {}

// Not virtual: subclasses override the one-argument draw and read drawOffset there, so it must be
// set first. Such an override hides this overload when called through the subclass type.
void Widget::draw(SpriteBatch* batch, Vector2 offset)
{
    drawOffset = offset;
    draw(batch);
}

void Widget::setWidgetMgr(WidgetManager* manager)
{
    widgetMgr = manager;
}

void Widget::setOrientation(WidgetOrientation value)
{
    orientation = value;
    _updateAABB();
}

Vector2 Widget::getDrawnSize() const
{
    return Vector2(mLocalScale.x * baseSize.x, mLocalScale.y * baseSize.y);
}

void Widget::_updateAABB()
{
    float hx = mLocalScale.x * baseSize.x * 0.5f;
    float hy = mLocalScale.y * baseSize.y * 0.5f;
    // Landscape turns the box a quarter: a 100 by 40 widget at scale 1 has half extents 50 and 20,
    // swapped to 20 and 50, so centred on (200, 100) it spans (180, 50) to (220, 150).
    if (orientation == WO_LANDSCAPE_DOWN || orientation == WO_LANDSCAPE_UP)
        std::swap(hx, hy);
    // The local scale, not the world scale, sizes the box.
    Vector2 const centre = getWorldPosition();
    bounds = AABB(Vector2(centre.x - hx, centre.y - hy), Vector2(centre.x + hx, centre.y + hy));
}

float Widget::_getAngle()
{
    float degrees;
    switch (orientation) {
    case WO_PORTRAIT_DOWN:
        degrees = 180.0f;
        break;
    case WO_PORTRAIT_UP:
        degrees = 0.0f;
        break;
    case WO_LANDSCAPE_DOWN:
        degrees = 270.0f;
        break;
    // Takes WO_LANDSCAPE_UP and any value not listed above.
    default:
        degrees = 90.0f;
        break;
    }
    // For example, WO_LANDSCAPE_DOWN with a world angle of 2 radians gives 270 + 114.6 = 384.6,
    // wrapped to 24.6 degrees and returned as about 0.43. Exactly 360 is not wrapped.
    degrees += getWorldAngle() * 57.2957763671875f;
    // One wrap only: world angles stay within a turn of zero in practice.
    if (degrees > 360.0f)
        degrees -= 360.0f;
    else if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees * 0.01745329238474369f;
}

std::string Widget::_generateWidgetName(int id)
{
    // The longest int, -2147483648, needs 12 characters with its terminator, so no id is cut
    // short.
    char text[16];
    std::snprintf(text, sizeof(text), "%i", id);
    return text;
}

bool Widget::getWidgetTypeFromString(std::string name, WidgetType& out)
{
    // Uses find because operator[] would insert an unknown name into the shared table.
    auto const found = widgetEnumMap.find(name);
    if (found == widgetEnumMap.end())
        return false;
    out = found->second;
    return true;
}

} // namespace Tavrin
