// Parses with no parser options, so a file that is not well-formed yields no
// document at all rather than a repaired one.
#include "engine/core/XMLDocument.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/XML.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlstring.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace Tavrin {

namespace {

// Turns a buffer or a file into a libxml2 tree and walks it with light iterators. The constructors
// all end in _build, the file ones by way of the file manager and _readFileCallback, which then
// tells the owner's callback how it went. _build drops any former tree first and leaves both the
// document and the root null on failure, so a null root is the sign to check. Iterators hold bare
// pointers into the tree and must not be used after the document is destroyed or rebuilt.
bool isText(xmlNode const* node)
{
    return xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>("text")) == 0;
}

bool hasName(xmlNode const* node, std::string const& name)
{
    return xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>(name.c_str())) == 0;
}

xmlNode* firstNonText(xmlNode* node)
{
    while (node != nullptr && isText(node))
        node = node->next;
    return node;
}

// Tests the given node as well, so a caller that wants the next match has to pass the following
// sibling.
xmlNode* firstNamed(xmlNode* node, std::string const& name)
{
    while (node != nullptr && !hasName(node, name))
        node = node->next;
    return node;
}

// libxml2's messages end in a newline, which a log line does not want.
std::string trimmed(char const* text)
{
    std::string line = text != nullptr ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

#if LIBXML_VERSION >= 21200
// The handler's signature must match the one libxml2 declares, where the error became const as of
// this version number.
void structuredError(void*, xmlError const* error)
#else
void structuredError(void*, xmlErrorPtr error)
#endif
{
    if (error == nullptr)
        return;
    // Parser warnings are logged as notices; errors and fatal errors as warnings.
    Logger::Severity const severity = error->level == XML_ERR_WARNING ? Logger::LOG_NOTICE : Logger::LOG_WARNING;
    Logger::printf(Logger::TAG_ENGINE, severity, "libxml2: line %d: %s", error->line,
                   trimmed(error->message).c_str());
}

// Reports that bypass the structured channel arrive in pieces; each piece
// with text becomes a line.
void genericError(void*, char const* format, ...)
{
    if (format == nullptr)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Cuts a message off at 1023 characters and always ends it with a null, so the text below can
    // be read as a string.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::string const line = trimmed(text);
    if (!line.empty())
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "libxml2: %s", line.c_str());
}

} // namespace

// ---- Iterator

XMLDocument::Iterator XMLDocument::Iterator::getChildIterator() const
{
    if (mCurrent == nullptr)
        return Iterator(nullptr);
    return Iterator(firstNonText(mCurrent->children));
}

// The name goes along even when nothing is found, so the iterator can be stepped harmlessly and
// stays empty.
XMLDocument::NamedIterator XMLDocument::Iterator::getChildNamedIterator(std::string const& name) const
{
    if (mCurrent == nullptr)
        return NamedIterator(nullptr, name);
    return NamedIterator(firstNamed(mCurrent->children, name), name);
}

bool XMLDocument::Iterator::getAttribute(std::string const& name, Property& value) const
{
    if (mCurrent == nullptr)
        return false;
    xmlChar* text = xmlGetProp(mCurrent, reinterpret_cast<xmlChar const*>(name.c_str()));
    if (text == nullptr)
        return false;
    // The text is copied into the Property before the libxml2 allocation is released.
    value.setValue(std::string(reinterpret_cast<char const*>(text)));
    xmlFree(text);
    return true;
}

std::string XMLDocument::Iterator::getNodeName() const
{
    if (mCurrent == nullptr || mCurrent->name == nullptr)
        return std::string();
    return reinterpret_cast<char const*>(mCurrent->name);
}

