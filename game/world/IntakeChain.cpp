// The intake chain: which intakes lead to which, and the longest run of
// feeding intakes a drop can pass on its way. A level holds a handful of
// intakes, so the closure of the relays is taken whole.
#include "game/world/IntakeChain.h"

#include <algorithm>
#include <functional>

namespace Varno {

void IntakeChain::reset(int intakes)
{
    size_t const n = size_t(std::max(0, intakes));
    mFeeds.assign(n, 0);
    mRelays.assign(n, std::vector<int32_t>());
}

void IntakeChain::setFeedsGoal(int intake, bool feeds)
{
    if (intake >= 0 && size_t(intake) < mFeeds.size())
        mFeeds[size_t(intake)] = feeds ? 1 : 0;
}

void IntakeChain::addRelay(int from, int to)
{
    if (from < 0 || to < 0 || size_t(from) >= mRelays.size() || size_t(to) >= mRelays.size())
        return;
    mRelays[size_t(from)].push_back(to);
}

std::vector<int32_t> IntakeChain::counts() const
{
    size_t const n = mFeeds.size();
    // leads[i][j]: a drop taken at i can come to j by one relay or more.
    std::vector<std::vector<uint8_t>> leads(n, std::vector<uint8_t>(n, 0));
    for (size_t i = 0; i < n; ++i)
        for (int32_t j : mRelays[i])
            leads[i][size_t(j)] = 1;
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            if (leads[i][k] != 0)
                for (size_t j = 0; j < n; ++j)
                    leads[i][j] = leads[i][j] != 0 || leads[k][j] != 0 ? 1 : 0;
    auto comesTo = [&](size_t i, size_t j) { return i == j || leads[i][j] != 0; };

    // A feeding intake a drop can come back to pays out without end; so does
    // every intake that leads there.
    std::vector<int32_t> counts(n, 0);
    std::vector<uint8_t> endless(n, 0);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < n; ++k)
            if (mFeeds[k] != 0 && leads[k][k] != 0 && comesTo(i, k))
                endless[i] = 1;

    // Otherwise the feeding intakes a drop can pass lie in one order: the
    // longest such run from each, once found, is kept.
    std::vector<int32_t> run(n, -1);
    std::function<int32_t(size_t)> runFrom = [&](size_t f) {
        if (run[f] >= 0)
            return run[f];
        int32_t best = 0;
        for (size_t g = 0; g < n; ++g)
            if (g != f && mFeeds[g] != 0 && leads[f][g] != 0)
                best = std::max(best, runFrom(g));
        run[f] = best + 1;
        return run[f];
    };
    for (size_t i = 0; i < n; ++i) {
        if (endless[i] != 0) {
            counts[i] = UNBOUNDED;
            continue;
        }
        for (size_t g = 0; g < n; ++g)
            if (mFeeds[g] != 0 && comesTo(i, g))
                counts[i] = std::max(counts[i], runFrom(g));
    }
    return counts;
}

} // namespace Varno
