// Knows which platform the game runs on: the ordered file-name tags ("-HD"
// before the plain name here), the extensions that never have variants, and
// the graphics level, and the render scale that other code reads directly.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace Tavrin {

class PlatformManager {
public:
    static const unsigned int PLATFORM_FLAG_HD = 0x1000;
    static const unsigned int PLATFORM_FLAG_TABLET = 0x4000;

    // Index 0 is the plain name, then "-HD", "-Tab", "-TabHD".
    static std::string PlatformStrings[4];

    static PlatformManager* getInstancePtr();

    std::vector<std::string> getPrioritizedPlatformTags() const;
    bool extensionShouldBeIgnored(std::string const& name) const;
    void addIgnoreExtension(std::string const& name);
    std::string stripPlatformSpecificFilename(std::string const& name) const;
    std::string getPlatformSpecificFilename(std::string const& name) const;

    // The fifth platform word: 64, 128, 512 or 1024, the higher the more the
    // fluids draw. Setting it leaves mPlatformFlags to the caller, as for the other words.
    unsigned int getGraphicsLevel() const { return mGraphicsLevel; }
    void setGraphicsLevel(unsigned int level) { mGraphicsLevel = level; }
    // Pixels per layout unit of the display.
    float getRenderScale() const { return mRenderScale; }

    std::set<std::string> mIgnoredExtensions;
    unsigned int mPlatformWord1;
    unsigned int mDisplayClass;
    unsigned int mPlatformWord3;
    unsigned int mPlatformWord4;
    float mRenderScale;
    // By convention the OR of the five words; whoever changes a word recomputes it.
    unsigned int mPlatformFlags;
    int mMaxTagLength;

    PlatformManager();

private:
    static PlatformManager* instance;

    unsigned int mGraphicsLevel;
};

} // namespace Tavrin
