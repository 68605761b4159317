// The sound set-up of the object tests that hear their object: each group
// given is a sound of as many bytes as its number, read from a folder of its
// own, so every play shows by its length. A fixture holds it in a
// std::unique_ptr made in SetUp and reset in TearDown.
#pragma once

#include "engine/core/Noncopyable.h"
#include "engine/sound/SoundManager.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ObjectTests {

class SoundsByLength : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    explicit SoundsByLength(std::initializer_list<int> groups)
    {
        mSound.reset(new TestSupport::ChannelTableScope());
        mPrefix.reset(new TestSupport::FileSearchFront(mDir.path()));
        for (int group : groups) {
            std::string const file = "/fx/" + std::to_string(group) + ".raw";
            mDir.write(file, std::string(size_t(group), 's'));
            Tavrin::SoundManager::getInstancePtr()->addSound(unsigned(group), file, false, 1.0f, false, false, false);
        }
    }
    ~SoundsByLength()
    {
        mSound.reset();
        mPrefix.reset();
    }

    // How often the group's sound was played.
    size_t plays(int group) const
    {
        size_t count = 0;
        for (TestSupport::MediaCallLog::Call const& call : mMedia.named("PlayBuffer"))
            count += call.length == uint32_t(group) ? 1 : 0;
        return count;
    }
    // The length of every sound played, in order.
    std::vector<uint32_t> lengths() const
    {
        std::vector<uint32_t> played;
        for (TestSupport::MediaCallLog::Call const& call : mMedia.named("PlayBuffer"))
            played.push_back(call.length);
        return played;
    }

private:
    TestSupport::TempDir mDir;
    TestSupport::MediaCallLog mMedia;
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

} // namespace ObjectTests
