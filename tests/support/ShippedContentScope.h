// The content folder the build assembled in front of the file search, with
// the texture manager emptied when the scope starts and again when it ends.
#pragma once

#include "engine/core/Noncopyable.h"
#include "support/FileSearchFront.h"

#include <string>

namespace TestSupport {

class ShippedContentScope : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    explicit ShippedContentScope(std::string const& folder);
    ~ShippedContentScope();

private:
    FileSearchFront mFront;
};

} // namespace TestSupport
