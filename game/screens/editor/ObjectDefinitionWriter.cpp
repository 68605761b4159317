// The definition file writer: the sprite elements read back, the document
// built with libxml2, the store path guard and the write through a temporary.
#include "game/screens/editor/ObjectDefinitionWriter.h"

#include "game/screens/editor/EditorGeometry.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XMLDocument.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/objects/InteractiveObject.h"

#include <libxml/tree.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Varno {

using Tavrin::Logger;

namespace {

// Builds the XML text of an object definition and stores it on disk. Both save overloads end in
// the one taking plain data, which resolves the path, formats the text, writes the file and then
// sends the copy message; a refused path or a failed write ends the sequence there. Sprite
// attributes travel as text, collected by readSpriteAttributes from an existing file and handed by
// the caller to format or save. The methods are static and share no state, so the caller holds the
// sprites between reading and saving.
xmlChar const* x(char const* text) { return reinterpret_cast<xmlChar const*>(text); }

// Every folder on the way to the file, from the first missing one down.
bool makeFolders(std::string const& path)
{
    // The search starts at 1 so that a leading slash does not yield an empty folder name. For
    // "a/b/c.hs" it makes "a", then "a/b"; the part after the last slash is the file and is not
    // made.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string const folder = path.substr(0, slash);
        // A folder that already exists counts as made, since the usual save goes into folders left
        // by an earlier one.
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

std::vector<ObjectDefinitionWriter::SpriteAttributes> ObjectDefinitionWriter::readSpriteAttributes(char const* buffer,
                                                                                                   unsigned int length)
{
    std::vector<SpriteAttributes> sprites;
    if (buffer == nullptr)
        return sprites;
    // The parser reads the buffer only; the document wants it writable.
    std::vector<char> copy(buffer, buffer + length);
    Tavrin::XMLDocument document(copy.data(), length, "InteractiveObject");
    if (document.mRootNode == nullptr)
        return sprites;
    Tavrin::XMLDocument::NamedIterator root(document.mRootNode, "InteractiveObject");
    Tavrin::XMLDocument::NamedIterator list = root.getNamedIteratorToDescendant("Sprites");
    if (list.mCurrent == nullptr)
        return sprites;
    for (Tavrin::XMLDocument::NamedIterator sprite = list.getChildNamedIterator("Sprite"); sprite.mCurrent != nullptr;
         ++sprite) {
        SpriteAttributes attributes;
        for (Tavrin::XMLDocument::AttributeIterator a(sprite.mCurrent); a.mCurrent != nullptr; ++a)
            attributes.emplace_back(a.getName(), a.getValue().asString());
        // A Sprite without attributes still adds an empty entry, so the list keeps one entry per
        // element and format writes the same number back.
        sprites.push_back(attributes);
    }
    return sprites;
}

std::string ObjectDefinitionWriter::format(Shapes const& shapes, std::vector<SpriteAttributes> const& sprites,
                                           Tavrin::PropertyList const& properties)
{
    xmlDocPtr document = xmlNewDoc(x("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, x("InteractiveObject"));
    xmlDocSetRootElement(document, root);

    // Shapes is written even when there are none, and so is DefaultProperties below; Sprites alone
    // is left out when empty.
    xmlNodePtr shapesNode = xmlNewChild(root, nullptr, x("Shapes"), nullptr);
    for (std::vector<Tavrin::Vector2> const& shape : shapes) {
        xmlNodePtr shapeNode = xmlNewChild(shapesNode, nullptr, x("Shape"), nullptr);
        for (Tavrin::Vector2 const& point : shape) {
            xmlNodePtr pointNode = xmlNewChild(shapeNode, nullptr, x("Point"), nullptr);
            // libxml2 stores its own copy of the value, so the temporary string has to last just
            // until the call returns.
            xmlNewProp(pointNode, x("pos"), x(EditorGeometry::formatPosition(point).c_str()));
        }
    }

    if (!sprites.empty()) {
        xmlNodePtr spritesNode = xmlNewChild(root, nullptr, x("Sprites"), nullptr);
        for (SpriteAttributes const& sprite : sprites) {
            xmlNodePtr spriteNode = xmlNewChild(spritesNode, nullptr, x("Sprite"), nullptr);
            for (auto const& attribute : sprite)
                xmlNewProp(spriteNode, x(attribute.first.c_str()), x(attribute.second.c_str()));
        }
    }

    // The list keeps its keys in byte order already; a copy so the object's own stays untouched.
    Tavrin::PropertyList const copy = properties;
    xmlNodePtr defaults = xmlNewChild(root, nullptr, x("DefaultProperties"), nullptr);
    for (auto const& entry : copy) {
        xmlNodePtr property = xmlNewChild(defaults, nullptr, x("Property"), nullptr);
        xmlNewProp(property, x("name"), x(entry.first.c_str()));
        xmlNewProp(property, x("value"), x(entry.second.asString().c_str()));
    }

    xmlChar* memory = nullptr;
    int size = 0;
    // The dump allocates the buffer and leaves it to the caller, so the text is copied out by its
    // size before xmlFree. The document is separate from it and is freed on its own, taking the
    // attached nodes along.
    xmlDocDumpFormatMemory(document, &memory, &size, 1);
    std::string text = memory != nullptr ? std::string(reinterpret_cast<char const*>(memory), size_t(size)) : std::string();
    xmlFree(memory);
    xmlFreeDoc(document);
    return text;
}

ObjectDefinitionWriter::Shapes ObjectDefinitionWriter::definitionShapes(InteractiveObject const& object)
{
    Shapes shapes = object.getLocalShapes();
    int const vacuum = object.getVacuumShapeIndex();
    // The erase works on a local copy, so the object keeps its vacuum shape. With four shapes and
    // index 2, shapes 0, 1 and 3 are written; a negative or too large index removes nothing.
    if (vacuum >= 0 && size_t(vacuum) < shapes.size())
        shapes.erase(shapes.begin() + vacuum);
    return shapes;
}

std::string ObjectDefinitionWriter::format(InteractiveObject const& object, std::vector<SpriteAttributes> const& sprites)
{
    return format(definitionShapes(object), sprites, object.getProperties());
}

std::string ObjectDefinitionWriter::userStorePath(std::string const& objectFile)
{
    // A null character inside the name would end the path early once it is passed on through
    // c_str(), so the file opened would differ from the name checked here.
    if (objectFile.empty() || objectFile.find('\0') != std::string::npos)
        return std::string();
    size_t start = 0;
    bool named = false;
    // The bound includes size() so that the empty part after a trailing slash is visited too.
    // "a/b.hs" ends with named true; "a/" has size 2, takes a last empty part at start 2 and ends
    // with named false.
    while (start <= objectFile.size()) {
        size_t end = objectFile.find('/', start);
        if (end == std::string::npos)
            end = objectFile.size();
        std::string const part = objectFile.substr(start, end - start);
        // Any ".." part is refused, even in "a/../b.hs", which would stay inside; this avoids
        // having to resolve the path.
        if (part == "..")
            return std::string();
        // Overwritten for each part, so after the loop it tells about the last part alone.
        named = !part.empty() && part != ".";
        start = end + 1;
    }
    // A name ending in a folder names no file.
    if (!named)
        return std::string();
    return Tavrin::StringHelper::appendPath(GameSettings::UserStoreBasePath, objectFile);
}

std::string ObjectDefinitionWriter::contentPath(std::string const& objectFile)
{
    return Tavrin::StringHelper::appendPath("Content/", objectFile);
}

bool ObjectDefinitionWriter::writeFile(std::string const& path, std::string const& text)
{
    if (!makeFolders(path)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "ObjectDefinitionWriter: cannot make the folders of '%s': %s",
                       path.c_str(), std::strerror(errno));
        return false;
    }
    // Being in the same folder keeps the temporary on the same file system, which rename needs in
    // order to replace the target in one step.
    std::string const temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "ObjectDefinitionWriter: cannot write '%s': %s",
                       temporary.c_str(), std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The call stands before "&& written" so that it runs even after a failed step; otherwise a
    // short write would skip fclose and leak the handle. Buffered data can still fail to reach the
    // disk here or at the close, so both results count.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "ObjectDefinitionWriter: '%s' not written (%s); the old file stays",
                       path.c_str(), std::strerror(errno));
        // Comes after the log line because a failing remove would overwrite the errno reported
        // there.
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool ObjectDefinitionWriter::save(std::string const& objectFile, Shapes const& shapes,
                                  std::vector<SpriteAttributes> const& sprites, Tavrin::PropertyList const& properties)
{
    std::string const path = userStorePath(objectFile);
    if (path.empty()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                       "ObjectDefinitionWriter: '%s' names no file inside the user store; nothing saved", objectFile.c_str());
        return false;
    }
    if (!writeFile(path, format(shapes, sprites, properties)))
        return false;
    // Sent once the rename has succeeded, so the message names a finished file. A true result
    // means that the file is written and the copy requested; the outcome of the copy is not
    // reported back.
    requestCopy(path, objectFile);
    return true;
}

void ObjectDefinitionWriter::requestCopy(std::string const& path, std::string const& objectFile)
{
    Tavrin::Message copy(GC::PLATFORM_MESSAGE_CATEGORY, COPY_FILE_MESSAGE);
    copy.mProperties.setValueForKey("src", Tavrin::Property(path));
    copy.mProperties.setValueForKey("dest", Tavrin::Property(contentPath(objectFile)));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(copy);
}

bool ObjectDefinitionWriter::save(std::string const& objectFile, InteractiveObject const& object,
                                  std::vector<SpriteAttributes> const& sprites)
{
    // Goes through definitionShapes just as the object overload of format does, so both give the
    // same text for the same object.
    return save(objectFile, definitionShapes(object), sprites, object.getProperties());
}

} // namespace Varno
