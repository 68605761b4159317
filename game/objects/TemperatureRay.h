// A level object that shoots a hot or a cold beam through the level, bounced
// by mirrors: the beam heats or cools the first pool on its path, melts ice,
// pops balloons and kills star seeds, and explodes where a hot beam crosses a
// cold one. After an effect the ray switches off with a short flash. A
// one-shot ray fires by itself (or by its timer steps), a touch ray when the
// player presses its button.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/WorldServices.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Tavrin {
class Sprite;
class Texture;
} // namespace Tavrin

namespace Varno {

class StarSeed;

class TemperatureRay : public InteractiveObject {
public:
    enum TemperatureType : int32_t { TT_COLD = 0, TT_HOT = 1 };
    enum BeamType : int32_t { BT_ONE_SHOT = 0, BT_TOUCH = 1 };

    // Switching on, and firing off after an effect: group + temperature type.
    static constexpr int SOUND_GROUP_ACTIVATE = 300;
    static constexpr int SOUND_GROUP_FIRED = 310;
    static constexpr float CAST_LENGTH = 500.0f;
    // Bounces past this end the beam, as does one that turns it back on itself.
    static constexpr int BOUNCE_LIMIT = 10;
    static constexpr float REVERSAL_DOT = -0.98f;
    // How far past a mirror stopper the beam starts again.
    static constexpr float STOPPER_STEP = 0.01f;
    // Casts one trace may make, whatever the stoppers on its way.
    static constexpr int MAX_CASTS = 64;
    static constexpr int BEAM_VERTICES = 12;
    // Seconds of the flash after firing.
    static constexpr float FIRE_FLASH_DURATION = 0.5f;
    static char const* const HEAT_TEXTURE;
    static char const* const FREEZE_TEXTURE;

    // What the state callback receives on every change of the active flag.
    struct StateChangeCallbackParameters {
        int32_t rayType = TT_COLD;
        bool on = false;
    };

    TemperatureRay(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale, Fluids* fluids);
    ~TemperatureRay() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    void handleTouchDown(Tavrin::Vector2 const& pos) override;
    void handleTouchUp(Tavrin::Vector2 const& pos) override;
    void _initFinished() override;

    void _setActive(bool active);
    void _fired();
    void _gotImpactSprite(void* record);
    // The crossing test against the active cold rays, run after every object updated.
    void rayIntersectCheck();
    // Ends the beam at point on segment (the list keeps segment + 2 points).
    void clipRay(unsigned int segment, Tavrin::Vector2 const& point);
    void _raycastFilter(void* record);

    void setStateCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mStateChangeCallback = callback; }

    int getTemperatureType() const { return mTemperatureType; }
    int32_t getBeamType() const { return mBeamType; }
    int32_t getButtonIndex() const { return mButtonIndex; }
    int32_t getRayIndex() const { return mRayIndex; }
    bool hasHit() const { return mHasHit; }
    bool isTouchHeld() const { return mTouchHeld; }
    float getFireCooldown() const { return mFireCooldown; }
    float getRayAngle() const { return mRayAngle; }
    float getRayHalfWidth() const { return mRayHalfWidth; }
    Tavrin::Vector2 getRayStartOffset() const { return mRayStartOffset; }
    std::vector<Tavrin::Vector2> const& getRayPoints() const { return mRayPoints; }
    Tavrin::SharedPtr<Tavrin::Texture> const& getBeamTexture() const { return mBeamTexture; }
    Tavrin::Vector2 getBeamTextureOffset() const { return mBeamTextureOffset; }
    bool isBeamTextureFlipped() const { return mBeamTextureFlipped; }
    float getHeatGlowPhase() const { return mHeatGlowPhase; }
    // The end-point sprite (0, "FULL") and the bounce-point sprite (1, "HALF"); null without "ImpactSprite".
    Tavrin::Sprite* getImpactSprite(int index) const;
    // The beam strip's half width now: the swelling and fading of the flash.
    float currentBeamHalfWidth() const;
    // The twelve strip vertices of the segment from a to b, as drawn.
    void buildBeamStrip(Tavrin::Vector2 const& a, Tavrin::Vector2 const& b);
    Tavrin::Vector2 const* getBeamVertices() const { return mBeamVertices; }
    Tavrin::Vector2 const* getBeamTexCoords() const { return mBeamTexCoords; }
    Tavrin::Color getBeamColor() const { return mBeamColors[0]; }

private:
    // What the active trace found at its end.
    struct TraceEnd {
        Tavrin::Vector2 legStart;
        StarSeed* starSeed = nullptr;
        float starSeedDistance = 0.0f;
        bool hitCell = false;
        GridCell cell;
        int32_t material = GC::MATERIAL_EMPTY;
    };

