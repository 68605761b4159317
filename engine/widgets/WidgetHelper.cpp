// The layout loader: discovers a layout's chain of bases, builds it deepest
// first, copies prototypes and reads each widget type's attributes.
#include "engine/widgets/WidgetHelper.h"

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

std::string WidgetHelper::texturePath;
std::map<std::string, Widget*> WidgetHelper::mPrototypes;
std::map<std::string, WidgetHelper::LoadPassThroughParams> WidgetHelper::mCallbackMap;
std::vector<std::string> WidgetHelper::mFilesToRead;
std::string WidgetHelper::mChainRequest;
bool WidgetHelper::mChainBuilt = false;

char const* const WidgetHelper::textureTags[numTextureTags] = {
    "texName",       "texNormalName",    "texHilightName",       "texActiveName",     "texInactiveName",
    "texBGName",     "texSwatchName",    "texSwatchHilightName", "texScrollBarName",  "texIconHilightName",
    "texOnName",     "texOffName",       "texHandleName",
};

namespace {

bool has(xmlNode* node, char const* name)
{
    std::string ignored;
    return XML::readAttribute(node, name, ignored);
}

std::string text(xmlNode* node, char const* name)
{
    return XML::parseString(node, name);
}

std::string lower(std::string value)
{
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return value;
}

int readInt(xmlNode* node, char const* name, int fallback)
{
    std::string value;
    if (!XML::readAttribute(node, name, value))
        return fallback;
    int number = 0;
    NumberScan::readInts(value.c_str(), &number, 1);
    return number;
}

float readFloat(xmlNode* node, char const* name, float fallback)
{
    return XML::parseFloat(node, name, fallback);
}

bool readBool(xmlNode* node, char const* name)
{
    return XML::parseBool(node, name, false);
}

Vector2 readPair(xmlNode* node, char const* name)
{
    float values[2] = {0.0f, 0.0f};
    std::string value;
    if (XML::readAttribute(node, name, value))
        NumberScan::readFloats(value.c_str(), values, 2);
    return Vector2(values[0], values[1]);
}

// Fractions of the screen plus whole pixels; fewer than three numbers give no pixels.
Vector2 readScreenCoord(xmlNode* node, char const* name)
{
    std::string value;
    if (!XML::readAttribute(node, name, value))
        return Vector2();
    float all[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int const read = NumberScan::readFloats(value.c_str(), all, 4);
    Vector2 const pixels = read >= 3 ? Vector2(std::trunc(all[2]), std::trunc(all[3])) : Vector2();
    Vector2 const screen = ScreenCoord::sScreenSize;
    return Vector2(all[0] * screen.x + pixels.x, all[1] * screen.y + pixels.y);
}

Vector2 readMillimetres(xmlNode* node, char const* name)
{
    if (!has(node, name))
        return Vector2();
    return readPair(node, name) * ScreenCoord::sRealScreenConvert;
}

SharedPtr<Texture> readTexture(xmlNode* node, char const* name)
{
    std::string const value = text(node, name);
    if (value.empty())
        return SharedPtr<Texture>();
    return TextureManager::getInstancePtr()->getTexture(WidgetHelper::texturePath + value, SharedPtr<Callback>(),
                                                        FileManager::PLATFORM_TAGGED_FIRST, false);
}

Vector2 drawnSize(Widget* widget)
{
    return widget->getDrawnSize();
}

// A size given in millimetres or as a screen coordinate, with an optional aspect.
Vector2 readSizedAttribute(xmlNode* node, char const* mm, char const* plain, char const* aspect)
{
    Vector2 size = readMillimetres(node, mm);
    if (size == Vector2()) {
        size = readScreenCoord(node, plain);
        if (has(node, aspect)) {
            float const ratio = XML::parseAspectRatio(node, aspect);
            size.y = ratio != 0.0f ? size.x / ratio : 0.0f;
        }
    }
    return size;
}

Widget* makeWidget(int type, int id, Vector2 position, Vector2 size)
{
    switch (type) {
    case WT_CLASSIC_CONTROLS:
        return new Widget_ClassicControls(id, position, size);
    case WT_PUSH_BUTTON:
        return new Widget_PushButton(id, position, size);
    case WT_TIMED_BUTTON:
        return new Widget_TimedButton(id, position, size);
    case WT_SPINNER:
        return new Widget_Spinner(id, position, size);
    case WT_COLOR_PICKER:
        return new Widget_ColorPicker(id, position, size);
    case WT_ICON_LIST:
        return new Widget_IconList(id, position, size);
    case WT_CANVAS:
        return new Widget_Canvas(id, position, size);
    case WT_TOGGLE:
        return new Widget_Toggle(id, position, size);
    case WT_SLIDER:
        return new Widget_Slider(id, position, size);
    case WT_LABEL:
        return new Widget_Label(id, position, size);
    case WT_PROGRESS_BAR:
        return new Widget_ProgressBar(id, position, size);
    case WT_MOVING_TEXT_BOX:
        return new Widget_MovingTextBox(id, position, size);
    case WT_SLIDEWHEEL:
        return new Widget_SlideWheel(id, position, size);
    case WT_SCROLLABLE_SET:
        return new Widget_ScrollableSet(id, position, size);
    case WT_SCROLLABLE_GROUP:
        return new Widget_ScrollableGroup(id, position, size);
    case WT_GROUP:
        return new Widget_Group(id, position, size);
    case WT_FINGER_CATCHER:
        return new Widget_FingerCatcher(id, position, size);
    default:
        return nullptr; // the manipulator has no layout constructor
    }
}

// Member-wise, through the class's own copy; the target keeps its name and
// its place in the live lists of managers, groups and scroll areas.
template <class T>
bool copyAs(Widget* target, Widget const* source)
{
    T* to = dynamic_cast<T*>(target);
    T const* from = dynamic_cast<T const*>(source);
    if (!to || !from)
        return false;
    *to = *from;
    return true;
}

bool copyWidget(int type, Widget* target, Widget const* source)
{
    switch (type) {
    case WT_CLASSIC_CONTROLS:
        return copyAs<Widget_ClassicControls>(target, source);
    case WT_PUSH_BUTTON:
        return copyAs<Widget_PushButton>(target, source);
    case WT_TIMED_BUTTON:
        return copyAs<Widget_TimedButton>(target, source);
    case WT_SPINNER:
        return copyAs<Widget_Spinner>(target, source);
    case WT_COLOR_PICKER:
        return copyAs<Widget_ColorPicker>(target, source);
    case WT_ICON_LIST:
        return copyAs<Widget_IconList>(target, source);
    case WT_CANVAS:
        return copyAs<Widget_Canvas>(target, source);
    case WT_TOGGLE:
        return copyAs<Widget_Toggle>(target, source);
    case WT_SLIDER:
        return copyAs<Widget_Slider>(target, source);
    case WT_LABEL:
        return copyAs<Widget_Label>(target, source);
    case WT_PROGRESS_BAR:
        return copyAs<Widget_ProgressBar>(target, source);
    case WT_MOVING_TEXT_BOX:
        return copyAs<Widget_MovingTextBox>(target, source);
    case WT_SLIDEWHEEL:
        return copyAs<Widget_SlideWheel>(target, source);
    case WT_SCROLLABLE_SET:
        return copyAs<Widget_ScrollableSet>(target, source);
    case WT_SCROLLABLE_GROUP:
        return copyAs<Widget_ScrollableGroup>(target, source);
    case WT_GROUP:
        return copyAs<Widget_Group>(target, source);
    case WT_FINGER_CATCHER:
        return copyAs<Widget_FingerCatcher>(target, source);
    default:
        return false;
    }
}

void applyPushButton(xmlNode* e, Widget_PushButton* w)
{
    if (has(e, "texNormalName"))
        w->setNormalTexture(readTexture(e, "texNormalName"));
    if (has(e, "texHilightName"))
        w->setHilightTexture(readTexture(e, "texHilightName"));
    if (!text(e, "font").empty())
        w->setFont(text(e, "font"));
    if (!text(e, "text").empty())
        w->setText(TextManager::getString(text(e, "text")));
    if (!text(e, "textNT").empty())
        w->setText(text(e, "textNT"));
    if (has(e, "reactOnDown"))
        w->setReactOnDown(readBool(e, "reactOnDown"));
    if (has(e, "angleDegrees"))
        w->setRotation(readFloat(e, "angleDegrees", 0.0f));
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
    if (has(e, "edgePadding")) {
        float const v = readFloat(e, "edgePadding", 0.0f);
        w->setEdgePadding(Vector2(v, v));
    } else if (has(e, "edgePaddingRelative")) {
        float const v = readFloat(e, "edgePaddingRelative", 0.0f);
        w->setEdgePadding(Vector2(v * size.x, v * size.y));
    }
    if (has(e, "edgePaddingH"))
        w->setEdgePadding(Vector2(readFloat(e, "edgePaddingH", 0.0f), w->getEdgePadding().y));
    else if (has(e, "edgePaddingRelativeH"))
        w->setEdgePadding(Vector2(readFloat(e, "edgePaddingRelativeH", 0.0f) * size.x, w->getEdgePadding().y));
    if (has(e, "edgePaddingV"))
        w->setEdgePadding(Vector2(w->getEdgePadding().x, readFloat(e, "edgePaddingV", 0.0f)));
    else if (has(e, "edgePaddingRelativeV"))
        w->setEdgePadding(Vector2(w->getEdgePadding().x, readFloat(e, "edgePaddingRelativeV", 0.0f) * size.y));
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
    w->setColumnCount(readInt(e, "columnCount", -1));
    w->setRowCount(readInt(e, "rowCount", -1));
    w->setEdgeAmount(readFloat(e, "edgeAmount", 0.0f));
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
    if (hasOn || hasOff)
        w->setTexts(hasOn ? on : std::string(), hasOff ? off : std::string());
    if (has(e, "texOnName"))
        w->setTextureOn(readTexture(e, "texOnName"));
    if (has(e, "texOffName"))
        w->setTextureOff(readTexture(e, "texOffName"));
    if (has(e, "align"))
        w->setTextPlacement(lower(text(e, "align")) == "leftright" ? Widget_Toggle::TP_BESIDE
                                                                   : Widget_Toggle::TP_RIGHT_COLUMN);
    if (has(e, "textColorRGB"))
        w->setTextColor(XML::parseColor8bit(e, "textColorRGB"));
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
    w->setRange(readFloat(e, "minSlideVal", w->getMinimum()), readFloat(e, "maxSlideVal", w->getMaximum()),
                readFloat(e, "slideStep", w->getStep()));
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
    bool anyPadding = false;
    for (char const* name : paddings)
        anyPadding = anyPadding || has(e, name);
    if (anyPadding) {
        float const all = readFloat(e, "textPadding", 0.0f);
        float l = readFloat(e, "paddingL", all);
        float r = readFloat(e, "paddingR", all);
        float t = readFloat(e, "paddingT", all);
        float b = readFloat(e, "paddingB", all);
        if (has(e, "paddingV"))
            t = b = readFloat(e, "paddingV", 0.0f);
        if (has(e, "paddingH"))
            l = r = readFloat(e, "paddingH", 0.0f);
        Vector2 const size = drawnSize(w);
        w->setPadding(l * size.x, r * size.x, t * size.y, b * size.y);
    }
    if (has(e, "angleDegrees"))
        w->setRotation(readFloat(e, "angleDegrees", 0.0f));
    if (has(e, "bgBlendColorRGBA"))
        w->setBGColor(Color::parseColorFromStringRGBA(text(e, "bgBlendColorRGBA")));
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
    float const scale = readFloat(e, "textScale", 0.0f);
    if (scale != 0.0f)
        w->setBaseTextScale(scale);
}

void applyProgressBar(xmlNode* e, Widget_ProgressBar* w)
{
    for (int n = 0;; ++n) {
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
    if (has(e, "fillPadding")) {
        l = r = t = b = readFloat(e, "fillPadding", 0.0f);
    } else if (has(e, "fillPaddingL")) {
        l = readFloat(e, "fillPaddingL", 0.0f);
        r = readFloat(e, "fillPaddingR", 0.0f);
        t = readFloat(e, "fillPaddingT", 0.0f);
        b = readFloat(e, "fillPaddingB", 0.0f);
    }
    w->setPadding(l, r, t, b);
    std::string const mode = text(e, "fillMode");
    w->setFillMode(mode == "stretch" ? Widget_ProgressBar::FM_STRETCH
                                     : (mode == "repeat" ? Widget_ProgressBar::FM_REPEAT : Widget_ProgressBar::FM_CROP));
    w->setRepeatStep(readFloat(e, "repeatStep", 0.1f));
}

void applyMovingTextBox(xmlNode* e, Widget_MovingTextBox* w)
{
    w->setBGTexture(readTexture(e, "texBGName"));
    std::string const name = text(e, "font");
    w->setFont(name.empty() ? std::string("normal") : name);
    std::string const direction = lower(text(e, "textMoveDirection"));
    w->setDirection(direction == "right" ? Widget_MovingTextBox::MD_RIGHT
                                         : (direction == "up" ? Widget_MovingTextBox::MD_UP
                                                              : (direction == "down" ? Widget_MovingTextBox::MD_DOWN
                                                                                     : Widget_MovingTextBox::MD_LEFT)));
    float l = 0.0f, r = 0.0f, t = 0.0f, b = 0.0f;
    if (has(e, "textPadding")) {
        l = r = t = b = readFloat(e, "textPadding", 0.0f);
    } else if (has(e, "textPaddingL")) {
        l = readFloat(e, "textPaddingL", 0.0f);
        r = readFloat(e, "textPaddingR", 0.0f);
        t = readFloat(e, "textPaddingT", 0.0f);
        b = readFloat(e, "textPaddingB", 0.0f);
    }
    w->setPadding(l, r, t, b);
    float const speed = readFloat(e, "speed", 0.0f);
    if (std::fabs(speed) >= 0.000001f)
        w->setSpeed(speed);
    w->setTextColor(XML::parseColor8bit(e, "textColorRGB", Color(0, 0, 0, 255)));
    if (has(e, "bgBlendColorRGB"))
        w->setBGColor(XML::parseColor8bit(e, "bgBlendColorRGB"));
    float const scale = readFloat(e, "textScale", 0.0f);
    if (scale != 0.0f)
        w->setTextScale(scale);
}

void applySlideWheel(xmlNode* e, Widget_SlideWheel* w)
{
    w->setTexture(readTexture(e, "texName"));
    if (has(e, "uv_scale"))
        w->setUVScale(readPair(e, "uv_scale"));
    if (has(e, "warp_uv"))
        w->setCurved(readBool(e, "warp_uv"));
    w->setPadding(readFloat(e, "paddingL", 0.0f), readFloat(e, "paddingR", 0.0f), readFloat(e, "paddingT", 0.0f),
                  readFloat(e, "paddingB", 0.0f));
}

} // namespace

void WidgetHelper::loadWidgetsXML(std::string const& path, WidgetManager* manager, SharedPtr<Callback> callback)
{
    if (mCallbackMap.count(path) != 0 || !mFilesToRead.empty()) {
        // Never leave a caller waiting: the first request goes on, this one is refused.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: '%s' is requested while a layout chain is still being built; refused",
                       path.c_str());
        bool built = false;
        if (!callback.isNull())
            callback->invoke(&built);
        return;
    }
    mCallbackMap[path] = LoadPassThroughParams{manager, callback};
    mChainRequest = path;
    mChainBuilt = false;
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new Callback(&WidgetHelper::_discoveryRead)),
                                            PropertyList(), FileManager::PLATFORM_TAGGED_FIRST);
}

