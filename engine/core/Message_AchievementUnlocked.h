// Sent when an achievement is unlocked, so the notification overlay can show
// it; the payload carries the achievement's identifier and percentage.
#pragma once

#include "engine/core/Message.h"

namespace Tavrin {

class Message_AchievementUnlocked : public Message {
public:
    Message_AchievementUnlocked();
    ~Message_AchievementUnlocked() override;

    static constexpr char const* kPropAchievementIdentifier = "ach_identifier";
    static constexpr char const* kPropAchievementPercent = "ach_percent";
};

} // namespace Tavrin
