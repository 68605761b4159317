// The level editor's object palette (type 511): one preview of every object
// definition in the content's object folder, laid out in rows over a view that
// scrolls; a tap on a preview hands its file to the level editor (508).
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/Vector2.h"
#include "game/app/ZephScreen.h"

#include <map>
#include <string>
#include <vector>

namespace Varno {

class InteractiveObject;

class Screen_EditorObjectSelect : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 511;
    static char const* const LAYOUT_FILE;
    // Where the listing is asked for, and the form the preview paths take.
    static char const* const LISTING_FOLDER;
    static char const* const OBJECTS_ROOT;

    enum PaletteWidget : int { PW_CANVAS = 0, PW_BACK = 1 };
    // Category 16.
    enum PaletteMessage : int { PM_LIST_FOLDER = 3, PM_FOLDER_LISTING = 4 };
    // World units: the view's inset and the gap around every preview.
    static constexpr float PREVIEW_GAP = 4.0f;
    static constexpr float VIEW_WIDTH = 64.0f;
    // Each frame keeps this share of the scrolling speed.
    static constexpr float SCROLL_DAMPING = 0.95f;

    // A picture of its own for a definition that shows little or nothing by
    // itself as a plain object (a mesh-drawn skin, a pipe without its path).
    // It spans width by height units of the object's space (a negative height
    // draws it upside down), foreground, draw layer 0.
    struct PreviewSprite {
        char const* file;
        char const* spriteName;
        // A sprite file, or else a texture shown as a one-frame "IDLE" sprite.
        char const* spriteFile;
        char const* texture;
        float width;
        float height;
        Tavrin::Color tint;
        // The object's own scale, set before the sprite is added.
        float objectScale;
    };
    static std::vector<PreviewSprite> const& previewSprites();

    Screen_EditorObjectSelect();
    ~Screen_EditorObjectSelect() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void touchDown(int finger, Tavrin::Vector2 position) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);
    // Screen pixels (y down) to world units of the view (y up), and back.
    Tavrin::Vector2 _screenToWorld(Tavrin::Vector2 const& point) const;
    Tavrin::Vector2 _worldToScreen(Tavrin::Vector2 const& point) const;

    // The level editor clears it when it replaces the palette itself.
    void setCloseAfterPick(bool close) { mCloseAfterPick = close; }
    bool getCloseAfterPick() const { return mCloseAfterPick; }

    // The previews by path ("/Varno/Objects/<file>"), in the order taps try them.
    std::map<std::string, InteractiveObject*> const& getPreviews() const { return mPreviews; }
    Tavrin::Vector2 getCamPos() const { return mCamPos; }
    Tavrin::Vector2 getCamSize() const { return mCamSize; }
    Tavrin::Vector2 getScrollVelocity() const { return mScrollVelocity; }
    bool isLeaving() const { return mExiting; }

private:
    void _deletePreviews();
    // The preview made from one listing entry, or null when it is left out.
    InteractiveObject* _makePreview(std::string const& path);
    void _addPreviewSprite(InteractiveObject* preview, PreviewSprite const& row);
    void _pick(Tavrin::Vector2 const& pixel);
    // True when the box is a real one and meets the view (edges included).
    bool _inView(InteractiveObject const* preview) const;

    std::map<std::string, InteractiveObject*> mPreviews;
    // World units per frame; only y is ever set.
    Tavrin::Vector2 mScrollVelocity;
    // The visible part of the world: centre and size, world units, y up.
    Tavrin::Vector2 mCamPos;
    Tavrin::Vector2 mCamSize;
    bool mCloseAfterPick = true;
};

} // namespace Varno
