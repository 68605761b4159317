// The particle fluid of one level: steam, water and black ooze moved under
// gravity with double-density pressure and viscosity over a cell grid, their
// contacts handed to the world's reactions, spray and bubbles for decor, and
// the off-screen passes that draw them at the game's graphics quality.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Callback.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/PositionTextureColorVert.h"
#include "engine/graphics/RenderTexture2D.h"
#include "engine/graphics/ScreenBox.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexArraysObject.h"
#include "engine/particles/FluidParticleSet.h"
#include "engine/particles/ParticleSet.h"
#include "game/app/GameConstants.h"
#include "game/fluids/Grid.h"
#include "game/fluids/GridCell.h"
#include "game/fluids/IndexGrid.h"
#include "game/fluids/ParticleDescription.h"
#include "game/fluids/SprayRandom.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace Varno {

class Fluids : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    static constexpr int NUM_FLUID_TYPES = 3;
    static constexpr unsigned MAX_PAIRS = 4800;
    static constexpr int NUM_DECOR_PARTICLES = 100;
    static constexpr int NUM_DECOR_KINDS = 5;
    static constexpr size_t CELL_LIST_RESERVE = 16;

    // The kinds of decor: the fluid types, then ooze by the sign of its temperature.
    enum DecorKind : int32_t {
        DK_STEAM = 0,
        DK_WATER = 1,
        DK_BLACK_OOZE = 2,
        DK_COLD_BLACK_OOZE = 3,
        DK_HOT_BLACK_OOZE = 4,
    };

    struct Fluid {
        GC::FluidDescription description;
        Tavrin::FluidParticleSet* particles = nullptr;
        // Set by every add, clone or type change into the type, even into a full set.
        bool used = false;
    };

    // The cell itself and its neighbours inside the grid, in the density pass's visiting order.
    struct NeighborList {
        int32_t count = 0;
        int32_t cells[9] = {};
    };

    // One pair of the last step as the rules describe it; the table itself
    // keeps a compact record and getPair spells it out.
    struct ParticlePair {
        // A is of the lower or equal type.
        int32_t fluidA = 0;
        int32_t indexA = 0;
        int32_t fluidB = 0;
        int32_t indexB = 0;
        // Of A's type.
        float k = 0.0f;
        float kNear = 0.0f;
        float restDensity = 0.0f;
        float distance = 0.0f;
        // 1 - distance / h.
        float q = 0.0f;
        // From A toward B.
        Tavrin::Vector2 normal;
    };

    // Scales a particle's step displacement for a number of steps.
    struct CustomParticleDamping {
        ParticleDescription particle;
        float damping = 1.0f;
        int32_t framesLeft = 0;
    };

    struct FluidCollisionRecord {
        ParticleDescription particleA;
        ParticleDescription particleB;
        // Midway between the two when the contact was found.
        Tavrin::Vector2 position;
    };

    // A reaction between two fluid types: this step's contacts and who hears
    // of them. The callback receives a std::vector<FluidCollisionRecord>*.
    struct CollisionBehavior {
        std::vector<FluidCollisionRecord> records;
        Tavrin::SharedPtr<Tavrin::Callback> callback;
    };

    Fluids(int maxParticles, Tavrin::AABB const& bounds);
    ~Fluids();

    // One physics step of dt seconds; a step of no time or less is refused.
    void update(float dt);
    // Pushes apart the pairs of the last step that came too close.
    void applyParticleConstraints();
    // Once per drawn frame, before the steps: trails and decor.
    void updatePerFrame(float dt);

    // Slot of the new particle, -1 when the set is full or the type unknown.
    int addParticle(int fluidType, float mass, Tavrin::Vector2 const& pos, float temperature);
    int addParticle(int fluidType, float mass, Tavrin::Vector2 const& pos, Tavrin::Vector2 const& oldPos,
                    float temperature);
    void removeParticle(ParticleDescription const& particle);
    void changeParticleToFluidType(int fluidType, ParticleDescription const& particle);
    void changeParticleToFluidTypeWithDamping(int fluidType, ParticleDescription const& particle, float damping);
    void addCloneParticleToFluidWithDamping(int fluidType, ParticleDescription const& particle, float damping);
    // Null for a type outside 0..2.
    Tavrin::FluidParticleSet* getParticlesForFluid(int fluidType);
    // Null for a cell outside the grid.
    std::vector<ParticleDescription>* getParticleListForFluidCell(GridCell& cell);
    void getBoundaryFluidCellsForAABB(Tavrin::AABB const& box, GridCell& minCell, GridCell& maxCell) const;

    // The fluid owns the behaviour from here on.
    void addCollisionBehavior(int fluidA, int fluidB, CollisionBehavior* behaviour);
    CollisionBehavior* _getCollisionBehavior(int a, int b) const;

    void addParticleDamping(ParticleDescription const& particle, float damping, int framesLeft);

    // False for a type outside 0..2.
    bool isFluidUsed(int fluidType) const;
    Fluid const* getFluid(int fluidType) const;
    Grid const& getGrid() const { return *mGrid; }
    unsigned getNumPairs() const { return mNumPairs; }
    // Pair n of the last step, n below getNumPairs().
    ParticlePair getPair(unsigned n) const;
    float getH() const { return mH; }
    float getConstraintDistance() const { return mConstraintDistance; }
    Tavrin::Vector2 getGravity() const { return mGravity; }
    void setAccelerometer(Tavrin::Vector2 const& accelerometer) { mAccelerometer = accelerometer; }
    Tavrin::ParticleSet* getDecorParticles() { return mDecorParticles.get(); }
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> const& getDecorTextures() const { return mDecorTextures; }
    std::vector<int32_t> const& getDecorTextureIndices(int kind) const { return mDecorTextureIndices[size_t(kind)]; }

    // Drawing.
    void draw(Tavrin::SpriteBatch& batch, Tavrin::Vector2 cameraPos, Tavrin::Vector2 cameraSize);
    void recreateGraphicsContext();
    void recreateFluidRTTs();
    void setBackgroundCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mBackgroundCallback = callback; }
    void setRefractionColorCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback)
    {
        mRefractionColorCallback = callback;
    }
    void setRefractionAlphaCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback)
    {
        mRefractionAlphaCallback = callback;
    }
    Tavrin::SharedPtr<Tavrin::RenderTexture2D> const& getFluidTarget() const { return mFluidTarget; }
    Tavrin::SharedPtr<Tavrin::RenderTexture2D> const& getBackgroundTarget() const { return mBackgroundTarget; }
    std::vector<Tavrin::PositionTextureColorVert> const& getRefractionVerts() const { return mRefractionVerts; }
    int32_t getVertexCount(int fluid) const;
    Tavrin::PositionTextureColorVert const* getVertexData() const { return mVertexData.get(); }
    int32_t getVertsPerFluid() const { return mVertsPerFluid; }

    void _updateDrawBufferSubData(int fluid, bool outline);
    void _buildRefractionGrid(Tavrin::Vector2 const& cameraPos, Tavrin::Vector2 const& cameraSize,
                              unsigned char brightness);
    void _setupRenderTextureBuffer();

    // The time base of the refraction wobble, radians.
    static float elapsed;

