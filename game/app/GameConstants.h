// The game's compiled-in tuning values, its small enumerations, the level
// editor palette and the column names every save-database query is built from.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"

#include <string>

namespace GC {

// The broadcast category of the messages the game and the platform layer
// exchange (listings, copies, the store, analytics).
constexpr Tavrin::MessageCategory PLATFORM_MESSAGE_CATEGORY = 16;

// The numbers are what the game stores and compares; the names are for reading.
enum FluidType : int {
    FLUID_TYPE_STEAM = 0,
    FLUID_TYPE_WATER = 1,
    FLUID_TYPE_BLACK_OOZE = 2
};

enum StorylineType : int {
    STORYLINE_VARNO = 1000
};

// Index into LevelEditorPalette. From 7 on the materials exist only in the
// level image, where they seed fluids and leave the cell empty.
enum MaterialType : int {
    MATERIAL_EMPTY = 0,
    MATERIAL_DIRT = 1,
    MATERIAL_ROCK = 2,
    MATERIAL_ICE = 3,
    MATERIAL_ALGAE = 4,
    MATERIAL_COAL = 5,
    MATERIAL_SOLID = 6,
    MATERIAL_WATER_SEED = 7,
    MATERIAL_STEAM_SEED = 8,
    MATERIAL_OOZE_SEED = 9,
    MATERIAL_HOT_OOZE_SEED = 10,
    MATERIAL_COLD_OOZE_SEED = 11
};

// Index into VoiceInfo_LocationTypeNames.
enum VoiceInfo_LocationTypes : int {
    VOICE_LOCATION_LEVEL_INTRO = 0,
    VOICE_LOCATION_LEVEL_WIN = 1,
    VOICE_LOCATION_LEVEL_FAIL = 2,
    VOICE_LOCATION_IDLE_BARK = 3,
    VOICE_LOCATION_LEVEL_INTRO_BONUS = 4,
    VOICE_LOCATION_LEVEL_WIN_BONUS = 5,
    VOICE_LOCATION_LEVEL_FAIL_BONUS = 6,
    VOICE_LOCATION_IDLE_BARK_BONUS = 7,
    VOICE_LOCATION_LEVEL_EVENT = 8
};

// Times in seconds, distances in world units unless noted.

// Frame and physics timing.
constexpr float ScreenUpdateRate = 1.0f / 60.0f;
constexpr float PhysicsUpdateRate = 1.0f / 60.0f;
constexpr float PhysicsUpdateScaleFactor = 1.5f;

// Fluid simulation.
constexpr int NUM_PARTICLES = 400;
constexpr float GRAVITY_MAG = 10.0f;
constexpr float REST_DENSITY = 50.0f;
constexpr float GAS_K = 3.0f;
constexpr float GAS_K_NEAR = 0.2f;
constexpr float VISCOSITY = 0.005f;
constexpr float H_DISTANCE = 2.5f;
constexpr float H_DISTANCE_SQR = 6.25f;
constexpr float CONSTRAINT_DISTANCE_FACTOR = 0.5f;
constexpr float CONSTRAINT_RESOLUTION_FACTOR = 0.3f;
constexpr float COLLISION_DISTANCE = 2.25f;
constexpr float PARTICLE_COLLISION_RADIUS = 0.1f;
constexpr float MIN_PARTICLE_SIZE = 0.5f;
// 2^-23, the spacing of floats just above 1.
constexpr float FLOAT_EPSILON = 1.1920929e-07f;
constexpr int DEFAULT_COLLISION_RECORD_AMOUNT = 250;

// Sprite-batch layers of the world's drawing; fluid and particles share one.
constexpr int WORLD_LAYER_BG = 0;
constexpr int WORLD_LAYER_FLUID = 1;
constexpr int WORLD_LAYER_PARTICLES = 1;
constexpr int WORLD_LAYER_GRID = 2;
constexpr int WORLD_LAYER_TOP_PARTICLES = 3;

// Terrain grid and meshes.
constexpr float UV_SCALE_FACTOR = 0.01f;
constexpr int VIS_BLOCK_SHIFT_SIZE = 5;
constexpr int MATERIAL_EDGE_MAX_VERTS = 1200;
constexpr int MATERIAL_FILL_MAX_VERTS = 2000;
constexpr int CALC_COLLISION_GRID_BUFFER = 4;
constexpr int GRID_NEAREST_SEARCH_MAX_RADIUS = 8;
constexpr int GRID_NEAREST_EDGE_SEARCH_MAX_RADIUS = 2;
constexpr int NumColorsInLevelEditorPalette = 12;

// Digging and terrain change.
constexpr float TOUCH_RADIUS = 3.0f;
constexpr float TOUCH_RADIUS_SQR = 9.0f;
constexpr float TOUCH_RADIUS_BONUS = 5.0f;
constexpr float TOUCH_RADIUS_BONUS_SQR = 25.0f;
constexpr int CELLS_PER_FROZEN_PARTICLE = 3;
constexpr int ROCK_CELLS_PER_LAVA_VS_ALGAE = 16;
constexpr int ALGAE_GROW_COUNT = 1;
constexpr int ICE_KILL_COUNT = 64;

// Pools, temperature and explosions.
constexpr float TEMP_INCREMENT = 0.2f;
constexpr float TEMP_THRESHOLD = 4.0f;
constexpr float VEL_THRESHOLD_COOLING = 3.0f;
constexpr float VEL_THRESHOLD_HEATING = 3.0f;
constexpr float POOL_H_SCALE_STANDARD = 1.5f;
constexpr float POOL_H_SCALE_GENEROUS = 2.0f;
constexpr bool OOZE_TURN_INERT_AFTER_REACTION = false;
constexpr int MIX_EXPLOSION_PARTICLES_MIN = 4;
constexpr int MIX_EXPLOSION_PARTICLES_MAX = 50;
constexpr float MIX_EXPLOSION_RADIUS_MIN = 4.0f;
constexpr float MIX_EXPLOSION_RADIUS_MAX = 15.0f;
constexpr float MIX_EXPLOSION_POWER_MIN = 50.0f;
constexpr float MIX_EXPLOSION_POWER_MAX = 500.0f;
constexpr float CONTAMINATED_VS_LAVA_BOMB_RADIUS = 6.0f;
constexpr float CONTAMINATED_VS_LAVA_BOMB_POWER = 400.0f;
constexpr float CONTAMINATED_VS_LAVA_BOMB_RADIUS_KILL_PERCENT = 0.3f;

// Level objects.
constexpr float INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS = 4.5f;
constexpr float INTERACTIVE_OBJECT_MAX_DRAG_VEL = 80.0f;
constexpr float INTERACTIVE_OBJECT_MAX_PARTICLE_SPEED = 80.0f;
constexpr float INTERACTIVE_OBJECT_MAX_PARTICLE_SPEED_SQUARED = 6400.0f;
constexpr int STAR_SEED_CUT_RADIUS = 4;
constexpr int DRAIN_CUT_RADIUS = 4;
constexpr int SWITCH_CUT_RADIUS = 3;
constexpr float SWITCH_MOMENTARY_DEFAULT_TIMEOUT = 0.5f;
constexpr float SEED_ABSORB_PERIOD = 0.15f;
constexpr float BOMB_ABSORB_PERIOD = 0.1f;
constexpr float MEGASEED_ABSORB_PERIOD = 0.175f;
constexpr int NUMBER_WATER_PARTICLES_FOR_SEED_HATCH = 5;
constexpr int NUMBER_WATER_PARTICLES_FOR_BOMB_HATCH = 0;
constexpr int VACUUM_UPDATES_PER_OCCLUSION_UPDATE = 4;
constexpr float FAN_ACTIVATE_LENGTH = 2.0f;
constexpr unsigned char FAN_OPACITY_BASE = 55;
constexpr float MOMENTARY_DOOR_DURATION = 1.0f;
constexpr float COLLECTIBLE_TAP_DURATION = 0.3f;
constexpr float TILT_FACTOR_BONUS = 0.8f;

// In-game screen and camera.
// Negative zero as tuned: adding it to a scroll limit leaves the limit as it is.
constexpr float CAMERA_SCROLL_EXTRA_BUFFER = -0.0f;
constexpr float CAM_SLIDE_WIDGET_OMEGA_FACTOR = 0.09f;
constexpr float BODRICK_FOCUS_ZOOM_FACTOR = 0.6f;
constexpr float BODRICK_FOCUS_ZOOM_DURATION = 0.5f;
constexpr float MEGASEED_ZOOMIN_TIME = 1.5f;
constexpr float MEGASEED_SHAKE_TIME = 2.0f;
constexpr float MEGASEED_INTRO_TIME = 1.75f;
constexpr float MEGASEED_ZOOMOUT_TIME = 0.5f;
constexpr float MEGASEED_SLOMO_SCALE = 0.3f;
constexpr int NUM_FLASHES_ON_FIRST_LEVEL = 5;
constexpr int NUM_FLASHES_ON_FAIL = 15;
constexpr float IDLE_TIMEOUT = 90.0f;
constexpr float IDLE_TIMEOUT_NO_INPUT = 20.0f;

// Achievements.
constexpr int SINGLECUT_ACHIEVEMENT_LEVEL_PACK_INDEX = 0;
constexpr int SINGLECUT_ACHIEVEMENT_LEVEL_INDEX = 9;
constexpr int QUICKFINISH_ACHIEVEMENT_STORYLINE = 1000;
constexpr int QUICKFINISH_ACHIEVEMENT_LEVEL_PACK_INDEX = 3;
constexpr int QUICKFINISH_ACHIEVEMENT_LEVEL_INDEX = 18;
constexpr float QUICKFINISH_ACHIEVEMENT_TIME = 25.0f;
constexpr int RETRY_ACHIEVEMENT_PRESSED_COUNT = 7;

// Screens and navigation.
constexpr float DEFAULT_TRANSITION_FADE_LENGTH = 0.5f;
constexpr float DEFAULT_TRANSITION_FADE_PAUSE_LENGTH = 0.1f;
constexpr float DEFAULT_TRANSITION_WIDGET_SLIDE_LENGTH = 1.0f;
constexpr float JIGGLE_DURATION = 0.5f;
constexpr float JIGGLE_CURVE_FACTOR = 0.25f;
constexpr int MIN_CHAPTERS_FOR_SCROLLBAR = 7;
// Pixels.
constexpr float DESIRED_TEXT_LINE_HEIGHT = 21.0f;
constexpr int CompletionRatePromptIncrement = 10;

// Audio volumes, 0..1.
constexpr float MUSIC_VOL = 0.25f;
// Sound group of the puppet shows' soundtrack.
constexpr int PUPPET_SHOW_SOUNDTRACK_GROUP = 395;
constexpr float SFX_VOL = 0.5f;
constexpr float VOICE_VOL = 1.0f;

// Set before main runs. Only the two tile speeds change afterwards, once, when
// program start knows which television chip it runs on.
extern Tavrin::Vector2 GRAVITY;
extern Tavrin::Vector2 PORTAL_TOUCH_SIZE_IN_GRID_CELLS;
extern Tavrin::Vector2 BODRICK_SPOUT_OFFSET;
extern Tavrin::Vector2 BODRICK_OFFSET;
extern Tavrin::Vector2 LINES_TILE_SPEED;
extern Tavrin::Vector2 TUBE_TILE_SPEED;
extern Tavrin::Vector2 TUBE_EXIT_OFFSET;
extern Tavrin::Vector2 TUBE_ENTER_OFFSET;

// The parameters of one fluid type. Colours are the renderer's base and
// outline passes; the hot and cold pairs serve types with temperatureColors 1.
struct FluidDescription {
    FluidDescription() = default;
    FluidDescription(FluidDescription const& other) = default;
    FluidDescription& operator=(FluidDescription const& other) = default;
    // The textures go last first.
    ~FluidDescription();

