// Broadcast message record.
#include "engine/core/Message.h"

namespace Tavrin {

Message::Message(MessageCategory category, int32_t id) : mCategory(category), mId(id) {}

Message::~Message() {}

} // namespace Tavrin
