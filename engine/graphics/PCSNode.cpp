// The bare tree node: linking, detaching, searching, counting and deleting.
#include "engine/graphics/PCSNode.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace Tavrin {

PCSNode::PCSNode()
    : PCSNode("defaultNode", -1)
{
}

PCSNode::PCSNode(std::string const& name, int groupID)
    : mParent(nullptr)
    , mFirstChild(nullptr)
    , mNextSibling(nullptr)
    , mGroupID(groupID)
{
    setName(name);
}

// Copies pointers without entering any list: the parent's child list still leads to the source,
// and the children still name the source as their parent. _detach and _ownsChildList recognise a
// copy by exactly these two facts.
PCSNode::PCSNode(PCSNode const& other)
    : mParent(other.mParent)
    , mFirstChild(other.mFirstChild)
    , mNextSibling(other.mNextSibling)
    , mGroupID(other.mGroupID)
{
    mName[0] = '\0';
}

PCSNode& PCSNode::operator=(PCSNode const& other)
{
    mParent = other.mParent;
    mFirstChild = other.mFirstChild;
    mNextSibling = other.mNextSibling;
    mGroupID = other.mGroupID;
    return *this;
}

PCSNode::~PCSNode()
{
    // Has to run while mNextSibling is still intact, because the parent's list is closed over the
    // gap with it.
    _detach(this);
    if (_ownsChildList()) {
        PCSNode* child = mFirstChild;
        while (child) {
            // Read before the child's link is cleared, or the rest of the list could no longer be
            // reached.
            PCSNode* next = child->mNextSibling;
            child->mParent = nullptr;
            child->mNextSibling = nullptr;
            child = next;
        }
    }
    mFirstChild = nullptr;
}

bool PCSNode::addChild(PCSNode* child)
{
    if (!child)
        return false;
    // Climbs from this node to the root. Meeting the child on the way means it is this node or one
    // of its ancestors.
    for (PCSNode* up = this; up; up = up->mParent) {
        if (up == child) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "PCSNode: refused to attach '%s' below itself", child->mName);
            return false;
        }
    }
    // Comes before the new links are written, since it needs the child's old parent and sibling to
    // close the gap there. Adding a child that is already in this list therefore moves it to the
    // front: with children A, B, adding B again gives B, A.
    _detach(child);
    child->mNextSibling = mFirstChild;
    child->mParent = this;
    mFirstChild = child;
    return true;
}

// A name of 60 characters is cut to 47, and the terminator lands at index 47, the last byte of
// mName.
void PCSNode::setName(std::string const& name)
{
    size_t const count = std::min(name.size(), static_cast<size_t>(MAX_NAME_CHARS));
    std::memcpy(mName, name.data(), count);
    mName[count] = '\0';
}

bool PCSNode::_ownsChildList() const
{
    return mFirstChild && mFirstChild->mParent == this;
}

// Compares over the longer of the two lengths, so a mere prefix does not match: "arm" against
// "armour" differs where the shorter one ends. The cap of 47 lets a longer search name still find
// the node whose stored name was cut by setName. Two empty names match.
bool PCSNode::_nameMatches(char const* nodeName, std::string const& name)
{
    size_t const count = std::min(std::max(std::strlen(nodeName), name.size()),
                                  static_cast<size_t>(MAX_NAME_CHARS));
    return std::strncmp(nodeName, name.c_str(), count) == 0;
}

PCSNode* PCSNode::getNodeFromTree(PCSNode* start, std::string const& name)
{
    return _depthFirstNameSearch(start, name);
}

PCSNode* PCSNode::getNodeFromTree(PCSNode* start, std::string const& name, int groupID)
{
    return _depthFirstNameSearchWithGroupID(start, name, groupID);
}

PCSNode* PCSNode::getNodeFromTree(PCSNode* start, int groupID)
{
    return _depthFirstGroupIDSearch(start, groupID);
}

void PCSNode::getNodesFromTree(PCSNode* start, int groupID, std::vector<PCSNode*>& out)
{
    _depthFirstGroupIDSearchMultipleResults(start, groupID, out);
}

// The searches keep their own stack so deep trees cost no call depth. The next
// sibling goes on before the first child, so the child is visited first.
namespace {

// Start is treated like every other node, so a search also covers the siblings that follow start
// and their subtrees. If A has child B and next sibling C, a search from A visits A, B, C.
void pushLinks(std::vector<PCSNode*>& stack, PCSNode* node)
{
    if (node->mNextSibling)
        stack.push_back(node->mNextSibling);
    if (node->mFirstChild)
        stack.push_back(node->mFirstChild);
}

// The first node from start, in that order, that matches.
template <typename Match>
PCSNode* firstMatch(PCSNode* start, Match const& matches)
{
    // Kept from search to search: a search runs no code that searches again.
    static thread_local std::vector<PCSNode*> stack;
    // A search that found its node returned early and left entries on the stack; they must not
    // leak into this one.
    stack.clear();
    if (start)
        stack.push_back(start);
    while (!stack.empty()) {
        PCSNode* node = stack.back();
        stack.pop_back();
        if (matches(node))
            return node;
        pushLinks(stack, node);
    }
    return nullptr;
}

} // namespace

