/*
 * Empties the texture cache after mFront is built and again before it is destroyed, as members
 * outlive the destructor's body.
 */
#include "support/ShippedContentScope.h"

#include "engine/graphics/TextureManager.h"

namespace TestSupport {

ShippedContentScope::ShippedContentScope(std::string const& folder) : mFront(folder)
{
    Tavrin::TextureManager::getInstancePtr()->reset();
}

ShippedContentScope::~ShippedContentScope() { Tavrin::TextureManager::getInstancePtr()->reset(); }

} // namespace TestSupport
