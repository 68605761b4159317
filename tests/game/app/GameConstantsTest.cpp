/*
 * Guards the game's constant tables and the small conversions around them against edits that would
 * compile but change behaviour. The checks cover text turned into enum values, colours turned into
 * materials, positions inside name tables, exact float values and the tuning of each fluid. Many
 * of these tables are read by index, so inserting or reordering an entry shifts what other code
 * finds there.
 */
#include "game/app/GameConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Only the case is ignored. The whole text has to match, so a leading space, an inner space or a
// trailing digit falls back to water, as the empty text does.
TEST(GameConstantsTest, StringToFluidType_IgnoresCaseAndDefaultsToWater)
{
    std::vector<std::pair<std::string, GC::FluidType>> const cases = {
        {"water", GC::FLUID_TYPE_WATER},
        {"WATER", GC::FLUID_TYPE_WATER},
        {"steam", GC::FLUID_TYPE_STEAM},
        {"STEAM", GC::FLUID_TYPE_STEAM},
        {"sTeAm", GC::FLUID_TYPE_STEAM},
        {"blackooze", GC::FLUID_TYPE_BLACK_OOZE},
        {"BLACKOOZE", GC::FLUID_TYPE_BLACK_OOZE},
        {"BlackOoze", GC::FLUID_TYPE_BLACK_OOZE},
        {"", GC::FLUID_TYPE_WATER},
        {"lava", GC::FLUID_TYPE_WATER},
        {"black ooze", GC::FLUID_TYPE_WATER},
        {" steam", GC::FLUID_TYPE_WATER},
        {"steam2", GC::FLUID_TYPE_WATER},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.second, GC::stringToFluidType(c.first)) << "\"" << c.first << "\"";
}

// Neither direction looks at its input: each name gives 1000 and each value gives "varno", even 0
// and -1.
TEST(GameConstantsTest, Storyline_OneStorylineWhateverTheName)
{
    for (char const* name : {"varno", "", "VARNO", "another story"})
        EXPECT_EQ(1000, GC::strToStoryline(name)) << name;
    for (int value : {1000, 0, -1, 1001})
        EXPECT_EQ("varno", GC::storyLineToStr(static_cast<GC::StorylineType>(value))) << value;
}

// The index of the closest palette colour is itself the material number, so the palette must keep
// the order of the MATERIAL_ values. A pixel of (110, 93, 50) is off from dirt's (112, 91, 49) by
// only 2, 2 and 1 and still counts as dirt.
TEST(GameConstantsTest, Palette_LevelImageColoursFindTheirMaterial)
{
    struct Case {
        Tavrin::Color pixel;
        int material;
    };
    std::vector<Case> const cases = {
        {Tavrin::Color(255, 255, 255, 255), GC::MATERIAL_EMPTY},
        {Tavrin::Color(43, 33, 254, 255), GC::MATERIAL_WATER_SEED},
        {Tavrin::Color(20, 20, 20, 255), GC::MATERIAL_OOZE_SEED},
        {Tavrin::Color(112, 91, 49, 255), GC::MATERIAL_DIRT},
        {Tavrin::Color(27, 72, 88, 255), GC::MATERIAL_COLD_OOZE_SEED},
        // Near colours, as a resampled image gives them.
        {Tavrin::Color(110, 93, 50, 255), GC::MATERIAL_DIRT},
        {Tavrin::Color(0, 0, 0, 255), GC::MATERIAL_OOZE_SEED},
    };
    for (Case const& c : cases) {
        // An index that is never written stays at -1 and shows up in the failure.
        int index = -1;
        Tavrin::Color::getClosestColor(c.pixel, index, GC::LevelEditorPalette, GC::NumColorsInLevelEditorPalette);
        EXPECT_EQ(c.material, index) << int(c.pixel.r) << " " << int(c.pixel.g) << " " << int(c.pixel.b);
    }
}

