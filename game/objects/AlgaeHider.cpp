// The algae hider's list of cells and its cap.
#include "game/objects/AlgaeHider.h"

#include "engine/core/Logger.h"

namespace Varno {

// Keeps the cells of algae placed in one hider, at most as many as its level property allows, and
// hands them back last first through a callback when the hider is emptied.
AlgaeHider::AlgaeHider(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    setObjectType(OT_ALGAE_HIDER);
}

AlgaeHider::~AlgaeHider() {}

void AlgaeHider::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    if (Tavrin::Property const* p = list.getValueForKey("AlgaeCount")) {
        mAlgaeCount = p->asInt();
        // Compared as unsigned, a negative count would take every cell there is.
        if (mAlgaeCount < 0) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "AlgaeHider '%s': AlgaeCount %d is negative; 0 taken", getName(), mAlgaeCount);
            mAlgaeCount = 0;
        }
    }
}

void AlgaeHider::particleHasCollided(Fluids*, ParticleDescription const&, int, bool&) {}

bool AlgaeHider::addAlgae(GridCell const& cell)
{
    size_t const count = size_t(mAlgaeCount);
    if (mAlgaeCells.size() < count)
        mAlgaeCells.push_back(cell);
    // False means full, not refused: with a count of 3 the third cell is stored and the call still
    // returns false.
    return mAlgaeCells.size() < count;
}

void AlgaeHider::removeAll()
{
    while (!mAlgaeCells.empty()) {
        if (!mAlgaeCallback.isNull()) {
            AlgaeCallbackParameters record;
            record.hider = this;
            record.cell = mAlgaeCells.back();
            // The cell leaves the list only after the call, so the receiver still finds it in
            // getAlgaeCells(). This copy keeps the callback alive if the receiver replaces it
            // meanwhile.
            Tavrin::SharedPtr<Tavrin::Callback> const callback = mAlgaeCallback;
            callback->invoke(&record);
        }
        mAlgaeCells.pop_back();
    }
}

} // namespace Varno