PCSNode* PCSNode::_depthFirstNameSearch(PCSNode* start, std::string const& name)
{
    return firstMatch(start, [&](PCSNode* node) { return _nameMatches(node->mName, name); });
}

PCSNode* PCSNode::_depthFirstNameSearchWithGroupID(PCSNode* start, std::string const& name, int groupID)
{
    return firstMatch(start,
                      [&](PCSNode* node) { return node->mGroupID == groupID && _nameMatches(node->mName, name); });
}

PCSNode* PCSNode::_depthFirstGroupIDSearch(PCSNode* start, int groupID)
{
    return firstMatch(start, [&](PCSNode* node) { return node->mGroupID == groupID; });
}

// Results are appended; out is not cleared. A match pushes neither of its links, so of two
// adjacent siblings in the wanted group only the first is reported, while nodes already on the
// stack are still visited.
void PCSNode::_depthFirstGroupIDSearchMultipleResults(PCSNode* start, int groupID, std::vector<PCSNode*>& out)
{
    std::vector<PCSNode*> stack;
    if (start)
        stack.push_back(start);
    while (!stack.empty()) {
        PCSNode* node = stack.back();
        stack.pop_back();
        if (node->mGroupID == groupID)
            out.push_back(node);
        else
            pushLinks(stack, node);
    }
}

// A node without a parent is left untouched, sibling link included. Otherwise the parent's list is
// closed over the gap, from A, B, C to A, C when B goes, and both of the node's upward and
// sideways links are cleared.
void PCSNode::_detach(PCSNode* node)
{
    PCSNode* parent = node->mParent;
    if (!parent)
        return;
    if (parent->mFirstChild == node) {
        parent->mFirstChild = node->mNextSibling;
    } else {
        PCSNode* previous = parent->mFirstChild;
        while (previous && previous->mNextSibling != node)
            previous = previous->mNextSibling;
        // Not found: a copy that carries its source's links but was never
        // attached; the parent's list is not its to change.
        if (previous)
            previous->mNextSibling = node->mNextSibling;
    }
    node->mNextSibling = nullptr;
    node->mParent = nullptr;
}

// The match may be start itself or lie among the siblings after it, as in the search. It comes
// back without a parent but with its children still attached, or null if nothing matched.
PCSNode* PCSNode::removeNodeFromTree(PCSNode* start, std::string const& name)
{
    PCSNode* node = getNodeFromTree(start, name);
    if (node)
        _detach(node);
    return node;
}

PCSNode* PCSNode::removeNodeFromTree(PCSNode* start, std::string const& name, int groupID)
{
    PCSNode* node = getNodeFromTree(start, name, groupID);
    if (node)
        _detach(node);
    return node;
}

// Works on the node's own children only: a copy's child links belong to its source, so the copy is
// deleted alone. Detaching first keeps the node's siblings out of the deletion.
void PCSNode::deleteNodeAndChildrenFromTree(PCSNode* node)
{
    if (!node)
        return;
    _detach(node);
    PCSNode* chain = node->_ownsChildList() ? node->mFirstChild : nullptr;
    node->mFirstChild = nullptr;
    _recursiveDelete(chain);
    delete node;
}

// Deletes a whole sibling chain, not just one node: first what lies below, then the later
// siblings, then the node. For children A, B without children of their own, B is deleted before A.
void PCSNode::_recursiveDelete(PCSNode* node)
{
    if (!node)
        return;
    // Links are cleared before anything is deleted, so no destructor (ours or
    // a derived one) ever meets a pointer to a node already gone.
    PCSNode* child = node->_ownsChildList() ? node->mFirstChild : nullptr;
    PCSNode* next = node->mNextSibling;
    node->mFirstChild = nullptr;
    node->mNextSibling = nullptr;
    node->mParent = nullptr;
    _recursiveDelete(child);
    _recursiveDelete(next);
    delete node;
}

// Counts start and everything below it, level by level. Unlike the searches it ignores the
// siblings of start; null gives 0.
int PCSNode::getTreeSize(PCSNode* node)
{
    int count = 0;
    std::deque<PCSNode*> queue;
    if (node)
        queue.push_back(node);
    while (!queue.empty()) {
        PCSNode* current = queue.front();
        queue.pop_front();
        ++count;
        for (PCSNode* child = current->mFirstChild; child; child = child->mNextSibling)
            queue.push_back(child);
    }
    return count;
}

// Logs one line per node, level by level, each naming the node's direct children.
void PCSNode::printTree(PCSNode* node)
{
    std::deque<PCSNode*> queue;
    if (node)
        queue.push_back(node);
    while (!queue.empty()) {
        PCSNode* current = queue.front();
        queue.pop_front();
        std::string children;
        for (PCSNode* child = current->mFirstChild; child; child = child->mNextSibling) {
            children += children.empty() ? "" : ", ";
            children += child->mName;
            queue.push_back(child);
        }
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "Node '%s': children [%s]", current->mName, children.c_str());
    }
}

} // namespace Tavrin
