// What a star seed tells its two receivers, kept in order: the states it
// reports to the World and the goal outcomes it reports to the level rules.
#pragma once

#include "engine/core/MemberCallback.h"
#include "engine/core/SharedPtr.h"
#include "game/objects/StarSeed.h"

#include <vector>

namespace TestSupport {

struct StarStateReports {
    void onReport(void* p)
    {
        records.push_back(*static_cast<Varno::StarSeed::StarSeedStateCallbackParameters*>(p));
        states.push_back(records.back().state);
    }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<StarStateReports>(this, &StarStateReports::onReport));
    }
    std::vector<Varno::StarSeed::StarSeedStateCallbackParameters> records;
    std::vector<int> states;
};

// true for a success, false for a failure.
struct StarGoalReports {
    void onReport(void* p) { successes.push_back(static_cast<Varno::StarSeed::StarSeedGoalCallbackParameters*>(p)->success); }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<StarGoalReports>(this, &StarGoalReports::onReport));
    }
    std::vector<bool> successes;
};

} // namespace TestSupport