void WidgetHelper::_discoveryRead(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    mFilesToRead.push_back(read->path);
    std::string base;
    if (read->buffer) {
        xmlDoc* doc = xmlReadMemory(read->buffer, int(read->length), nullptr, nullptr, XML_PARSE_NONET);
        xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
        if (root && std::strcmp(reinterpret_cast<char const*>(root->name), "Widgets") == 0)
            base = text(root, "baseLayoutFile");
        if (doc)
            xmlFreeDoc(doc);
        delete[] read->buffer;
        read->buffer = nullptr;
    }
    // A chain that comes back to one of its own files would never end.
    if (!base.empty() && std::find(mFilesToRead.begin(), mFilesToRead.end(), base) != mFilesToRead.end()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: '%s' names '%s' as its base, which is already in the chain; ignored",
                       read->path.c_str(), base.c_str());
        base.clear();
    }
    if (!base.empty()) {
        FileManager::getInstancePtr()->readFile(base, SharedPtr<Callback>(new Callback(&WidgetHelper::_discoveryRead)),
                                                PropertyList(), FileManager::PLATFORM_PLAIN_ONLY);
        return;
    }
    _readNextToBuild();
}

void WidgetHelper::_readNextToBuild()
{
    if (mFilesToRead.empty())
        return;
    std::string const name = mFilesToRead.back();
    FileManager::getInstancePtr()->readFile(name, SharedPtr<Callback>(new Callback(&WidgetHelper::_buildRead)),
                                            PropertyList(), FileManager::PLATFORM_PLAIN_ONLY);
}

