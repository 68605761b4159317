// The start-up values of the game's constants and its save-database name tables.
#include "game/app/GameConstants.h"

#include "engine/core/StringHelper.h"

namespace GC {

Tavrin::Vector2 GRAVITY(-10.0f, -10.0f);
Tavrin::Vector2 PORTAL_TOUCH_SIZE_IN_GRID_CELLS(20.0f, 20.0f);
Tavrin::Vector2 BODRICK_SPOUT_OFFSET(-4.0f, 8.0f);
Tavrin::Vector2 BODRICK_OFFSET(-0.18f, -3.15f);
// A default that ChipFamily::applySystemInfo replaces with (0.0004, -0.0002) on the faster chips
// and leaves alone on the slower.
Tavrin::Vector2 LINES_TILE_SPEED(0.001f, -0.0005f);
// Lasts only until ChipFamily::applySystemInfo runs, which sets the second number to 0.0005 on the
// faster chips and 0.001 on the slower.
Tavrin::Vector2 TUBE_TILE_SPEED(0.0f, 0.0025f);
Tavrin::Vector2 TUBE_EXIT_OFFSET(0.0f, 1.1f);
Tavrin::Vector2 TUBE_ENTER_OFFSET(0.0f, -1.1f);

// There are twelve colours here. If the bound were smaller the table would not compile; if it were
// larger, the extra entries would be default-made without an error.
Tavrin::Color const LevelEditorPalette[NumColorsInLevelEditorPalette] = {
    Tavrin::Color(255, 255, 255, 255), Tavrin::Color(112, 91, 49, 255),  Tavrin::Color(71, 71, 71, 255),
    Tavrin::Color(64, 208, 255, 255),  Tavrin::Color(25, 139, 38, 255),  Tavrin::Color(178, 8, 21, 255),
    Tavrin::Color(255, 234, 0, 255),   Tavrin::Color(43, 33, 254, 255),  Tavrin::Color(0, 3, 143, 255),
    Tavrin::Color(20, 20, 20, 255),    Tavrin::Color(126, 44, 0, 255),   Tavrin::Color(27, 72, 88, 255),
};

// Lets go of the textures in the order written here, whatever order the members are declared in.
// FluidDescriptions is a static table, so for its entries this runs during program exit, after
// main has returned.
FluidDescription::~FluidDescription()
{
    alphaTexture = Tavrin::SharedPtr<Tavrin::Texture>();
    colorTexture2 = Tavrin::SharedPtr<Tavrin::Texture>();
    colorTexture = Tavrin::SharedPtr<Tavrin::Texture>();
}

namespace {
// Turns a long positional list into named fields. The three textures are not set here and keep
// their default state. A braced list of more than twelve numbers does not compile, but a shorter
// one does: the tail becomes zero, and a number left out of the middle shifts each later one into
// the wrong field.
FluidDescription makeFluidDescription(int32_t type, Tavrin::Color color, Tavrin::Color color2,
                                      Tavrin::Color hotColor, Tavrin::Color hotColor2, Tavrin::Color coldColor,
                                      Tavrin::Color coldColor2, float const (&numbers)[12], int32_t temperatureColors,
                                      float const (&orphan)[3], bool spray, float spraySpeed, float sprayChance,
                                      int32_t sprayTextureMin, int32_t sprayTextureMax, bool bubbles,
                                      float bubbleSizeMin, float bubbleSizeMax, float bubbleChance,
                                      bool bubbleUseForce, float decorRise, float decorWobble,
                                      int32_t bubbleTextureMin, int32_t bubbleTextureMax)
{
    FluidDescription d;
    d.type = type;
    d.color = color;
    d.color2 = color2;
    d.hotColor = hotColor;
    d.hotColor2 = hotColor2;
    d.coldColor = coldColor;
    d.coldColor2 = coldColor2;
    d.colorDensityMin = numbers[0];
    d.colorDensityMax = numbers[1];
    d.particleSizeMin = numbers[2];
    d.particleSizeMax = numbers[3];
    d.h = numbers[4];
    // Passed in, not computed from h: the three fluids give 2.5 and 6.25, the square of 2.5.
    // Whoever changes one number has to change the other.
    d.hSqr = numbers[5];
    // May be negative: steam passes -0.65 where water and black ooze pass 1.0.
    d.gravityFactor = numbers[6];
    d.particleMass = numbers[7];
    d.k = numbers[8];
    d.kNear = numbers[9];
    d.restDensity = numbers[10];
    d.viscosity = numbers[11];
    // Black ooze alone passes 1, and it alone has hot and cold colours other than BLACK.
    d.temperatureColors = temperatureColors;
    d.orphanDensity = orphan[0];
    d.orphanSpeedSqr = orphan[1];
    d.orphanTimeLimit = orphan[2];
    d.spray = spray;
    d.spraySpeed = spraySpeed;
    d.sprayChance = sprayChance;
    d.sprayTextureMin = sprayTextureMin;
    d.sprayTextureMax = sprayTextureMax;
    d.bubbles = bubbles;
    d.bubbleSizeMin = bubbleSizeMin;
    d.bubbleSizeMax = bubbleSizeMax;
    d.bubbleChance = bubbleChance;
    d.bubbleUseForce = bubbleUseForce;
    d.decorRise = decorRise;
    d.decorWobble = decorWobble;
    d.bubbleTextureMin = bubbleTextureMin;
    d.bubbleTextureMax = bubbleTextureMax;
    return d;
}

// Objects at namespace scope in one file are initialised in the order they are defined, so BLACK
// has to come before FluidDescriptions, which copies it.
Tavrin::Color const BLACK(0, 0, 0, 255);
// Steam and water share these three large numbers, while black ooze passes 0.5, 0.8 and 3.0 for
// the same fields.
float const NEVER_ORPHANED[3] = {9999999.0f, 9999999.0f, 9999999.0f};
} // namespace

// colorDensityMin, colorDensityMax, particleSizeMin, particleSizeMax, h, hSqr,
// gravityFactor, particleMass, k, kNear, restDensity, viscosity.
FluidDescription FluidDescriptions[3] = {
    makeFluidDescription(FLUID_TYPE_STEAM, Tavrin::Color(200, 214, 221, 255), Tavrin::Color(170, 187, 197, 255),
                         BLACK, BLACK, BLACK, BLACK,
                         {0.2f, 0.8f, 3.0f, 4.5f, 2.5f, 6.25f, -0.65f, 0.25f, 1.0f, 100.0f, 1.0f, 0.4f}, 0,
                         NEVER_ORPHANED, false, 0.0f, 0.0f, 0, 0, false, 0.0f, 0.0f, 0.0f, true, 0.0f, 0.0f, 0,
                         0),
    makeFluidDescription(FLUID_TYPE_WATER, Tavrin::Color(49, 150, 168, 255), Tavrin::Color(131, 209, 221, 255),
                         BLACK, BLACK, BLACK, BLACK,
                         {0.5f, 3.0f, 0.2f, 6.0f, 2.5f, 6.25f, 1.0f, 1.0f, 3.0f, 1000.0f, 16.0f, 0.2f}, 0,
                         NEVER_ORPHANED, true, 6.0f, 0.1f, 0, 2, true, 0.6f, 2.0f, 0.04f, true, 8.0f, 6.0f, 1,
                         2),
    makeFluidDescription(FLUID_TYPE_BLACK_OOZE, Tavrin::Color(34, 21, 47, 255), Tavrin::Color(133, 85, 185, 255),
                         Tavrin::Color(253, 108, 1, 255), Tavrin::Color(250, 201, 2, 255),
                         Tavrin::Color(75, 117, 253, 255), Tavrin::Color(58, 170, 254, 255),
                         {0.9f, 1.3f, 0.8f, 2.5f, 2.5f, 6.25f, 1.0f, 10.0f, 9.0f, 1000.0f, 36.0f, 0.6f}, 1,
                         {0.5f, 0.8f, 3.0f}, true, 6.0f, 0.1f, 0, 1, true, 1.2f, 2.5f, 0.06f, true, 0.0f, 2.0f,
                         2, 4),
};

// The position of a name matters as much as its text. With a bound of 20, one name too many does
// not compile, but one too few leaves an empty string at the end without an error. A name inserted
// before "Stars" would move it from index 4 to 5, and the names after it likewise. The string
// tables below behave the same way.
std::string const LevelInfoFieldNames[20] = {
    "ID",       "Name",         "Filename",         "PackName",  "Stars",
    "Unlocked", "TimesPlayed",  "TimesFinished",    "ParTime",   "BestScore",
    "CollectibleFound", "PlayTime", "TimesRetried", "IgnoreInStarCount", "Type",
    "StartDate", "EndDate",     "Available",        "IsBonus",   "ForceVO",
};

// An index belongs to one table only: "PackName" is at 2 here and at 3 in LevelInfoFieldNames.
std::string const LevelPackInfoFieldNames[15] = {
    "ID",           "Storyline",   "PackName",     "Hidden",        "Unlocked",
    "StarsRequired", "TitleText",  "SubtitleText", "LockedText",    "MainTexture",
    "FrameTexture", "LockedTexture", "IsLevelPack", "FB_AlbumName", "SimulateUnlock",
};

std::string const SettingsFieldNames[2] = {"Name", "Value"};

std::string const HubInfoFieldNames[17] = {
    "ID",        "Storyline",  "TitleTexture", "MainTexture",   "FrameTexture", "TextColor",
    "TextLine1", "TextLine2",  "StarCharacter", "ItemCharacter", "StarSQL1",    "StarSQL2",
    "ItemSQL1",  "ItemSQL2",   "TextButton",   "AlertText",     "Unlocked",
};

std::string const CollectibleFieldNames[8] = {
    "ID", "Unlocked", "HasViewed", "Type", "IconTexture", "FullTexture", "BaseName", "LevelFile",
};

std::string const TolvarChallengeInfoFieldNames[8] = {
    "ID", "Available", "Completed", "LevelName", "LevelRequirements", "TimesPlayed", "TimesCompleted", "Desc",
};

// "ID" is at index 1 here and in AchievementsFieldNames; in the other tables that have it, it
// comes first.
std::string const PlayerDataFieldNames[5] = {"PlayerData", "ID", "EventName", "EventValue", "EventStringValue"};

std::string const PlayerDataEventNames[7] = {
    "PoisonWaterLosses", "StarSeedsKilled",   "FirstCollectibleSighted", "LastHourCount",
    "BodrickTouched",    "CloudSyncPrompted", "PreferredLanguage",
};

std::string const AchievementsFieldNames[5] = {"rowid", "ID", "LevelFile", "HasViewed", "PercentComplete"};

std::string const VoiceInfoFieldNames[9] = {
    "ID", "Filename", "Character", "LineType", "Location", "NextLine", "IsReply", "AppearFromPack", "NextLineDelay",
};

// Entries 4 to 7 repeat 0 to 3 with "_Bonus" added, so a bonus form lies four places after its
// plain one: "LevelWin" is 1 and "LevelWin_Bonus" is 5. "LevelEvent" at 8 has no bonus form.
std::string const VoiceInfo_LocationTypeNames[9] = {
    "LevelIntro",       "LevelWin",       "LevelFail",       "IdleBark", "LevelIntro_Bonus",
    "LevelWin_Bonus",   "LevelFail_Bonus", "IdleBark_Bonus", "LevelEvent",
};

// Three names for each speaker, but not in the same order: Halvers has Loop, In, Out, the other
// two In, Loop, Out. The loops are therefore at 0, 4 and 7, and one fixed offset within a group
// does not find them.
std::string const TalkAnimNames[9] = {
    "TalkHalversLoop", "TalkHalversIn",  "TalkHalversOut", "TalkOsricIn", "TalkOsricLoop",
    "TalkOsricOut",    "TalkVilmIn",     "TalkVilmLoop",   "TalkVilmOut",
};

FluidType stringToFluidType(std::string const& name)
{
    // The names compared below are in lower case, so "BlackOoze" and "blackooze" both match.
    std::string const lower = Tavrin::StringHelper::toLower(name);
    if (lower == "blackooze")
        return FLUID_TYPE_BLACK_OOZE;
    if (lower == "steam")
        return FLUID_TYPE_STEAM;
    // Water is also the answer for an empty or misspelt name, so a caller cannot tell an unknown
    // fluid from real water.
    return FLUID_TYPE_WATER;
}

// The text is ignored, so even an empty or unknown name gives STORYLINE_VARNO. Passing a name
// through here and then storyLineToStr yields "varno" whatever it was.
StorylineType strToStoryline(std::string const&)
{
    return STORYLINE_VARNO;
}

std::string storyLineToStr(StorylineType)
{
    return "varno";
}

} // namespace GC
