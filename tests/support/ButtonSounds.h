// The push buttons' sound groups (140 press, 141 release), or the groups a
// test names, on a fresh sound manager, each group's one sound of a length of
// its own so that a play shows its group, and the groups played so far read
// from the media calls. Only for executables linked with the media call wrappers.
#pragma once

#include "engine/core/Noncopyable.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace TestSupport {

class ButtonSounds : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    // The sound files sit in a folder put in front of the file search.
    ButtonSounds();
    // These groups instead, each with a sound of a length of its own.
    explicit ButtonSounds(std::vector<int> const& groups);
    ~ButtonSounds();

    // The sound groups played so far, in order.
    std::vector<int> played() const;

private:
    void _addSounds();

    std::map<int, uint32_t> mLengths = {{140, 640}, {141, 1280}};
    MediaCallLog mMedia;
    TempDir mDir;
    std::unique_ptr<FileSearchFront> mPrefix;
    std::unique_ptr<ChannelTableScope> mSound;
};

} // namespace TestSupport
