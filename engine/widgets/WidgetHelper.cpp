// The layout loader: discovers a layout's chain of bases, builds it deepest
// first and copies prototypes; each widget type's attributes are read in
// WidgetHelperAttributes.cpp.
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

// Loads a layout in two passes over its chain of base files. Discovery reads the requested file,
// then its base, and so on, pushing the path of each onto a list; the build pass takes paths from
// the back of that list, reads each file again and makes its widgets, so a base exists before the
// layout that refines it. Both passes run through file callbacks that find their state in the
// static members, which describe a single chain. Prototypes gathered on the way serve the later
// files too and are deleted at the end.
std::string WidgetHelper::texturePath;
// Owns the prototypes; they are not given to a manager, so _freePrototypes has to delete them.
std::map<std::string, Widget*> WidgetHelper::mPrototypes;
// Keyed by the path as the caller gave it. An entry lives from the request until _finish, and its
// presence marks the path as pending.
std::map<std::string, WidgetHelper::LoadPassThroughParams> WidgetHelper::mCallbackMap;
// Requested file first, deepest base last. While it has entries, loadWidgetsXML refuses new
// requests.
std::vector<std::string> WidgetHelper::mFilesToRead;
std::string WidgetHelper::mChainRequest;
bool WidgetHelper::mChainBuilt = false;

// The order matters to getTextureNames, which takes the first tag that has a value. A list shorter
// than numTextureTags would leave null pointers at its end.
char const* const WidgetHelper::textureTags[numTextureTags] = {
    "texName",       "texNormalName",    "texHilightName",       "texActiveName",     "texInactiveName",
    "texBGName",     "texSwatchName",    "texSwatchHilightName", "texScrollBarName",  "texIconHilightName",
    "texOnName",     "texOffName",       "texHandleName",
};

namespace {

// The caller owns the result. A type added here needs its case in copyWidget as well, or its
// prototypes copy nothing.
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

// The type picks the concrete class, because assigning through a base class would copy the base
// part alone.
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

} // namespace

using namespace detail::widget_helper;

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

// Reads a file only to learn its base, and registers itself for the next read until a file names
// none. A file that cannot be read or parsed also ends the search; its path stays in the list, so
// the build pass still tries it.
void WidgetHelper::_discoveryRead(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    // Recorded before the base is checked, so the test below also catches a file that names its
    // own path.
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

// Only looks at the last path; _buildRead removes it when the file arrives. The list therefore
// stays non-empty during the read, and new requests go on being refused.
void WidgetHelper::_readNextToBuild()
{
    if (mFilesToRead.empty())
        return;
    // A copy, since _buildRead pops the element that a reference would point to.
    std::string const name = mFilesToRead.back();
    FileManager::getInstancePtr()->readFile(name, SharedPtr<Callback>(new Callback(&WidgetHelper::_buildRead)),
                                            PropertyList(), FileManager::PLATFORM_PLAIN_ONLY);
}

// Builds one file and asks for the next. For a layout a on base b on base c the list is a, b, c,
// and the files are built in the order c, b, a.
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
    // Starts as false for each file, so _finish gets the result of the last one built, the
    // requested layout. A base that fails is logged but does not make the answer false.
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
    // The recorded path may differ from the one the caller gave, so its plain form is looked up
    // first and mChainRequest after it.
    std::string const plain = PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(name);
    auto found = mCallbackMap.find(plain);
    if (found == mCallbackMap.end())
        found = mCallbackMap.find(mChainRequest);
    if (found != mCallbackMap.end()) {
        // Copied out because erase destroys the entry. Erasing before the call lets the receiver
        // request the same path again without being refused as pending.
        SharedPtr<Callback> const callback = found->second.callback;
        mCallbackMap.erase(found);
        if (!callback.isNull())
            callback->invoke(&built);
    }
    _freePrototypes();
}

// Works in one call and reads no file, so a baseLayoutFile in the text is not followed. It empties
// the prototype map that a file chain also uses, so it belongs before or after a chain, not in its
// middle.
bool WidgetHelper::buildWidgetsFromText(std::string const& name, std::string const& text, WidgetManager* manager)
{
    bool const built = manager != nullptr && _processFile(text.data(), static_cast<unsigned>(text.size()), manager, name);
    _freePrototypes();
    return built;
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
    // A pass of its own before the widgets, so a widget may use a prototype written further down
    // in the same file.
    _buildPrototypes(root, manager);
    // Direct children alone are visited; the type test passes over the text and comment nodes that
    // libxml2 keeps between elements.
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
        // The id of -1 marks a prototype, so an update leaves its position and size alone. A
        // prototype may itself copy another, provided that one is already in the map, from a
        // deeper file or from higher up in this one.
        Widget* widget = _createOrUpdate(child, type, -1, existing, nullptr, created);
        if (widget && created)
            mPrototypes[name] = widget;
    }
}

