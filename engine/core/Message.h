// An event broadcast to every interested receiver: a category, an id chosen by
// senders and receivers, and a payload. Lives on the sender's stack.
#pragma once

#include "engine/core/MessageCategory.h"
#include "engine/core/PropertyList.h"

#include <cstdint>

namespace Tavrin {

class Message {
public:
    Message(MessageCategory category, int32_t id);
    virtual ~Message();

    MessageCategory mCategory;
    int32_t mId;
    PropertyList mProperties;
};

} // namespace Tavrin