void WidgetHelper::_buildRead(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (mFilesToRead.empty()) {
        delete[] read->buffer;
        return;
    }
    std::string const name = mFilesToRead.back();
    mFilesToRead.pop_back();
    auto const pending = mCallbackMap.find(mChainRequest);
    WidgetManager* manager = pending != mCallbackMap.end() ? pending->second.manager : nullptr;
    bool built = false;
    if (read->buffer && manager)
        built = _processFile(read->buffer, read->length, manager, name);
    else if (!read->buffer)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: layout '%s' could not be read", name.c_str());
    delete[] read->buffer;
    read->buffer = nullptr;
    if (mFilesToRead.empty()) {
        _finish(name, built);
        return;
    }
    _readNextToBuild();
}

void WidgetHelper::_finish(std::string const& name, bool built)
{
    std::string const plain = PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(name);
    auto found = mCallbackMap.find(plain);
    if (found == mCallbackMap.end())
        found = mCallbackMap.find(mChainRequest);
    if (found != mCallbackMap.end()) {
        SharedPtr<Callback> const callback = found->second.callback;
        mCallbackMap.erase(found);
        if (!callback.isNull())
            callback->invoke(&built);
    }
    _freePrototypes();
}

void WidgetHelper::_freePrototypes()
{
    for (auto& entry : mPrototypes)
        delete entry.second;
    mPrototypes.clear();
}

