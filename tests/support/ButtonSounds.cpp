/*
 * Registers one raw sound per group, each of a different length, and later turns the lengths in
 * the media log back into group numbers.
 */
#include "support/ButtonSounds.h"

#include "engine/sound/SoundManager.h"

#include <string>

namespace TestSupport {

ButtonSounds::ButtonSounds()
{
    _addSounds();
}

ButtonSounds::ButtonSounds(std::vector<int> const& groups)
{
    // Drops the default groups 140 and 141; groups {7, 9} then get lengths 640 and 1280.
    mLengths.clear();
    uint32_t length = 640;
    for (int group : groups) {
        mLengths[group] = length;
        length += 640;
    }
    _addSounds();
}

void ButtonSounds::_addSounds()
{
    // The fresh sound manager and the folder must both be in place before addSound() names a file.
    mSound.reset(new ChannelTableScope());
    mPrefix.reset(new FileSearchFront(mDir.path()));
    for (auto const& group : mLengths) {
        std::string const name = "/fx/group" + std::to_string(group.first) + ".raw";
        mDir.write(name, std::string(group.second, 's'));
        Tavrin::SoundManager::getInstancePtr()->addSound(group.first, name, false, 1.0f, false, false, false);
    }
}

ButtonSounds::~ButtonSounds()
{
    // The sounds go before the folder they came from leaves the search.
    mSound.reset();
    mPrefix.reset();
}

std::vector<int> ButtonSounds::played() const
{
    std::vector<int> groups;
    for (MediaCallLog::Call const& call : mMedia.named("PlayBuffer")) {
        for (auto const& group : mLengths) {
            if (call.length == group.second)
                groups.push_back(group.first);
        }
    }
    return groups;
}

} // namespace TestSupport
