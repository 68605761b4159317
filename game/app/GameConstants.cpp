// The start-up values of the game's constants and its save-database name tables.
#include "game/app/GameConstants.h"

#include "engine/core/StringHelper.h"

namespace GC {

Tavrin::Vector2 GRAVITY(-10.0f, -10.0f);
Tavrin::Vector2 PORTAL_TOUCH_SIZE_IN_GRID_CELLS(20.0f, 20.0f);
Tavrin::Vector2 BODRICK_SPOUT_OFFSET(-4.0f, 8.0f);
Tavrin::Vector2 BODRICK_OFFSET(-0.18f, -3.15f);
Tavrin::Vector2 LINES_TILE_SPEED(0.001f, -0.0005f);
Tavrin::Vector2 TUBE_TILE_SPEED(0.0f, 0.0025f);
Tavrin::Vector2 TUBE_EXIT_OFFSET(0.0f, 1.1f);
Tavrin::Vector2 TUBE_ENTER_OFFSET(0.0f, -1.1f);

Tavrin::Color const LevelEditorPalette[NumColorsInLevelEditorPalette] = {
    Tavrin::Color(255, 255, 255, 255), Tavrin::Color(112, 91, 49, 255),  Tavrin::Color(71, 71, 71, 255),
    Tavrin::Color(64, 208, 255, 255),  Tavrin::Color(25, 139, 38, 255),  Tavrin::Color(178, 8, 21, 255),
    Tavrin::Color(255, 234, 0, 255),   Tavrin::Color(43, 33, 254, 255),  Tavrin::Color(0, 3, 143, 255),
    Tavrin::Color(20, 20, 20, 255),    Tavrin::Color(126, 44, 0, 255),   Tavrin::Color(27, 72, 88, 255),
};

std::string const LevelInfoFieldNames[20] = {
    "ID",       "Name",         "Filename",         "PackName",  "Stars",
    "Unlocked", "TimesPlayed",  "TimesFinished",    "ParTime",   "BestScore",
    "CollectibleFound", "PlayTime", "TimesRetried", "IgnoreInStarCount", "Type",
    "StartDate", "EndDate",     "Available",        "IsBonus",   "ForceVO",
};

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

std::string const PlayerDataFieldNames[5] = {"PlayerData", "ID", "EventName", "EventValue", "EventStringValue"};

std::string const PlayerDataEventNames[7] = {
    "PoisonWaterLosses", "StarSeedsKilled",   "FirstCollectibleSighted", "LastHourCount",
    "BodrickTouched",    "CloudSyncPrompted", "PreferredLanguage",
};

std::string const AchievementsFieldNames[5] = {"rowid", "ID", "LevelFile", "HasViewed", "PercentComplete"};

std::string const VoiceInfoFieldNames[9] = {
    "ID", "Filename", "Character", "LineType", "Location", "NextLine", "IsReply", "AppearFromPack", "NextLineDelay",
};

std::string const VoiceInfo_LocationTypeNames[9] = {
    "LevelIntro",       "LevelWin",       "LevelFail",       "IdleBark", "LevelIntro_Bonus",
    "LevelWin_Bonus",   "LevelFail_Bonus", "IdleBark_Bonus", "LevelEvent",
};

std::string const TalkAnimNames[9] = {
    "TalkHalversLoop", "TalkHalversIn",  "TalkHalversOut", "TalkOsricIn", "TalkOsricLoop",
    "TalkOsricOut",    "TalkVilmIn",     "TalkVilmLoop",   "TalkVilmOut",
};

FluidType stringToFluidType(std::string const& name)
{
    std::string const lower = Tavrin::StringHelper::toLower(name);
    if (lower == "blackooze")
        return FLUID_TYPE_BLACK_OOZE;
    if (lower == "steam")
        return FLUID_TYPE_STEAM;
    return FLUID_TYPE_WATER;
}

StorylineType strToStoryline(std::string const&)
{
    return STORYLINE_VARNO;
}

std::string storyLineToStr(StorylineType)
{
    return "varno";
}

} // namespace GC