bool WidgetHelper::_processFile(char const* buffer, unsigned length, WidgetManager* manager, std::string const& name)
{
    xmlDoc* doc = xmlReadMemory(buffer, int(length), nullptr, nullptr, XML_PARSE_NONET);
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root || std::strcmp(reinterpret_cast<char const*>(root->name), "Widgets") != 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: layout '%s' %s; nothing is built from it",
                       name.c_str(), root ? "has another root than Widgets" : "does not parse");
        if (doc)
            xmlFreeDoc(doc);
        return false;
    }
    texturePath = text(root, "texturePath");
    _buildPrototypes(root, manager);
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<char const*>(child->name), "Widget") == 0)
            _buildWidget(child, manager);
    }
    xmlFreeDoc(doc);
    return true;
}

void WidgetHelper::_buildPrototypes(xmlNode* root, WidgetManager*)
{
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE
            || std::strcmp(reinterpret_cast<char const*>(child->name), "WidgetPrototype") != 0)
            continue;
        std::string const name = text(child, "name");
        WidgetType type;
        if (!Widget::getWidgetTypeFromString(text(child, "type"), type)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: prototype '%s' has no known type; skipped", name.c_str());
            continue;
        }
        auto const found = mPrototypes.find(name);
        Widget* existing = found != mPrototypes.end() ? found->second : nullptr;
        // The same name with another type would read one type's attributes into another.
        if (existing && existing->getWidgetType() != type) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: prototype '%s' is defined again with another type; the first stays",
                           name.c_str());
            continue;
        }
        bool created = false;
        Widget* widget = _createOrUpdate(child, type, -1, existing, nullptr, created);
        if (widget && created)
            mPrototypes[name] = widget;
    }
}