    int32_t type = 0;
    Tavrin::SharedPtr<Tavrin::Texture> colorTexture;
    // Loaded with the same texture; nothing reads it.
    Tavrin::SharedPtr<Tavrin::Texture> colorTexture2;
    // Loaded, never read.
    Tavrin::SharedPtr<Tavrin::Texture> alphaTexture;
    Tavrin::Color color;
    Tavrin::Color color2;
    Tavrin::Color hotColor;
    Tavrin::Color hotColor2;
    Tavrin::Color coldColor;
    Tavrin::Color coldColor2;
    float colorDensityMin = 0.0f;
    float colorDensityMax = 0.0f;
    // A new particle's size and the target at low density.
    float particleSizeMin = 0.0f;
    float particleSizeMax = 0.0f;
    float h = 0.0f;
    float hSqr = 0.0f;
    // Negative makes the type rise.
    float gravityFactor = 0.0f;
    float particleMass = 0.0f;
    float k = 0.0f;
    float kNear = 0.0f;
    float restDensity = 0.0f;
    float viscosity = 0.0f;
    // 1: cold, normal or hot colours by the particle's temperature.
    int32_t temperatureColors = 0;
    // Above 999 no particle of the type is ever orphaned.
    float orphanDensity = 0.0f;
    float orphanSpeedSqr = 0.0f;
    float orphanTimeLimit = 0.0f;
    bool spray = false;
    float spraySpeed = 0.0f;
    float sprayChance = 0.0f;
    // Positions (inclusive) in the decor texture list of the particle's kind.
    int32_t sprayTextureMin = 0;
    int32_t sprayTextureMax = 0;
    // Marks the types that make bubbles; nothing reads it.
    bool bubbles = false;
    float bubbleSizeMin = 0.0f;
    float bubbleSizeMax = 0.0f;
    float bubbleChance = 0.0f;
    bool bubbleUseForce = false;
    // Force per frame on decor in a cell whose first particle is of this type.
    float decorRise = 0.0f;
    float decorWobble = 0.0f;
    int32_t bubbleTextureMin = 0;
    int32_t bubbleTextureMax = 0;
};

// Indexed by FluidType; the textures stay empty until the game loads them.
extern FluidDescription FluidDescriptions[3];

// Indexed by MaterialType; level-image pixels map to their closest entry.
extern Tavrin::Color const LevelEditorPalette[NumColorsInLevelEditorPalette];

// Column names of the save database, in index order; queries name their
// columns through these and write the table names themselves.
extern std::string const LevelInfoFieldNames[20];
extern std::string const LevelPackInfoFieldNames[15];
extern std::string const SettingsFieldNames[2];
extern std::string const HubInfoFieldNames[17];
extern std::string const CollectibleFieldNames[8];
extern std::string const TolvarChallengeInfoFieldNames[8];
// Entry 0 is the table's own name; the columns start at 1.
extern std::string const PlayerDataFieldNames[5];
// EventName keys of the PlayerData rows.
extern std::string const PlayerDataEventNames[7];
extern std::string const AchievementsFieldNames[5];
extern std::string const VoiceInfoFieldNames[9];
// Indexed by VoiceInfo_LocationTypes.
extern std::string const VoiceInfo_LocationTypeNames[9];
// Loop, in, out for the first speaker; in, loop, out for the other two.
extern std::string const TalkAnimNames[9];

// Case-blind; anything that is not a known fluid name is water.
FluidType stringToFluidType(std::string const& name);
// The game has one storyline, so every text names it and it has one name.
StorylineType strToStoryline(std::string const& name);
std::string storyLineToStr(StorylineType storyline);

} // namespace GC
