// A looping frame animation over one texture cut into a grid of equal tiles,
// read from its own small XML file; its user draws the current frame's tile.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/graphics/Texture.h"

#include <string>
#include <vector>

struct _xmlNode;

namespace Tavrin {

class Flipbook {
public:
    struct FlipbookFrame {
        float mDuration; // seconds
        Rect mTexRect;   // in texture coordinates
    };

    // Reads the file by path from the file system, not through the file
    // manager. A file that cannot be used leaves the flipbook empty.
    explicit Flipbook(const std::string& path);

    // Seconds; skips as many frames as the step covers and always loops.
    void update(float dt);

    // Empty, with no frames, when the file could not be used.
    SharedPtr<Texture> mTexture;
    std::vector<FlipbookFrame> mFrames;
    // A valid index into mFrames whenever there are frames.
    int mCurrentFrame;
    float mTimeLeft; // seconds until the current frame ends

private:
    void _read(_xmlNode* root, std::string const& path);
    float _loopLength() const;
};

} // namespace Tavrin