    // One segment of the traced path, measured once per targeting pass, with
    // its box grown by the half width: most particles fall outside it.
    struct Segment {
        Tavrin::Vector2 a;
        Tavrin::Vector2 b;
        Tavrin::Vector2 d;
        Tavrin::Vector2 n;
        float length = 0.0f;
        Tavrin::Vector2 low;
        Tavrin::Vector2 high;
    };

    void _tellState();
    void _muzzle(Tavrin::Vector2& start, Tavrin::Vector2& dir);
    void _traceActive(TraceEnd& end);
    void _traceIdle();
    // The reflected direction for a mirror hit, false when the beam ends there.
    bool _reflect(WorldServices::RaycastResults const& hit, int& bounces, Tavrin::Vector2& dir) const;
    void _targetAndAffect(TraceEnd const& end);
    void _checkSpriteIndex(int32_t& index, char const* key);
    void _playOnSprites(char const* name);

    // The level and the beam's kind.
    Fluids* mFluids;
    int32_t mTemperatureType = TT_COLD;
    int32_t mBeamType = BT_ONE_SHOT;
    int32_t mButtonIndex = -1;
    int32_t mRayIndex = -1;
    bool mHasHit = false;
    bool mTouchHeld = false;
    Tavrin::SharedPtr<Tavrin::Callback> mStateChangeCallback;
    // What the World last heard, so its counts follow every change once.
    bool mReportedActive = false;

    // The beam strip's texture and its scrolling.
    Tavrin::SharedPtr<Tavrin::Texture> mBeamTexture;
    Tavrin::Vector2 mBeamTextureOffset;
    float mBeamTextureLength = 16.0f;
    float mBeamTextureSpeed = 1.25f;
    bool mBeamTextureFlips = false;
    bool mBeamTextureFlipped = false;
    float mBeamTextureFlipDuration = 0.1f;
    float mBeamTextureFlipTimer = 0.0f;

    // The glow at the muzzle.
    Tavrin::SharedPtr<Tavrin::Texture> mHeatGlowTexture;
    Tavrin::Vector2 mHeatGlowPosition;
    Tavrin::Vector2 mHeatGlowSize;
    float mHeatGlowPhase = 0.0f;

    // The traced path and its geometry.
    Tavrin::Vector2 mGridCellSize{1.0f, 1.0f};
    float mRayAngle;
    Tavrin::Vector2 mRayStartOffset{0.0f, 7.0f};
    std::vector<Tavrin::Vector2> mRayPoints;
    float mRayHalfWidth = 0.8f;
    Tavrin::SharedPtr<Tavrin::Callback> mRaycastFilterCallback;
    std::vector<GC::MaterialType> mTransparentMaterials;
    std::vector<Segment> mSegments;

    // The flash after firing.
    float mFireCooldown = 0.0f;
    float mFireCooldownDuration = FIRE_FLASH_DURATION;

    // The impact sprites and the strip of the segment being drawn.
    std::unique_ptr<Tavrin::Sprite> mImpactSprites[2];
    std::vector<std::pair<float, float>> mBeamShape;
    Tavrin::Vector2 mBeamVertices[BEAM_VERTICES];
    Tavrin::Vector2 mBeamTexCoords[BEAM_VERTICES];
    Tavrin::Color mBeamColors[BEAM_VERTICES];
};

} // namespace Varno