bool XMLDocument::Iterator::getNodeValue(Property& value) const
{
    // The value is looked for in the following sibling, not in the element's own children: in
    // <a/>text<b/> an iterator at a yields "text". False leaves value unchanged.
    if (mCurrent == nullptr || mCurrent->next == nullptr || !isText(mCurrent->next))
        return false;
    xmlChar* text = xmlNodeGetContent(mCurrent->next);
    value.setValue(std::string(text != nullptr ? reinterpret_cast<char const*>(text) : ""));
    xmlFree(text);
    return true;
}

XMLDocument::Iterator& XMLDocument::Iterator::operator++()
{
    // Stepping past the last sibling leaves the iterator empty, and further steps keep it so.
    if (mCurrent != nullptr)
        mCurrent = firstNonText(mCurrent->next);
    return *this;
}

// ---- NamedIterator

XMLDocument::NamedIterator XMLDocument::NamedIterator::getNamedIteratorToDescendant(
    std::string const& name) const
{
    // The result walks on among the siblings of the element found; matches in other branches of
    // the tree are not reached by stepping it.
    return NamedIterator(XML::getNode(mCurrent, name), name);
}

// Hides the base operator and is not virtual: stepping through an Iterator reference would stop at
// any sibling that is not text, whatever its name.
XMLDocument::NamedIterator& XMLDocument::NamedIterator::operator++()
{
    if (mCurrent != nullptr)
        mCurrent = firstNamed(mCurrent->next, mName);
    return *this;
}

// ---- AttributeIterator

XMLDocument::AttributeIterator::AttributeIterator(xmlNode* node)
    : mCurrent(node != nullptr && node->type == XML_ELEMENT_NODE ? node->properties : nullptr),
      mFirst(mCurrent)
{
}

std::string XMLDocument::AttributeIterator::getName() const
{
    if (mCurrent == nullptr || mCurrent->name == nullptr)
        return std::string();
    return reinterpret_cast<char const*>(mCurrent->name);
}

Property XMLDocument::AttributeIterator::getValue() const
{
    // libxml2 keeps an attribute's value in child nodes, and an empty value may have none, which
    // gives the empty text here. The content still belongs to the tree, so unlike the result of
    // xmlGetProp it is not freed.
    if (mCurrent == nullptr || mCurrent->children == nullptr || mCurrent->children->content == nullptr)
        return Property(std::string());
    return Property(std::string(reinterpret_cast<char const*>(mCurrent->children->content)));
}

XMLDocument::AttributeIterator& XMLDocument::AttributeIterator::operator++()
{
    if (mCurrent != nullptr)
        mCurrent = mCurrent->next;
    return *this;
}

// ---- XMLDocument

XMLDocument::XMLDocument(char* buffer, unsigned int length) : mDoc(nullptr), mRootNode(nullptr)
{
    _buildXMLObject(buffer, length);
}

// A constructor has no result to return, so failure shows only in a null mRootNode and in the log.
XMLDocument::XMLDocument(char* buffer, unsigned int length, std::string const& rootName)
    : mDoc(nullptr), mRootNode(nullptr)
{
    _buildXMLObject(buffer, length, rootName);
}

XMLDocument::XMLDocument(std::string const& path, SharedPtr<Callback> callback)
    : mDoc(nullptr), mRootNode(nullptr), mCallback(callback)
{
    _readOwnFile(path, nullptr);
}

XMLDocument::XMLDocument(std::string const& path, std::string const& rootName,
                         SharedPtr<Callback> callback)
    : mDoc(nullptr), mRootNode(nullptr), mCallback(callback)
{
    _readOwnFile(path, &rootName);
}

XMLDocument::~XMLDocument()
{
    _free();
}

// A null rootName means that any root is accepted. Otherwise the name travels in the read's user
// data, from which _readFileCallback takes it back.
void XMLDocument::_readOwnFile(std::string const& path, std::string const* rootName)
{
    PropertyList userData;
    if (rootName != nullptr)
        userData.setValueForKey(ROOT_NODE_NAME_KEY, Property(*rootName));
    // Wraps the member function in a callback bound to this document. The owner's own callback
    // stays in mCallback and is called from there.
    SharedPtr<Callback> read = static_pointer_cast<Callback>(SharedPtr<MemberCallback<XMLDocument>>(
        new MemberCallback<XMLDocument>(this, &XMLDocument::_readFileCallback)));
    FileManager::getInstancePtr()->readFile(path, read, userData, FileManager::PLATFORM_TAGGED_FIRST);
}