// Makes a new widget, or changes the one that already has this id, which is how a layout refines a
// widget of its base. Without an id of 0 or more the element makes a new widget.
void WidgetHelper::_buildWidget(xmlNode* element, WidgetManager* manager)
{
    WidgetType type;
    if (!Widget::getWidgetTypeFromString(text(element, "type"), type)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: a widget of unknown type '%s' is skipped", text(element, "type").c_str());
        return;
    }
    int const parentId = readInt(element, "parent", -1);
    // The parent must be in the manager already, from a base or an earlier element. It serves as a
    // reference for the position; no link to it is set up here.
    Widget* parent = parentId >= 0 ? manager->getWidget(parentId) : nullptr;
    int const id = readInt(element, "id", -1);
    Widget* existing = id >= 0 ? manager->getWidget(id) : nullptr;
    if (existing && existing->getWidgetType() != type) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: widget %d exists with another type; the element is ignored", id);
        return;
    }
    bool created = false;
    Widget* widget = _createOrUpdate(element, type, id, existing, parent, created);
    // An updated widget is in the manager already, so its priority attribute is not read.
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
        // A first estimate for the constructor: with no widget yet, keepAspect has no proportions
        // to take over.
        Vector2 const size = _size(element, nullptr);
        Vector2 const position = _position(element, size, parent);
        widget = makeWidget(type, id, position, size);
        if (!widget) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "WidgetHelper: widget %d of type %d cannot be made from a layout", id, type);
            return nullptr;
        }
        created = true;
        _copyPrototype(element, widget);
        // Worked out again because the copy may have changed the base size that keepAspect goes
        // by. With a width of 300 the first round gives 300 by 300; if the copy brings a base size
        // of 200 by 100, the aspect becomes 2 and the size 300 by 150.
        Vector2 const ownSize = _size(element, widget);
        Vector2 const ownPosition = _position(element, ownSize, parent);
        if (has(element, "pos"))
            widget->setLocalPosition(ownPosition);
        if (has(element, "size"))
            widget->setBaseSize(ownSize);
    }
    // Comes after the copy, so that the element's own attributes win over the prototype's, and
    // after the size, since relative paddings and offsets are multiplied by the drawn size.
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
    // Millimetres come first: a result other than zero is used as it is, and neither size nor the
    // aspect attributes are looked at.
    Vector2 size = readMillimetres(element, "sizeMM");
    if (size != Vector2())
        return size;
    size = readScreenCoord(element, "size");
    bool const force = has(element, "forceAspect");
    bool const keep = has(element, "keepAspect");
    if (!force && !keep)
        return size;
    float aspect = force ? XML::parseAspectRatio(element, "forceAspect") : 1.0f;
    // The aspect is width divided by height. The proportions of an existing widget replace a
    // forced aspect; the test on y avoids a division by zero.
    if (readBool(element, "keepAspect") && existing && existing->getBaseSize().y != 0.0f)
        aspect = existing->getBaseSize().x / existing->getBaseSize().y;
    // The basis names the side that is kept. With aspect 2, a width of 300 gives a height of 150;
    // with basis height, a height of 100 gives a width of 200.
    std::string const basis = lower(text(element, "aspectBasis"));
    if (basis == "height" || basis == "y")
        size.x = size.y * aspect;
    else
        size.y = aspect != 0.0f ? size.x / aspect : 0.0f;
    return size;
}

// Works out the centre of the widget. Later rules replace what came before: offsets from the
// parent, then a place within the parent, then a place on the screen. The pos attribute is added
// to whatever results.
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
        // Half of both sizes puts the two side by side: a parent centred at 100 and 40 wide, with
        // a widget 20 wide, gives 130, so the edges meet at 120.
        if (readBool(element, "parentLineUpX"))
            p.x += (size.x + ps.x) * 0.5f;
        if (readBool(element, "parentLineUpY"))
            p.y += (size.y + ps.y) * 0.5f;
        Vector2 const world = parent->getWorldPosition();
        // Puts the widget's centre at a fraction of the parent, whatever the widget's size: for a
        // parent centred at 100 and 40 wide, 0 gives 80 and 1 gives 120.
        if (has(element, "posByParentSize")) {
            p = world + ps * readPair(element, "posByParentSize") - ps * 0.5f;
        } else if (has(element, "justifyWidgetByParent")) {
            // Aligns edges instead: for the same parent and a widget 20 wide, 0 gives 90 with the
            // left edges together, and 1 gives 110 with the right edges together.
            Vector2 const f = readPair(element, "justifyWidgetByParent");
            p = world - ps * 0.5f + ps * f - (f - Vector2(0.5f, 0.5f)) * size;
        }
    }
    // The same alignment against the screen, with or without a parent. On a screen 480 wide, a
    // widget 100 wide lands at 50 for 0 and at 430 for 1.
    if (has(element, "justifyWidget")) {
        Vector2 const f = readPair(element, "justifyWidget");
        p = f * ScreenCoord::sScreenSize - (f - Vector2(0.5f, 0.5f)) * size;
    }
    return p + readScreenCoord(element, "pos");
}

// Bases are not followed and prototypes are passed over. Names are appended to the caller's list,
// duplicates included; on failure the list is left as it was. The shared texturePath changes as a
// side effect.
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
        // With both texBGName and texIconHilightName given, texBGName stands earlier in the table
        // and is the one taken.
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