void WidgetHelper::_buildWidget(xmlNode* element, WidgetManager* manager)
{
    WidgetType type;
    if (!Widget::getWidgetTypeFromString(text(element, "type"), type)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: a widget of unknown type '%s' is skipped", text(element, "type").c_str());
        return;
    }
    int const parentId = readInt(element, "parent", -1);
    Widget* parent = parentId >= 0 ? manager->getWidget(parentId) : nullptr;
    int const id = readInt(element, "id", -1);
    Widget* existing = id >= 0 ? manager->getWidget(id) : nullptr;
    if (existing && existing->getWidgetType() != type) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: widget %d exists with another type; the element is ignored", id);
        return;
    }
    bool created = false;
    Widget* widget = _createOrUpdate(element, type, id, existing, parent, created);
    if (!widget || !created)
        return;
    int priority = readInt(element, "priority", 0);
    if (priority < 0)
        priority = 0;
    manager->addWidget(widget, priority);
}

Widget* WidgetHelper::_createOrUpdate(xmlNode* element, int type, int id, Widget* existing, Widget* parent,
                                      bool& created)
{
    created = false;
    Widget* widget = existing;
    if (existing) {
        // A prototype updated in place keeps its position and size.
        if (id >= 0) {
            Vector2 const size = _size(element, existing);
            Vector2 const position = _position(element, size, parent);
            if (has(element, "pos"))
                existing->setLocalPosition(position);
            if (has(element, "size"))
                existing->setBaseSize(size);
        }
    } else {
        Vector2 const size = _size(element, nullptr);
        Vector2 const position = _position(element, size, parent);
        widget = makeWidget(type, id, position, size);
        if (!widget) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: widget %d of type %d cannot be made from a layout", id, type);
            return nullptr;
        }
        created = true;
        _copyPrototype(element, widget);
        Vector2 const ownSize = _size(element, widget);
        Vector2 const ownPosition = _position(element, ownSize, parent);
        if (has(element, "pos"))
            widget->setLocalPosition(ownPosition);
        if (has(element, "size"))
            widget->setBaseSize(ownSize);
    }
    _applyTypeAttributes(element, widget, parent);
    _applyCommonAttributes(element, widget);
    return widget;
}

