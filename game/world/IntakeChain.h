// How many times a drop one intake takes can still count for the goals: once
// if the intake feeds a goal's generator, and again at every intake that the
// spouts it hands the drop on to can send it into. The level rules weigh the
// drops they find by it, so a relay that pays out twice is not taken for one.
#pragma once

#include <cstdint>
#include <vector>

namespace Varno {

class IntakeChain {
public:
    // A drop that can come round to a feeding intake again counts without end.
    static constexpr int32_t UNBOUNDED = -1;

    // A chain of that many intakes, none feeding a goal, no relay between them.
    void reset(int intakes);
    void setFeedsGoal(int intake, bool feeds);
    // Some spout the first intake hands drops to can send them into the second.
    void addRelay(int from, int to);
    // Per intake: the most times a drop it takes can count, or UNBOUNDED.
    std::vector<int32_t> counts() const;

private:
    std::vector<uint8_t> mFeeds;
    // Per intake, the intakes its relays lead to.
    std::vector<std::vector<int32_t>> mRelays;
};

} // namespace Varno