private:
    // Model: the grid over the bounds, and the checks of a type or a particle's slot.
    void _initFluidsWithBounds(Tavrin::AABB const& bounds);
    // False, with a diagnostic, for a radius or bounds that give no cell.
    bool _gridCountsFor(float h, int& columns, int& rows) const;
    Tavrin::FluidParticle* _record(ParticleDescription const& particle);
    static bool _typeUsable(int fluidType);

    // The step.
    void _fillNeighborGrid();
    void _clearParticlesInsideGrid();
    void _reserveCellLists();
    void _rebuildGridIfNeeded();
    void _updateFluidGrid();
    void _flattenCellLists();
    void _calculate_densities();
    // The search's parts: the pairs of the visiting order, then their
    // distances, normals and kernel weights, then the densities.
    void _findPairs();
    void _pairGeometry();
    void _sumDensities();
    // The contact of A with B for the reaction, A's one record of the step.
    void _recordContact(CollisionBehavior* behaviour, int32_t entryA, int32_t entryB);
    void _calculate_pressure();
    void _calculate_forces(float dt);
    // The densities, forces and contact flags of the pair passes into the particles.
    void _storeEntryResults();
    void _update_orphans(float dt);
    void _easeSizes(int fluidType);
    void _applyDampingList();
    // A decor drop thrown off a pair that met fast and head on (the density pass checks that).
    void _spray(int a, int32_t entryA, int32_t entryB);
    void _removeFromCellList(int32_t cell, ParticleDescription const& particle);
    static constexpr int HIT_CHUNK = 64;
    // Entries past the last that the pair geometry's padding lanes name, one a lane.
    static constexpr size_t SPARE_ENTRIES = 4;
    static int32_t _pairKey(int fluidType, int32_t index) { return (fluidType << 24) | index; }

    // Particles.
    // The new slot's record, filled as a converted copy of source; null when full.
    Tavrin::FluidParticle* _takeConverted(int fluidType, Tavrin::FluidParticle const& source, int32_t& slot);
    static void _scaleDisplacement(Tavrin::FluidParticle& particle, float damping);
    // A converted copy of the particle in fluidType, in its cell's list where the
    // particle is in one: a move (keepSource false) takes the particle out, a
    // clone leaves it; damping, when given, shortens its step and the copy's speed.
    void _moveIntoType(int fluidType, ParticleDescription const& particle, float const* damping, bool keepSource);

    // Reactions.
    void _buildCollisionBehaviorGrid();
    void _handleParticleCollisions();

    // Decor.
    void _initParticles();
    void _updateTrails();
    void _moveDecor();
    void _spawnBubbles(float dt);
    // Here, so that the step's spray and the decor both inline it.
    static int _decorKind(int fluidType, float temperature)
    {
        if (fluidType != GC::FLUID_TYPE_BLACK_OOZE)
            return fluidType;
        if (temperature < 0.0f)
            return DK_COLD_BLACK_OOZE;
        if (temperature > 0.0f)
            return DK_HOT_BLACK_OOZE;
        return DK_BLACK_OOZE;
    }

    // Drawing.
    void _initVertexBuffer();
    void _releaseVertexBuffer();
    int _trailIndex(bool radiusRange, bool temperature) const;
    void _drawDrawBuffer(int fluid, Tavrin::SpriteBatch& batch, Tavrin::Vector2 const& cameraPos,
                         Tavrin::Vector2 const& cameraSize);
    void renderOffscreenTargets(int fluid, Tavrin::SpriteBatch& batch, Tavrin::Vector2 const& cameraPos,
                                Tavrin::Vector2 const& cameraSize);
    void _pass(int fluid, bool outline, Tavrin::SpriteBatch& batch, Tavrin::Vector2 const& cameraPos,
               Tavrin::Vector2 const& cameraSize);
    void _drawSlot(int slot);
    static int _slotOf(int fluid, bool outline) { return fluid * 2 + (outline ? 1 : 0); }
    // The pixels of a target with that viewport that this frame's passes can
    // reach under the matrices in force; empty when none is drawn.
    Tavrin::ScreenBox _passesBox(int const* viewport, int margin) const;
    void _drawHighQuality(Tavrin::SpriteBatch& batch, Tavrin::Vector2 const& cameraPos,
                          Tavrin::Vector2 const& cameraSize);
    void _drawLowQuality(Tavrin::SpriteBatch& batch, Tavrin::Vector2 const& cameraPos,
                         Tavrin::Vector2 const& cameraSize);
    void _drawDecor(Tavrin::SpriteBatch& batch);
    static unsigned _graphicsLevel();

    // The fluid types with their particle sets, and the tilt that turns gravity.
    std::vector<Fluid> mFluids;
    Tavrin::Vector2 mAccelerometer;
    int32_t mMaxParticles;

    // Reactions: the behaviours owned, and each pair of types' behaviour at a * 3 + b.
    std::vector<CollisionBehavior*> mCollisionBehaviors;
    std::array<CollisionBehavior*, 9> mCollisionBehaviorGrid;
    // Handed to the callbacks; kept so that a step never allocates for them.
    std::vector<FluidCollisionRecord> mRecordsCopy;

    // The cell grid over the bounds: each cell's neighbours and its particles.
    Tavrin::AABB mBounds;
    std::unique_ptr<Grid> mGrid;
    std::unique_ptr<IndexGrid<NeighborList>> mNeighborGrid;
    std::unique_ptr<IndexGrid<std::vector<ParticleDescription>>> mParticleGrid;

    // The step: the pairs it found, the cell lists flattened for it, the damping it applies.
    // A pair names its two entries, the normal from the first toward the
    // second. Of two types the first is the lower; of one type either may be,
    // and getPair names the lower slot A.
    // Laid out field by field, so that the passes over the pairs stream
    // each field and vectorise.
    // A chunk of room past the table: the search writes a chunk's candidates
    // in place before it knows how many are pairs. A pair's A is its run's.
    static constexpr unsigned PAIR_ROOM = MAX_PAIRS + HIT_CHUNK;
    alignas(32) std::array<int32_t, PAIR_ROOM> mPairB;
    alignas(32) std::array<float, PAIR_ROOM> mPairQ;
    alignas(32) std::array<float, PAIR_ROOM> mPairDistance;
    alignas(32) std::array<float, PAIR_ROOM> mPairNormalX;
    alignas(32) std::array<float, PAIR_ROOM> mPairNormalY;
    unsigned mNumPairs;
    // The density pass visits type by type: the pairs whose A is of type t
    // end at mTypePairEnd[t].
    unsigned mTypePairEnd[NUM_FLUID_TYPES];
    // A visited particle's pairs stand together in the table: run r is those
    // of entry mRunEntry[r], ending at pair mRunEnd[r] and starting where the
    // run before it ends; type t's runs end at mTypeRunEnd[t]. The later
    // passes keep the visited particle's sums in registers through its run.
    std::vector<int32_t> mRunEntry;
    std::vector<uint32_t> mRunEnd;
    unsigned mTypeRunEnd[NUM_FLUID_TYPES] = {};
    // The next density pass walks the cells from the last; flips every step.
    bool mWalkBackward = false;
    // The cell lists laid end to end, in cell order and within a cell in list
    // order: cell c's entries run from mCellStarts[c] to mCellStarts[c + 1].
    // The pair passes work on these arrays; an entry's key orders it as
    // (type, slot) do. Kept from step to step, so a warm step never allocates.
    std::vector<int32_t> mCellStarts;
    // Type t's cells that hold any of its particles, ascending, from
    // t * cells on, mOccupiedCount[t] of them.
    std::vector<int32_t> mOccupiedCells;
    int32_t mOccupiedCount[NUM_FLUID_TYPES] = {};
    // How many of its type each of those cells holds.
    std::vector<int32_t> mOccupiedSizes;
    // One bit per cell, set by the grid update for each cell a live particle is in.
    std::vector<uint64_t> mOccupiedBits;
    std::vector<int32_t> mCellKeys;
    std::vector<Tavrin::FluidParticle*> mCellRecords;
    std::vector<float> mCellX;
    std::vector<float> mCellY;
    std::vector<float> mCellVelX;
    std::vector<float> mCellVelY;
    std::vector<float> mCellMass;
    std::vector<float> mCellTemperature;
    // Viscosity times mass times the step's factor, the viscosity pass's weight.
    std::vector<float> mCellViscosity;
    std::vector<float> mCellDensity;
    std::vector<float> mCellNearDensity;
    std::vector<float> mCellForceX;
    std::vector<float> mCellForceY;
    std::vector<uint8_t> mCellRecorded;
    // Set for the entries faster than the spray speed of the type whose runs the density pass is in.
    std::vector<uint8_t> mCellFast;
    std::list<CustomParticleDamping> mDampingList;
    SprayRandom mSprayRandom;

    // Tuning: the values open to the value tweaker and what the step derives from them.
    Tavrin::Vector2 mGravity;
    float mCollisionDistance;
    float mLastH;
    float mH;
    float mConstraintDistanceSqr;
    float mConstraintDistance;
    float mParticleSizeDensityMin;
    float mParticleSizeDensityMax;

    // Decor.
    std::unique_ptr<Tavrin::ParticleSet> mDecorParticles;
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mDecorTextures;
    std::vector<int32_t> mDecorTextureIndices[NUM_DECOR_KINDS];
    std::map<int32_t, int32_t> mDecorKindByTexture;
    int32_t mDecorFrameCounter;

    // Rendering.
    Tavrin::SharedPtr<Tavrin::Callback> mBackgroundCallback;
    // Set by the world; never invoked.
    Tavrin::SharedPtr<Tavrin::Callback> mRefractionColorCallback;
    Tavrin::SharedPtr<Tavrin::Callback> mRefractionAlphaCallback;
    Tavrin::SharedPtr<Tavrin::RenderTexture2D> mFluidTarget;
    Tavrin::SharedPtr<Tavrin::RenderTexture2D> mBackgroundTarget;
    std::vector<Tavrin::PositionTextureColorVert> mRefractionVerts;

    // Vertex buffer: one region of mVertsPerFluid vertices per fluid type in
    // the client copy; in the GL buffer, sized once, a slot of that size per
    // pass (base and outline of each type), so that every pass's vertices
    // are uploaded once and none overwrites what an earlier pass still draws.
    // The teardrops are corners only; a static index buffer, made with the
    // vertex buffer, joins mTeardropsPerDraw of them into triangles.
    static constexpr int NUM_PASS_SLOTS = 2 * NUM_FLUID_TYPES;
    int32_t mVertsPerFluid;
    std::unique_ptr<Tavrin::PositionTextureColorVert[]> mVertexData;
    int32_t mTotalVerts;
    int32_t mVertexCounts[NUM_FLUID_TYPES];
    // The slot each type's last fill went to, what each slot holds and the world box of its vertices.
    int32_t mFilledSlots[NUM_FLUID_TYPES];
    int32_t mSlotCounts[NUM_PASS_SLOTS];
    Tavrin::Vector2 mSlotMin[NUM_PASS_SLOTS];
    Tavrin::Vector2 mSlotMax[NUM_PASS_SLOTS];
    Tavrin::VertexArraysObject mVertexArray;
    unsigned mVertexBuffer;
    unsigned mIndexBuffer;
    int32_t mTeardropsPerDraw;
};

} // namespace Varno
