// Every message of the game's category (16) with its list, in order; it never
// consumes one.
#pragma once

#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/PropertyList.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace TestSupport {

class GameMessageLog : public Tavrin::MessageReceiver {
public:
    GameMessageLog() : Tavrin::MessageReceiver(16) {}
    bool messageRx(Tavrin::Message const& message) override
    {
        ids.push_back(message.mId);
        lists.push_back(message.mProperties);
        return false;
    }
    size_t count(int id) const { return size_t(std::count(ids.begin(), ids.end(), id)); }
    // The list of the latest message `id`, or null when none came.
    Tavrin::PropertyList const* last(int id) const
    {
        for (size_t i = ids.size(); i > 0; --i)
            if (ids[i - 1] == id)
                return &lists[i - 1];
        return nullptr;
    }
    std::vector<int> ids;
    std::vector<Tavrin::PropertyList> lists;
};

} // namespace TestSupport
