// A picture that is a rectangle of another texture (normally an atlas): drawn
// like any texture, it owns no pixels and borrows its parent's GL texture.
// When the parent goes away it keeps the parent's name and re-attaches
// itself through the texture manager.
#pragma once

#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureData.h"

namespace Tavrin {

class Subtexture : public Texture {
public:
    Subtexture(std::string const& name, SharedPtr<Texture> parent, TextureData const& data);
    // Never deletes the GL texture: it is the parent's.
    ~Subtexture() override;

    void setData(ColorBuffer data) override;
    void writeToFile(std::string fileName) override;

    // Asks the texture manager for the parent (loading it when it has to),
    // holds what it gets and takes its GL name. The callback receives the
    // parent's file name when the parent is ready.
    void reloadParent(SharedPtr<Callback> callback);

    // Empty while detached.
    SharedPtr<Texture> parent;
    // Kept while detached, so the parent can be found again.
    std::string parentFileName;
};

// The parent must not be empty; an empty one gives a detached subtexture
// without a parent name, with a diagnostic.
SharedPtr<Subtexture> createSubtexture(std::string name, SharedPtr<Texture> parent, TextureData const& data);

} // namespace Tavrin
