// Builds a screen's widgets from XML layout files: a chain of base layouts
// built deepest first into one widget manager, prototypes that widgets copy by
// name, and the attributes of every widget type; the caller is told once
// whether the requested layout was built.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"

#include <map>
#include <string>
#include <vector>

struct _xmlNode;

namespace Tavrin {

class Widget;
class WidgetManager;

class WidgetHelper {
public:
    struct LoadPassThroughParams {
        WidgetManager* manager;
        SharedPtr<Callback> callback;
    };

    static constexpr int numTextureTags = 13;
    static char const* const textureTags[numTextureTags];

    // The callback receives a bool*: true when the requested layout was read
    // and its root is Widgets. A second request for a path still pending is
    // answered false at once.
    static void loadWidgetsXML(std::string const& path, WidgetManager* manager, SharedPtr<Callback> callback);
    // A layout the program carries itself, for a screen whose own file cannot
    // be read; name stands for the file in diagnostics. True when it built.
    static bool buildWidgetsFromText(std::string const& name, std::string const& text, WidgetManager* manager);
    // Straight from the file system: for each widget, the first texture it names.
    static bool getTextureNames(std::string const& path, std::vector<std::string>& names);

    // The texture prefix of the file processed last.
    static std::string texturePath;

private:
    static void _discoveryRead(void* parameters);
    static void _buildRead(void* parameters);
    static void _readNextToBuild();
    static void _finish(std::string const& name, bool built);
    // False when the buffer does not parse or its root is not Widgets.
    // The name only tells the log which file was refused.
    static bool _processFile(char const* buffer, unsigned length, WidgetManager* manager, std::string const& name);
    static void _buildPrototypes(_xmlNode* root, WidgetManager* manager);
    static void _buildWidget(_xmlNode* element, WidgetManager* manager);
    // Creates (owner: the caller) or updates a widget for the element; null
    // when the element makes nothing.
    static Widget* _createOrUpdate(_xmlNode* element, int type, int id, Widget* existing, Widget* parent,
                                   bool& created);
    static void _copyPrototype(_xmlNode* element, Widget* widget);
    static void _applyTypeAttributes(_xmlNode* element, Widget* widget, Widget* parent);
    static void _applyCommonAttributes(_xmlNode* element, Widget* widget);
    static void _freePrototypes();

    static Vector2 _size(_xmlNode* element, Widget* existing);
    static Vector2 _position(_xmlNode* element, Vector2 size, Widget* parent);

    static std::map<std::string, Widget*> mPrototypes;
    static std::map<std::string, LoadPassThroughParams> mCallbackMap;
    static std::vector<std::string> mFilesToRead;
    // The request whose chain is being read and built.
    static std::string mChainRequest;
    static bool mChainBuilt;
};

} // namespace Tavrin