void WidgetHelper::_copyPrototype(xmlNode* element, Widget* widget)
{
    std::string name;
    if (!XML::readAttribute(element, "prototype", name))
        return;
    auto const found = mPrototypes.find(name);
    if (found == mPrototypes.end()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: prototype '%s' is not defined; nothing is copied", name.c_str());
        return;
    }
    if (found->second == widget || found->second->getWidgetType() != widget->getWidgetType()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: prototype '%s' is of another type; nothing is copied", name.c_str());
        return;
    }
    copyWidget(widget->getWidgetType(), widget, found->second);
}

Vector2 WidgetHelper::_size(xmlNode* element, Widget* existing)
{
    Vector2 size = readMillimetres(element, "sizeMM");
    if (size != Vector2())
        return size;
    size = readScreenCoord(element, "size");
    bool const force = has(element, "forceAspect");
    bool const keep = has(element, "keepAspect");
    if (!force && !keep)
        return size;
    float aspect = force ? XML::parseAspectRatio(element, "forceAspect") : 1.0f;
    if (readBool(element, "keepAspect") && existing && existing->getBaseSize().y != 0.0f)
        aspect = existing->getBaseSize().x / existing->getBaseSize().y;
    std::string const basis = lower(text(element, "aspectBasis"));
    if (basis == "height" || basis == "y")
        size.x = size.y * aspect;
    else
        size.y = aspect != 0.0f ? size.x / aspect : 0.0f;
    return size;
}

