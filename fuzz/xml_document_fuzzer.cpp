// XML documents read through the file manager, walked element by element with
// every attribute read as a typed property.
#include "FuzzFileSource.h"

#include "engine/core/Property.h"
#include "engine/core/XMLDocument.h"

namespace {

// Visits siblings in the loop and children by recursion, starting from the document's root. Each
// typed conversion runs whatever text the attribute holds, and the results are dropped.
void walk(Tavrin::XMLDocument::Iterator element, int depth)
{
    // The root is depth 0, so levels 0 to 64 are read and deeper ones skipped, which keeps nested
    // input from exhausting the stack.
    if (depth > 64)
        return;
    for (; element.mCurrent != nullptr; ++element) {
        Tavrin::Property value;
        for (char const* name : {"name", "value", "position", "min"}) {
            if (element.getAttribute(name, value)) {
                value.asInt();
                value.asFloat();
                value.asVector2();
                value.asString();
            }
        }
        walk(element.getChildIterator(), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Data/fuzz.xml", data, size);
    Tavrin::XMLDocument document("/Data/fuzz.xml", Tavrin::SharedPtr<Tavrin::Callback>());
    // A document that could not be read has no root to walk.
    if (document.mRootNode != nullptr)
        walk(Tavrin::XMLDocument::Iterator(document.mRootNode), 0);
    return 0;
}
