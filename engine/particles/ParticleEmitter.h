// A scene-graph node that sprays effect particles described by an emitter
// file: spawn zones and rings, launch directions and speeds, rates, counts,
// lifetimes, size phases, textures and gravity, all following the node.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Node.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "engine/particles/ParticleSet.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tavrin {

class ParticleEmitter : public Node, private Utilities::noncopyable_::noncopyable {
public:
    struct EmitterZone {
        // Centre in the node's space.
        Vector2 position;
        // Particles appear up to this far from the centre, in any direction.
        float radius = 0.0f;
        // Width and height of a box around that point; a uniform offset inside it is added.
        Vector2 rect;
        // Particles launched together per spawn event, spread evenly on a circle.
        int32_t ringParticles = 1;
        // 0 starts every particle of the ring on the spawn point.
        float ringRadius = 0.0f;
    };

    // Owners pass 0 and let the file's maxParticles size the set; a negative
    // count is taken as 0.
    explicit ParticleEmitter(int maxParticles);
    ~ParticleEmitter() override;

    // The loaded callback gets a bool*: true when the file was read (even if
    // its root was not "Emitter"), false when it could not be read.
    void loadFromXML(std::string const& path, SharedPtr<Callback> loaded);
    void _xmlFileLoaded(void* params);

    void update(float dt);
    // Off, no new particles start; those in flight live on.
    void setActive(bool active) { mActive = active; }
    bool isActive() const { return mActive; }
    // Opaque white on layer 100, whatever the node's own layer.
    void draw(SpriteBatch* batch);

    static constexpr int DRAW_LAYER = 100;
    // The most particles a description may give one emitter, and the largest
    // ring one spawn event may launch; a file asking for more is refused before
    // anything is allocated (a screenful of sparks is a few hundred).
    static constexpr int MAX_PARTICLES = 4096;
    // Whether a zone's ringparticles from a file may be kept; a larger ring is
    // refused with a diagnostic. Every reader of zones asks this.
    static bool acceptRingParticles(int count);

    std::vector<SharedPtr<Texture>> mTextures;
    // Empty: particles start at the node's own position.
    std::vector<EmitterZone> mZones;
    Vector2 mSizeMin;
    Vector2 mSizeMax;
    Vector2 mStartSizeMin;
    Vector2 mStartSizeMax;
    Vector2 mGrowToSizeMin;
    Vector2 mGrowToSizeMax;
    // (minimum, maximum) launch direction ranges, radians.
    std::vector<std::pair<float, float>> mDirections;
    // World units per step.
    float mSpeedMin;
    float mSpeedMax;
    // Used instead of the speed range while mScreenSpace is set.
    float mScreenSpeedMin;
    float mScreenSpeedMax;
    // Spawn events per second.
    float mRateMin;
    float mRateMax;
    float mMassMin;
    float mMassMax;
    // Degrees.
    float mAngleMin;
    float mAngleMax;
    // Degrees per step.
    float mOmegaMin;
    float mOmegaMax;
    // Seconds.
    float mLifeTimeMin;
    float mLifeTimeMax;
    float mFadeTimeMin;
    float mFadeTimeMax;
    // Added as a force to the particles that have useForce.
    Vector2 mGravity;
    float mApexStart;
    float mApexEnd;
    bool mSizeSlerpStart;
    bool mSizeSlerpEnd;
    SharedPtr<Callback> mLoadedCallback;
    // Seconds between spawn events; 0 stops emission.
    float mEmitInterval;
    float mEmitTimer;
    // Owners negate it when they move the emitter between world and screen space.
    float mGravityScale;
    // Spawn events still allowed; negative is unlimited, 0 stops emission.
    int32_t mEmitCount;
    ParticleSet mParticleSet;
    // Each new particle's useForce.
    bool mHasGravity;
    bool mActive;
    bool mScreenSpace;

private:
    void _parse(char* buffer, uint32_t length);
    void _emit();
    // a + (rand() mod 10001) steps of (b - a) / 10000.
    static float _random(float a, float b);
    static Vector2 _randomVector(Vector2 const& a, Vector2 const& b);
    // 1 / a draw of the rate range, or 0 when the draw is 0.
    float _nextInterval() const;
};

} // namespace Tavrin