Vector2 WidgetHelper::_position(xmlNode* element, Vector2 size, Widget* parent)
{
    Vector2 p;
    if (parent) {
        Vector2 const ps = drawnSize(parent);
        p = parent->mLocalPosition;
        if (readBool(element, "parentSizeOffsetX"))
            p.x += ps.x;
        if (readBool(element, "parentSizeOffsetY"))
            p.y += ps.y;
        if (readBool(element, "parentLineUpX"))
            p.x += (size.x + ps.x) * 0.5f;
        if (readBool(element, "parentLineUpY"))
            p.y += (size.y + ps.y) * 0.5f;
        Vector2 const world = parent->getWorldPosition();
        if (has(element, "posByParentSize")) {
            p = world + ps * readPair(element, "posByParentSize") - ps * 0.5f;
        } else if (has(element, "justifyWidgetByParent")) {
            Vector2 const f = readPair(element, "justifyWidgetByParent");
            p = world - ps * 0.5f + ps * f - (f - Vector2(0.5f, 0.5f)) * size;
        }
    }
    if (has(element, "justifyWidget")) {
        Vector2 const f = readPair(element, "justifyWidget");
        p = f * ScreenCoord::sScreenSize - (f - Vector2(0.5f, 0.5f)) * size;
    }
    return p + readScreenCoord(element, "pos");
}

void WidgetHelper::_applyTypeAttributes(xmlNode* e, Widget* widget, Widget* parent)
{
    switch (widget->getWidgetType()) {
    case WT_PUSH_BUTTON:
        if (auto* w = dynamic_cast<Widget_PushButton*>(widget))
            applyPushButton(e, w);
        break;
    case WT_TIMED_BUTTON:
        if (auto* w = dynamic_cast<Widget_TimedButton*>(widget)) {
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
            int listHeight = 0;
            int const heightMM = readInt(e, "listHeightMM", -1);
            if (heightMM >= 0)
                listHeight = int(float(heightMM) * ScreenCoord::sRealScreenConvert.y);
            else
                listHeight = int(readFloat(e, "listHeight", 0.0f) * ScreenCoord::sScreenSize.y);
            w->setLocalPosition(_position(e, iconSize, parent));
            w->setIconListSizes(iconSize, columns, listHeight, readInt(e, "edgePadding", -1),
                                readInt(e, "iconPadding", -1));
            w->setBGTexture(readTexture(e, "texBGName"));
            w->setScrollBarTexture(readTexture(e, "texScrollBarName"));
            w->setIconHilightTexture(readTexture(e, "texIconHilightName"));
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

void WidgetHelper::_applyCommonAttributes(xmlNode* e, Widget* widget)
{
    if (has(e, "visible"))
        widget->setVisible(readBool(e, "visible"));
    if (has(e, "enabled"))
        widget->setEnabled(readBool(e, "enabled"));
    if (has(e, "orientation")) {
        std::string const value = lower(text(e, "orientation"));
        widget->setOrientation(value == "portrait_down"    ? WO_PORTRAIT_DOWN
                               : value == "landscape_up"   ? WO_LANDSCAPE_UP
                               : value == "landscape_down" ? WO_LANDSCAPE_DOWN
                                                           : WO_PORTRAIT_UP);
    }
    if (has(e, "layer")) {
        int const layer = readInt(e, "layer", 1);
        widget->setLayer(layer < 0 ? 1 : layer);
    }
}

bool WidgetHelper::getTextureNames(std::string const& path, std::vector<std::string>& names)
{
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root || std::strcmp(reinterpret_cast<char const*>(root->name), "Widgets") != 0) {
        if (doc)
            xmlFreeDoc(doc);
        return false;
    }
    texturePath = text(root, "texturePath");
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<char const*>(child->name), "Widget") != 0)
            continue;
        for (char const* tag : textureTags) {
            std::string const value = text(child, tag);
            if (!value.empty()) {
                names.push_back(texturePath + value);
                break;
            }
        }
    }
    xmlFreeDoc(doc);
    return true;
}

} // namespace Tavrin
