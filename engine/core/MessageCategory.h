// Category bits of broadcast messages: a receiver gets a message when its
// mask and the message's category share a bit.
#pragma once

#include <cstdint>

namespace Tavrin {

typedef uint32_t MessageCategory;

} // namespace Tavrin