// The record must be the file manager's ReadFileCallbackParameters, since the cast from void*
// cannot check it.
void XMLDocument::_readFileCallback(void* record)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(record);
    if (params == nullptr)
        return;
    if (params->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "XMLDocument: \"%s\" not found", params->path.c_str());
    } else {
        Property const* root =
            params->userData != nullptr ? params->userData->getValueForKey(ROOT_NODE_NAME_KEY) : nullptr;
        // The key is present only if a root name was asked for, so its absence selects the build
        // without a name check.
        if (root != nullptr)
            _buildXMLObject(params->buffer, params->length, root->asString());
        else
            _buildXMLObject(params->buffer, params->length);
        // The buffer is this function's to release. The parsed tree keeps its own copies of names
        // and text, so it outlives the buffer; the pointer is cleared so that nobody frees it
        // again.
        delete[] params->buffer;
        params->buffer = nullptr;
    }
    // Told also when the file is missing: an owner waiting for this answer
    // would otherwise never hear back.
    if (!mCallback.isNull()) {
        // The flag is a local, so the receiver must read it during the call and not keep the
        // pointer.
        bool usable = mRootNode != nullptr;
        mCallback->invoke(&usable);
    }
}

void XMLDocument::_buildXMLObject(char* buffer, unsigned int length)
{
    _build(buffer, length, nullptr);
}

void XMLDocument::_buildXMLObject(char* buffer, unsigned int length, std::string const& rootName)
{
    _build(buffer, length, &rootName);
}

// The error handlers go in before parsing, so that complaints about this very buffer reach the
// log. The former tree is released before the buffer is checked, so even a call with a null buffer
// leaves the document empty.
void XMLDocument::_build(char* buffer, unsigned int length, std::string const* rootName)
{
    _routeParserErrors();
    _free();
    // xmlReadMemory takes its size as an int; a greater length would turn negative in the cast.
    if (buffer == nullptr || length > static_cast<unsigned int>(INT_MAX)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "XMLDocument: no buffer to parse (%u bytes)", length);
        return;
    }
    mDoc = xmlReadMemory(buffer, static_cast<int>(length), nullptr, nullptr, 0);
    if (mDoc == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "XMLDocument: %u bytes are not well-formed XML", length);
        return;
    }
    mRootNode = xmlDocGetRootElement(mDoc);
    if (mRootNode == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "XMLDocument: the document has no root element");
        // Releasing the tree here keeps the rule that mDoc and mRootNode are null together.
        _free();
        return;
    }
    // The message is written before the release because the root's name is stored in the tree. The
    // comparison is exact, including case.
    if (rootName != nullptr && !hasName(mRootNode, *rootName)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "XMLDocument: root element \"%s\" where \"%s\" was expected",
                       reinterpret_cast<char const*>(mRootNode->name), rootName->c_str());
        _free();
    }
}

// Clearing both pointers makes a repeated call harmless, which the destructor relies on after a
// failed build has already released the tree.
void XMLDocument::_free()
{
    if (mDoc != nullptr) {
        xmlFreeDoc(mDoc);
        xmlCleanupMemory();
    }
    mDoc = nullptr;
    mRootNode = nullptr;
}

void XMLDocument::_routeParserErrors()
{
    // Shared by all documents: the handlers are installed once per program run, and later calls do
    // not restore them if other code has replaced them.
    static bool routed = false;
    if (routed)
        return;
    routed = true;
    xmlSetStructuredErrorFunc(nullptr, structuredError);
    xmlSetGenericErrorFunc(nullptr, genericError);
}

} // namespace Tavrin
