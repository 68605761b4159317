// An empty base for objects that must never be copied (resource owners,
// managers, objects that pending reads call back): deriving privately from it
// removes copy construction and assignment.
#pragma once

namespace Tavrin {
namespace Utilities {
namespace noncopyable_ {

class noncopyable {
protected:
    noncopyable() {}
    ~noncopyable() {}

    noncopyable(noncopyable const&) = delete;
    noncopyable& operator=(noncopyable const&) = delete;
};

} // namespace noncopyable_
} // namespace Utilities
} // namespace Tavrin
