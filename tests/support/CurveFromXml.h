// Parses a small XML text in memory and hands its root to the curve factory,
// so curve tests can write their fixtures inline.
#pragma once

#include "engine/core/Curve.h"

#include <memory>
#include <string>

namespace TestSupport {

// Null when the text does not parse or holds no curve.
std::unique_ptr<Tavrin::Curve> curveFromXml(std::string const& text);

} // namespace TestSupport