TEST(GameConstantsTest, NameTables_IndexesTheQueriesRelyOn)
{
    EXPECT_EQ("PlayerData", GC::PlayerDataFieldNames[0]);
    EXPECT_EQ("EventName", GC::PlayerDataFieldNames[2]);
    EXPECT_EQ("EventStringValue", GC::PlayerDataFieldNames[4]);
    EXPECT_EQ("Name", GC::SettingsFieldNames[0]);
    EXPECT_EQ("Value", GC::SettingsFieldNames[1]);
    EXPECT_EQ("CloudSyncPrompted", GC::PlayerDataEventNames[5]);
    EXPECT_EQ("PreferredLanguage", GC::PlayerDataEventNames[6]);
    EXPECT_EQ("ForceVO", GC::LevelInfoFieldNames[19]);
    EXPECT_EQ("SimulateUnlock", GC::LevelPackInfoFieldNames[14]);
    EXPECT_EQ("LevelEvent", GC::VoiceInfo_LocationTypeNames[GC::VOICE_LOCATION_LEVEL_EVENT]);
}

TEST(GameConstantsTest, Values_WhoseExactFormMatters)
{
    EXPECT_EQ(GC::WORLD_LAYER_FLUID, GC::WORLD_LAYER_PARTICLES);
    // signbit also sees the sign of -0.0, which a comparison with 0.0 would miss.
    EXPECT_TRUE(std::signbit(GC::CAMERA_SCROLL_EXTRA_BUFFER));
    // Brackets the epsilon from both sides: half of it is lost when added to 1, the whole is not.
    // For 2^-23, half is a tie that rounds back to 1.
    EXPECT_EQ(1.0f, 1.0f + GC::FLOAT_EPSILON / 2.0f);
    EXPECT_NE(1.0f, 1.0f + GC::FLOAT_EPSILON);
    // The squares are separate constants, so a change to a distance needs the same change to its
    // square. These comparisons are exact, with no tolerance.
    EXPECT_EQ(GC::H_DISTANCE * GC::H_DISTANCE, GC::H_DISTANCE_SQR);
    EXPECT_EQ(GC::TOUCH_RADIUS * GC::TOUCH_RADIUS, GC::TOUCH_RADIUS_SQR);
    EXPECT_EQ(GC::TOUCH_RADIUS_BONUS * GC::TOUCH_RADIUS_BONUS, GC::TOUCH_RADIUS_BONUS_SQR);
}

} // namespace

namespace {

TEST(GameConstantsTest, FluidDescriptions_RowsByTypeWithTheirTuning)
{
    struct Row {
        int type;
        float gravityFactor;
        float particleMass;
        float restDensity;
        float orphanDensity;
        int temperatureColors;
        int bubbleTextureMax;
        Tavrin::Color color;
    };
    Row const rows[] = {
        {0, -0.65f, 0.25f, 1.0f, 9999999.0f, 0, 0, Tavrin::Color(200, 214, 221, 255)},
        {1, 1.0f, 1.0f, 16.0f, 9999999.0f, 0, 2, Tavrin::Color(49, 150, 168, 255)},
        {2, 1.0f, 10.0f, 36.0f, 0.5f, 1, 4, Tavrin::Color(34, 21, 47, 255)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.type);
        GC::FluidDescription const& d = GC::FluidDescriptions[row.type];
        // The table is indexed by fluid type, so each row has to carry its own index as its type.
        EXPECT_EQ(row.type, d.type);
        EXPECT_FLOAT_EQ(row.gravityFactor, d.gravityFactor);
        EXPECT_FLOAT_EQ(row.particleMass, d.particleMass);
        EXPECT_FLOAT_EQ(row.restDensity, d.restDensity);
        EXPECT_FLOAT_EQ(row.orphanDensity, d.orphanDensity);
        EXPECT_EQ(row.temperatureColors, d.temperatureColors);
        EXPECT_EQ(row.bubbleTextureMax, d.bubbleTextureMax);
        EXPECT_EQ(row.color, d.color);
        // The same in all three rows, 2.5 squared, and therefore not a column of the table above.
        EXPECT_FLOAT_EQ(6.25f, d.hSqr);
        // The descriptions are shared and writable, so a test that puts textures in them must
        // empty them again for this to hold in the same process.
        EXPECT_TRUE(d.colorTexture.isNull());
        EXPECT_TRUE(d.alphaTexture.isNull());
    }
    // Spot checks of fields outside the table above. Row 2 is the one whose temperatureColors is
    // 1.
    EXPECT_EQ(Tavrin::Color(253, 108, 1, 255), GC::FluidDescriptions[2].hotColor);
    EXPECT_EQ(Tavrin::Color(58, 170, 254, 255), GC::FluidDescriptions[2].coldColor2);
    EXPECT_FLOAT_EQ(0.04f, GC::FluidDescriptions[1].bubbleChance);
}

} // namespace
