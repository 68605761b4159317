// Writes a level object's definition file (.hs) as the shape editor saves it:
// its shapes, the sprite elements kept verbatim from the file it was read
// from, and its default properties; the file lands in the user store and the
// platform is asked to copy it into the content folder.
#pragma once

#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"

#include <string>
#include <utility>
#include <vector>

namespace Varno {

class InteractiveObject;

class ObjectDefinitionWriter {
public:
    // One sprite element's attributes as (name, value) texts, in file order.
    typedef std::vector<std::pair<std::string, std::string>> SpriteAttributes;
    typedef std::vector<std::vector<Tavrin::Vector2>> Shapes;

    // Category 16: copy "src" to "dest".
    enum { COPY_FILE_MESSAGE = 5 };

    // The attributes of every Sprite child of the first Sprites element (depth
    // first) of a definition file; empty when the file is not one.
    static std::vector<SpriteAttributes> readSpriteAttributes(char const* buffer, unsigned int length);

    // The whole document: Shapes, Sprites (only when there are any) and
    // DefaultProperties in key order.
    static std::string format(Shapes const& shapes, std::vector<SpriteAttributes> const& sprites,
                              Tavrin::PropertyList const& properties);

    // The object's own shapes, without the vacuum shape its properties make
    // on load (it would come back twice), and its property list.
    static Shapes definitionShapes(InteractiveObject const& object);
    static std::string format(InteractiveObject const& object, std::vector<SpriteAttributes> const& sprites);

    // The object file's place in the user store; empty when the name is
    // empty or a ".." in it would lead out of the store.
    static std::string userStorePath(std::string const& objectFile);
    // "Content/" joined with the object file.
    static std::string contentPath(std::string const& objectFile);

    // Writes the text through a temporary file beside the path, creating
    // missing folders, so a failed write leaves the old file as it was.
    // False, with a logged line, on any failure.
    static bool writeFile(std::string const& path, std::string const& text);

    // Asks the platform to copy the file written at path into the content
    // folder, as the object file.
    static void requestCopy(std::string const& path, std::string const& objectFile);

    // The shape editor's save: the file in the user store, then the copy
    // request. Nothing is asked when the name leaves the store or the write
    // fails; both are logged and answered false.
    static bool save(std::string const& objectFile, Shapes const& shapes, std::vector<SpriteAttributes> const& sprites,
                     Tavrin::PropertyList const& properties);
    static bool save(std::string const& objectFile, InteractiveObject const& object,
                     std::vector<SpriteAttributes> const& sprites);
};

} // namespace Varno
