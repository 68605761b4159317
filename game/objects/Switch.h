// A switch that fluid turns on: a flip switch stays on once a particle reaches
// its trigger and swallows that particle; a momentary one has buttons that
// fluid (or a floating object) presses, and turns off a short time after the
// last press. Every change switches the motors of its linked objects.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Varno {

class Switch : public InteractiveObject {
public:
    enum SwitchMode : int32_t { SM_FLIP = 0, SM_MOMENTARY = 1 };
    enum SwitchState : int32_t { SS_PRESSED = 0, SS_RELEASED = 1 };

    // A newly pressed button, and a pressed button let go as the switch turns off.
    static constexpr int SOUND_GROUP_PRESS = 100;
    static constexpr int SOUND_GROUP_RELEASE = 101;
    // Local units per second a button slides.
    static constexpr float BUTTON_SPEED = 4.0f;

    // What the state callback receives: pressed (0) when a button goes down,
    // released (1) when the switch turns off again.
    struct SwitchCallbackParameters {
        Switch* switchObject = nullptr;
        int32_t state = SS_PRESSED;
    };

    Switch(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Switch() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;
    void notifyObjectDestroyed(InteractiveObject* object) override;
    void _initFinished() override;

    void setOn(bool on) { _setState(on); }
    void _setState(bool on);
    // Presses the button nearest to a world point and restarts the timeout.
    void _triggerMomentary(Tavrin::Vector2 const& point);
    void connectObject(InteractiveObject* object);
    void _animationEvent(void* record);

    int32_t getSwitchMode() const { return mSwitchMode; }
    bool isSwitchedOn() const { return mIsOn; }
    float getMomentaryTimer() const { return mMomentaryTimer; }
    float getMomentaryTimeout() const { return mMomentaryTimeout; }
    std::set<InteractiveObject*> const& getConnectedObjects() const { return mConnectedObjects; }
    std::vector<int32_t> const& getButtons() const { return mButtons; }
    bool isButtonPressed(size_t button) const { return button < mButtonsPressed.size() && mButtonsPressed[button]; }
    float getButtonIn() const { return mButtonIn; }
    float getButtonOut() const { return mButtonOut; }
    int32_t getTriggerShapeIndex() const { return mTriggerShapeIndex; }
    void setStateCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mStateCallback = callback; }

private:
    void _report(SwitchState state);
    bool _validSprite(int32_t index) const { return index >= 0 && size_t(index) < getSpriteCount(); }

    int32_t mSwitchMode = SM_FLIP;
    bool mIsOn = false;
    float mMomentaryTimer = 0.0f;
    float mMomentaryTimeout;
    std::set<InteractiveObject*> mConnectedObjects;

    // The buttons: sprite indices, which are down, and how far they slide.
    std::vector<int32_t> mButtons;
    std::vector<bool> mButtonsPressed;
    float mButtonIn = 2.0f;
    float mButtonOut = 4.0f;

    int32_t mTriggerShapeIndex = -1;
    Tavrin::SharedPtr<Tavrin::Callback> mStateCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mAnimationCallback;
};

} // namespace Varno
