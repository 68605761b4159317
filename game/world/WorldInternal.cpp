// The shared helpers of the World's files that need more than a header.
#include "game/world/WorldInternal.h"

#include "engine/core/Logger.h"
#include "engine/core/XML.h"

#include <libxml/tree.h>

#include <cstring>
#include <string>

namespace Varno {
namespace detail {

// Copies the Property elements directly under an XML node into the caller's list, which is added
// to and not cleared first. An element that lacks either attribute costs only itself.
void readProperties(_xmlNode* node, Tavrin::PropertyList& list)
{
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        // libxml also hands over the white space between elements as text nodes, so the type is
        // tested before the name.
        if (child->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<char const*>(child->name), "Property") != 0)
            continue;
        std::string name;
        std::string value;
        if (!Tavrin::XML::readAttribute(child, "name", name) || !Tavrin::XML::readAttribute(child, "value", value)) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "World: a Property without name or value is skipped");
            continue;
        }
        list.setValueForKey(name, Tavrin::Property(value));
    }
}

} // namespace detail
} // namespace Varno
