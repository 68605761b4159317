// Writes a small PNG into a test's content folder and loads it as a texture
// with nearest filtering, so every texel shows as drawn.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/SharedPtr.h"
#include "engine/graphics/Texture.h"

#include <string>
#include <vector>

namespace TestSupport {

class TempDir;

// name is a content path ("/a.png"), read with the plain name only; pixels
// are w by h, top row first.
Tavrin::SharedPtr<Tavrin::Texture> loadNearestPng(TempDir const& content, std::string const& name, int w, int h,
                                                  std::vector<Tavrin::Color> const& pixels);

} // namespace TestSupport
