// The steps of a looping sound's timer and count.
#include "game/world/LoopingSoundTimer.h"

namespace Varno {

bool LoopingSoundTimer::refresh(float length)
{
    // Read before the timer is overwritten; zero counts as silent here, as it does in step().
    bool const wasSilent = mTimer <= 0.0f;
    mTimer = length;
    return wasSilent;
}

LoopingSoundTimer::Action LoopingSoundTimer::step(float dt)
{
    if (mTimer <= 0.0f)
        return ACTION_PAUSE;
    mTimer -= dt;
    return mTimer <= 0.0f ? ACTION_PAUSE : ACTION_PLAY;
}

void LoopingSoundTimer::release()
{
    if (mCount > 0)
        --mCount;
}

bool LoopingSoundTimer::fadeHold(bool audible, float length)
{
    bool const starts = mTimer == FADE_SILENT && audible;
    if (starts)
        mTimer = length;
    ++mCount;
    return starts;
}

void LoopingSoundTimer::fadeRelease()
{
    int const count = --mCount;
    if (count <= 0 && count != -1)
        mTimer = 0.0f;
}

LoopingSoundTimer::Action LoopingSoundTimer::stepFade(float dt, float length)
{
    if (mTimer == FADE_SILENT)
        return ACTION_PAUSE;
    // The timer climbs from zero to length in a fade-out and falls back towards zero in a fade-in.
    // With a length of 0.5 and a dt of 0.25, a fade-out still plays at 0.25 and pauses on the next
    // step, where FADE_SILENT lets fadeHold() start a new fade-in.
    if (mCount == 0 && mTimer < length) {
        mTimer += dt;
        // The fade-out is over: silent from this step, not one step later.
        if (mTimer >= length) {
            mTimer = FADE_SILENT;
            return ACTION_PAUSE;
        }
    } else if (mCount > 0 && mTimer > 0.0f) {
        mTimer -= dt;
    }
    return ACTION_PLAY;
}

} // namespace Varno
