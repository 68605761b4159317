// The game's own screen transition (number 6): an orb gadget of eleven
// textured quads drawn over the screens while they change; with "Open" set its
// halves sweep apart during the covering half.
#pragma once

#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/screens/Transition.h"

#include <map>
#include <string>
#include <vector>

namespace Varno {

class Transition_Gadget : public Tavrin::Transition {
public:
    // 0 is drawn first, 4 (the icon) in front.
    enum DrawLayer : int { DL_OUTER_ARM = 0, DL_ARM = 1, DL_ORB_BOTTOM = 2, DL_ORB_TOP = 3, DL_ICON = 4 };

    struct TransitionTexture {
        Tavrin::Vector2 position; // the quad's centre, screen pixels
        Tavrin::Vector2 size;     // pixels; a negative width mirrors the texture
        bool top;                 // part of the orb's upper half
        Tavrin::SharedPtr<Tavrin::Texture> texture;
    };

    // What a quad is, for those who look at the transition from outside.
    struct QuadView {
        Tavrin::Vector2 position;
        Tavrin::Vector2 size;
        bool top;
        DrawLayer layer;
        std::string textureName;
    };

    static const std::string tk_open;

    Transition_Gadget();
    ~Transition_Gadget() override;

    Transition_Gadget(Transition_Gadget const&) = delete;
    Transition_Gadget& operator=(Transition_Gadget const&) = delete;

    // No quads: the transition runs through its phases and draws nothing.
    void setup(float duration) override;
    void setup(float duration, Tavrin::PropertyList const& options) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    bool isOpen() const { return mOpen; }
    Tavrin::Vector2 const& currentPosition() const { return mCurrentPosition; }
    // In drawing order within each layer.
    std::vector<QuadView> quads() const;

private:
    void _addQuad(std::string const& textureName, Tavrin::Vector2 const& position, Tavrin::Vector2 const& size,
                  bool top, DrawLayer layer);
    void _releaseQuads();

    bool mGadgetCovered = false;
    Tavrin::Vector2 mStartPosition;
    Tavrin::Vector2 mEndPosition;
    Tavrin::Vector2 mCurrentPosition;
    bool mOpen = false;
    // Owned; ordered by address, which fixes no order among one layer's quads.
    std::map<TransitionTexture*, DrawLayer> mQuads;
    std::map<TransitionTexture const*, std::string> mTextureNames;
};

} // namespace Varno
