// The goal gate of a level: its generators' particles light a grid of 20
// lights (4 columns by 5 rows); once the lights reach every input's quota
// the door counts as full, plays its light animation and its portal opens
// it; particles arriving after that are overflow.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/SharedPtr.h"
#include "game/objects/InteractiveObject.h"

#include <vector>

namespace Tavrin {
class SoundEffectInstance;
}

namespace Varno {

class Generator;

class Door : public InteractiveObject {
public:
    struct InputData {
        Generator* generator = nullptr;
        int32_t received = 0;
        // GOAL_PARTICLES divided by the number of inputs, whole.
        int32_t quota = 0;
    };

    enum DoorAnimation : int32_t { DA_BLINK = 1, DA_BLINK_ALT = 2, DA_PULSE = 3 };
    enum FadeState : int32_t { FS_STILL = 0, FS_IN = 1, FS_OUT = 2 };
    enum PatternStage : int32_t { PS_FILLING = 0, PS_FULL = 2 };
    enum SoundGroup : int32_t { SG_LIGHT = 20, SG_OVERFLOW = 21, SG_OPEN = 22 };

    static constexpr int GOAL_PARTICLES = 20;
    static constexpr float FADE_DURATION = 0.5f;
    static constexpr float DOOR_LIGHT_MIN_PITCH = 1.0f;
    static constexpr float DOOR_LIGHT_MAX_PITCH = 1.65f;
    static constexpr float LIGHT_DURATION = 0.15f;
    static constexpr float LIGHT_IDLE_DURATION = 0.5f;
    static constexpr float DELAY_LENGTH = 0.025f;
    static constexpr float LIGHT_SOUND_DURATION = 0.25f;
    static constexpr int LIGHT_ROWS = 5;
    static constexpr int LIGHT_COLS = 4;
    static constexpr float OVERFLOW_SHUTOFF_DURATION = 2.0f;
    static constexpr float OVERFLOW_SOUND_DURATION = 0.25f;

    static Tavrin::Color const COLOR_TOP_COOL;
    static Tavrin::Color const COLOR_BOTTOM_COOL;
    static Tavrin::Color const COLOR_TOP_HEAT;
    static Tavrin::Color const COLOR_BOTTOM_HEAT;
    static Tavrin::Color const COLOR_OFF;

    Door(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Door() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void _initFinished() override;
    void notifyObjectDestroyed(InteractiveObject* object) override;
    // Also holds the overflow hum.
    void stopSounds() override;

    // Links a generator (which is told of the door) and shares the quota out anew.
    void addGenerator(Generator* generator);
    bool removeGenerator(Generator* generator);
    bool hasGenerator(Generator* generator) const;
    std::vector<Generator*> getGenerators() const;
    std::vector<InputData> const& getInputs() const { return mInputs; }
    // The union of the inputs' allowed fluids, in ascending order.
    std::vector<int> getAcceptableFluids() override;
    // Particles delivered beyond the quotas.
    int getOverflow() override;
    // Particles the inputs still lack for their quotas; none once the door is full.
    int getParticlesNeeded() override;

    // Shows the door open, once; nothing without a door sprite.
    void open();
    bool isOpened() const { return mOpened; }
    void fadeDoor(bool fadeIn);
    void flashAllLights(Tavrin::Color const& a, Tavrin::Color const& b, int count, bool silent);
    void _setLightColors();
    // The light grid, on the front layer only.
    void drawLights(Tavrin::SpriteBatch* batch, DrawLayer layer);
    void _gotSE(void* parameters);

    // What the portal, the screen and the tests read.
    bool isFull() const { return isOn(); }
    int getNumLights() const { return mNumLights; }
    int getLitCount() const { return mLitCount; }
    bool isLightOn(int index) const;
    // The colour a light is drawn in: its row's shade, or COLOR_OFF.
    Tavrin::Color getLightColor(int index) const;
    Tavrin::Color const& getTopColor() const { return mTopColor; }
    Tavrin::Color const& getBottomColor() const { return mBottomColor; }
    int getDoorAnimation() const { return mDoorAnimation; }
    int getFullPatternStage() const { return mFullPatternStage; }
    float getFullTime() const { return mFullTime; }
    float getFadeValue() const { return mFadeValue; }
    int getFadeState() const { return mFadeState; }
    int getFlashRemaining() const { return mFlashRemaining; }
    bool hasLightMarkers() const { return mLightUpperLeftIndex != -1; }
    // The light index that switches on i-th (from 0) while filling.
    int fillIndex(int i) const;

protected:
    // Every sound the door plays goes through here (volume 1).
    virtual void _playSound(int group, float pitch);

private:
    void _setAllLights(bool on);
    void _runFullAnimationFrame();
    void _logMissingMarkers();
    int _checkedIndex(int index);

    std::vector<InputData> mInputs;
    int32_t mDoorFrameIndex = -1;
    int32_t mDoorSpriteIndex = -1;
    bool mOpened = false;
    int32_t mLightUpperLeftIndex = -1;
    int32_t mLightLowerRightIndex = -1;
    Tavrin::Vector2 mLightUpperLeft;
    Tavrin::Vector2 mLightLowerRight;
    float mLightTimer = 0.0f;
    int32_t mFullPatternStage = PS_FILLING;
    Tavrin::Color mBottomColor;
    Tavrin::Color mTopColor;
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mLoopSound;
    float mLoopSoundTimer = 0.0f;
    float mLightSoundCooldown = 0.0f;
    int32_t mDoorAnimation = DA_PULSE;
    float mFullTime = 0.0f;
    float mFadeValue = 0.5f;
    int32_t mFadeState = FS_STILL;
    int32_t mNumLights = 0;
    int32_t mLitCount = 0;
    float mLightStepTimer = 0.0f;
    int32_t mFlashCount = 0;
    int32_t mFlashRemaining = 0;
    bool mFlashSilent = false;
    Tavrin::Color mFlashColorA{0, 0, 0, 255};
    Tavrin::Color mFlashColorB{0, 0, 0, 255};
    std::vector<bool> mLightsOn;
    // Scratch copy of the lights for the animation frames, kept to avoid allocating.
    std::vector<bool> mLightsBefore;
    bool mMissingMarkersLogged = false;
};

} // namespace Varno
