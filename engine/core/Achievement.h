// One achievement as loaded from its table row.
#pragma once

#include <string>

namespace Tavrin {

struct Achievement {
    // Also the text id of its display name.
    std::string identifier;
    std::string preEarnedDescription;
    std::string earnedDescription;
    std::string facebookDescription;
    std::string image;
    // 0 to 100.
    float percentComplete = 0.0f;
    int points = 0;
    bool hidden = false;
};

} // namespace Tavrin
