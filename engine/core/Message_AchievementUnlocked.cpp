// The engine's own message: category 16, id 0.
#include "engine/core/Message_AchievementUnlocked.h"

namespace Tavrin {

Message_AchievementUnlocked::Message_AchievementUnlocked() : Message(16, 0) {}

Message_AchievementUnlocked::~Message_AchievementUnlocked() {}

} // namespace Tavrin
