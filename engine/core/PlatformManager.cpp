/*
 * Turns plain file names into platform variants and back, driven by the tablet and HD bits of
 * mPlatformFlags. One instance, created on first request, holds the state; its flags start at
 * zero, so until a caller sets them the empty tag is the only one offered. The constructor
 * measures the longest tag, which bounds how far before the dot stripping begins its search.
 */
#include "engine/core/PlatformManager.h"

#include "engine/core/StringHelper.h"

namespace Tavrin {

std::string PlatformManager::PlatformStrings[4] = {"", "-HD", "-Tab", "-TabHD"};
PlatformManager* PlatformManager::instance = nullptr;

PlatformManager::PlatformManager()
    : mIgnoredExtensions{".raw"}
    , mPlatformWord1(0)
    , mDisplayClass(2048)
    , mPlatformWord3(8192)
    , mPlatformWord4(1)
    , mRenderScale(1.0f)
    , mPlatformFlags(0)
    , mMaxTagLength(0)
    , mGraphicsLevel(64)
{
    for (std::string const& tag : PlatformStrings)
        if (static_cast<int>(tag.size()) > mMaxTagLength)
            mMaxTagLength = static_cast<int>(tag.size());
}

PlatformManager* PlatformManager::getInstancePtr()
{
    if (instance == nullptr)
        instance = new PlatformManager();
    return instance;
}

std::vector<std::string> PlatformManager::getPrioritizedPlatformTags() const
{
    std::vector<std::string> tags;
    // Most specific tag first: both flags give "-TabHD", "-Tab", "-HD" and the plain name; tablet
    // alone gives "-Tab", "-HD" and the plain name.
    if (mPlatformFlags & PLATFORM_FLAG_TABLET) {
        if (mPlatformFlags & PLATFORM_FLAG_HD)
            tags.push_back(PlatformStrings[3]);
        tags.push_back(PlatformStrings[2]);
    }
    if (mPlatformFlags & (PLATFORM_FLAG_HD | PLATFORM_FLAG_TABLET))
        tags.push_back(PlatformStrings[1]);
    tags.push_back(PlatformStrings[0]);
    return tags;
}

bool PlatformManager::extensionShouldBeIgnored(std::string const& name) const
{
    return mIgnoredExtensions.count(StringHelper::getExtension(name)) != 0;
}

void PlatformManager::addIgnoreExtension(std::string const& name)
{
    mIgnoredExtensions.insert(StringHelper::getExtension(name));
}

std::string PlatformManager::stripPlatformSpecificFilename(std::string const& name) const
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    std::string extension = name.substr(dot);
    // The longest tag has 6 characters, so the search starts 7 before the dot. In
    // "menu/hero-TabHD.png" the dot is at 15, the search starts at 8, "-Tab" is found at 9, and
    // the result is "menu/hero.png".
    size_t window = static_cast<size_t>(mMaxTagLength) + 1;
    size_t start = dot > window ? dot - window : 0;
    // "-HD" first; "-TabHD" is then caught by "-Tab" and goes whole.
    for (int i = 1; i <= 3; ++i) {
        size_t at = name.find(PlatformStrings[i], start);
        if (at != std::string::npos)
            return name.substr(0, at) + extension;
    }
    return name;
}

std::string PlatformManager::getPlatformSpecificFilename(std::string const& name) const
{
    // Tablet adds 2 and HD adds 1, which relies on the order of PlatformStrings.
    int index = 0;
    if (mPlatformFlags & PLATFORM_FLAG_TABLET)
        index += 2;
    if (mPlatformFlags & PLATFORM_FLAG_HD)
        index += 1;
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name + PlatformStrings[index];
    return name.substr(0, dot) + PlatformStrings[index] + name.substr(dot);
}

} // namespace Tavrin
