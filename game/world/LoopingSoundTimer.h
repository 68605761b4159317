// The state of one looping sound of the World: a timer its source refreshes,
// or a count of the sources that hold it on, and whether it plays this step.
#pragma once

#include <cstdint>

namespace Varno {

class LoopingSoundTimer {
public:
    // What the sound does this step: paused if it plays, or started or resumed.
    enum Action : int32_t { ACTION_PAUSE = 0, ACTION_PLAY = 1 };
    // A fading sound's timer while it is silent.
    static constexpr float FADE_SILENT = -1.0f;

    explicit LoopingSoundTimer(float timer = 0.0f) : mTimer(timer) {}

    float getTimer() const { return mTimer; }
    int getCount() const { return mCount; }

    // Timed: plays while the timer its source refreshes runs. True when the
    // sound was silent before the refresh.
    bool refresh(float length);
    Action step(float dt);

    // Held: plays while a source holds it; a release without a hold is none.
    void hold() { ++mCount; }
    void release();
    bool isHeld() const { return mCount > 0; }

    // Faded: the first source to turn an audible sound on fades it in over
    // length, the last to turn off fades it out. True when a fade in starts.
    bool fadeHold(bool audible, float length);
    void fadeRelease();
    Action stepFade(float dt, float length);
    // Silent at once, its sources still counted.
    void silence() { mTimer = FADE_SILENT; }

private:
    float mTimer;
    int mCount = 0;
};

} // namespace Varno
