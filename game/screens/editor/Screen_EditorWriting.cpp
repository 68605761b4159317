// The editor's files: the level object file, the editor metafile with the
// groups, where a save writes them and the copy request that follows.
#include "game/screens/editor/Screen_Editor.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/XML.h"
#include "engine/core/XMLDocument.h"
#include "game/objects/InteractiveObject.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

namespace Varno {

using Tavrin::Logger;

void Screen_Editor::_loadedEditorData(void* parameters)
{
    auto* read = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(parameters);
    if (read == nullptr || read->buffer == nullptr || read->length == 0)
        return;
    xmlDocPtr document = xmlReadMemory(read->buffer, int(read->length), read->path.c_str(), nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    delete[] read->buffer;
    read->buffer = nullptr;
    if (document == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Editor: metafile '%s' does not parse; no groups",
                       read->path.c_str());
        return;
    }
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (root == nullptr || std::strcmp(reinterpret_cast<char const*>(root->name), "LevelData") != 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Editor: metafile '%s' is not LevelData; no groups",
                       read->path.c_str());
        xmlFreeDoc(document);
        return;
    }
    if (_xmlNode* groups = Tavrin::XML::getNode(root, "Groups")) {
        for (_xmlNode* group = groups->children; group != nullptr; group = group->next) {
            if (group->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<char const*>(group->name), "Group") != 0)
                continue;
            Group members;
            for (_xmlNode* member = group->children; member != nullptr; member = member->next) {
                if (member->type != XML_ELEMENT_NODE ||
                    std::strcmp(reinterpret_cast<char const*>(member->name), "Object") != 0)
                    continue;
                std::string name;
                if (!Tavrin::XML::readAttribute(member, "name", name))
                    continue;
                if (InteractiveObject* object = _getObject(name))
                    members.insert(object);
            }
            mGroups.push_back(members);
        }
    }
    xmlFreeDoc(document);
}

} // namespace Varno
