// One parsed XML description file with its root element, and the small
// iterators the loaders use to walk its elements and read attributes.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/Property.h"
#include "engine/core/SharedPtr.h"

#include <string>

struct _xmlDoc;
struct _xmlNode;
struct _xmlAttr;

namespace Tavrin {

class XMLDocument : private Utilities::noncopyable_::noncopyable {
public:
    // Key of the expected root name in the user data of a document's own file read.
    static constexpr char const ROOT_NODE_NAME_KEY[] = "root_node";

    class NamedIterator;

    // Walks element siblings, skipping text nodes (comments are not skipped).
    // A plain value; valid while mCurrent is not null.
    class Iterator {
    public:
        explicit Iterator(_xmlNode* node) : mCurrent(node), mFirst(node) {}

        // At the first child that is not text; empty when there is none.
        Iterator getChildIterator() const;
        // At the first child of that name; empty when there is none.
        NamedIterator getChildNamedIterator(std::string const& name) const;
        // False, with value unchanged, when there is no element or no such attribute.
        bool getAttribute(std::string const& name, Property& value) const;
        // The empty text on an empty iterator.
        std::string getNodeName() const;
        // The text node right after the current one, if there is one.
        bool getNodeValue(Property& value) const;

        Iterator& operator++();

        _xmlNode* mCurrent;
        _xmlNode* mFirst;
    };

    // Walks the siblings that carry one name. The starting node is taken as
    // it is, whatever its own name.
    class NamedIterator : public Iterator {
    public:
        NamedIterator(_xmlNode* node, std::string const& name) : Iterator(node), mName(name) {}

        // At the first descendant of that name in document order; empty when none.
        NamedIterator getNamedIteratorToDescendant(std::string const& name) const;

        NamedIterator& operator++();

        std::string mName;
    };

    // Walks the attributes of one element in document order.
    class AttributeIterator {
    public:
        explicit AttributeIterator(_xmlNode* node);

        // Both give the empty text on an empty iterator.
        std::string getName() const;
        Property getValue() const;

        AttributeIterator& operator++();

        _xmlAttr* mCurrent;
        _xmlAttr* mFirst;
    };

    // The buffer stays the caller's.
    XMLDocument(char* buffer, unsigned int length);
    // Kept only when the root element has exactly that name.
    XMLDocument(char* buffer, unsigned int length, std::string const& rootName);
    // Reads the file through the file manager; the callback gets a bool*
    // telling whether a usable document was built, also when the file is missing.
    XMLDocument(std::string const& path, SharedPtr<Callback> callback);
    XMLDocument(std::string const& path, std::string const& rootName, SharedPtr<Callback> callback);
    ~XMLDocument();

    void _readFileCallback(void* record);
    void _buildXMLObject(char* buffer, unsigned int length);
    void _buildXMLObject(char* buffer, unsigned int length, std::string const& rootName);

    // Sends libxml2's own error reports to the logger instead of stderr.
    // Done on the first build; loaders that call libxml2 directly may call it too.
    static void _routeParserErrors();

    // Null when nothing usable was parsed; mRootNode is null exactly then.
    _xmlDoc* mDoc;
    _xmlNode* mRootNode;
    SharedPtr<Callback> mCallback;

private:
    void _readOwnFile(std::string const& path, std::string const* rootName);
    void _build(char* buffer, unsigned int length, std::string const* rootName);
    void _free();
};

} // namespace Tavrin
