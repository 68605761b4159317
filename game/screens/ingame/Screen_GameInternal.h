// What the in-game screen's files share: its message category, the goal slots,
// the save database's level table, the makers of callbacks and textures, and
// the level's title texts.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/SharedPtr.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "game/app/GameConstants.h"

#include <string>
#include <vector>

namespace Varno::detail::game_screen {

Tavrin::MessageCategory const kGameCategory = 16;
// Level heights within this many units of the view never scroll.
float const kScrollSlack = 5.0f;
// Such a level shows whole in the view: no slider, no balloon follow.
inline bool levelFitsView(Tavrin::AABB const& bounds, float viewHeight)
{
    return (bounds.max.y - bounds.min.y) - viewHeight < kScrollSlack;
}
int const kGoalSlots = 3;
char const* const kLevelTable = "LevelInfo";

enum LevelColumn {
    LIC_NAME = 1,
    LIC_FILENAME = 2,
    LIC_PACK_NAME = 3,
    LIC_STARS = 4,
    LIC_UNLOCKED = 5,
    LIC_TIMES_PLAYED = 6,
    LIC_TIMES_FINISHED = 7,
    LIC_PAR_TIME = 8,
    LIC_BEST_SCORE = 9,
    LIC_COLLECTIBLE_FOUND = 10,
    LIC_PLAY_TIME = 11,
    LIC_TIMES_RETRIED = 12,
    LIC_IGNORE_IN_STAR_COUNT = 13,
    LIC_IS_BONUS = 18,
};

inline std::string const& levelColumn(LevelColumn column) { return GC::LevelInfoFieldNames[column]; }

template <class T>
Tavrin::SharedPtr<Tavrin::Callback> memberCallback(T* object, void (T::*method)(void*))
{
    return Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<Tavrin::MemberCallback<T>>(new Tavrin::MemberCallback<T>(object, method)));
}

inline Tavrin::SharedPtr<Tavrin::Texture> texture(char const* name)
{
    return Tavrin::TextureManager::getInstancePtr()->getTexture(name);
}

// The title of the level played: its name's text or, for a level without a
// name, its file's name; empty when the file is not in the level list.
std::string currentLevelTitle();
// The short name the title shows beside the hero: pack and level number.
std::string currentLevelShorthand();

// The keys a level's intro line is looked up by, in order: the pack's greeting
// (on the first attempt at the pack's first level only: a replay, or a later
// level, would hear the same greeting again), the level's key, its location.
std::vector<std::string> introVoiceEvents(int packIndex, int levelIndex, bool firstAttempt,
                                          std::string const& levelKey, std::string const& locationKey);

} // namespace Varno::detail::game_screen
