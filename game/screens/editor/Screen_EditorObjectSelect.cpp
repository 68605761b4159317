// The editor's object palette: the listing request and its reply, one preview
// object per definition laid out in rows, the drifting scroll, the pick that
// hands a file to the level editor, and the drawing of what is in view.
#include "game/screens/editor/Screen_EditorObjectSelect.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Canvas.h"
#include "game/app/GameConstants.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/EditorGeometry.h"
#include "game/screens/editor/Screen_Editor.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <cstdio>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

// Shows a scrollable palette of object previews and passes the picked file to the level editor.
// enter() sets the camera, loads the widgets and broadcasts a folder request; the reply arrives in
// messageRx(), which builds the previews and lays them out in rows from that camera. mPreviews
// owns the objects by path, and picking, view culling and drawing all walk it. Canvas drags set a
// velocity that update() adds to the camera, and taps are turned into world positions and tested
// against the preview boxes. mExiting keeps a pick or a back press from popping a second screen.
char const* const Screen_EditorObjectSelect::LAYOUT_FILE = "/Varno/Data/SN_EditorObjectSelect.xml";
char const* const Screen_EditorObjectSelect::LISTING_FOLDER = "/Content/Varno/Objects";
// Paths are rebuilt under this root, not under the folder that was asked for. The rows of
// previewSprites() are matched against the full path, so their file names must start with it.
char const* const Screen_EditorObjectSelect::OBJECTS_ROOT = "/Varno/Objects/";

namespace {

// Black at alpha 200 leaves 55/255, about 22%, of what lies behind the palette visible under the
// blending set in draw().
Tavrin::Color const VIEW_SHADE(0, 0, 0, 200);
Tavrin::Color const NO_TINT(255, 255, 255, 255);
float const OUTLINE_WIDTH = 0.2f;

} // namespace

// Built on the first call and kept from then on. A row names either a sprite file or a texture,
// and _addPreviewSprite() takes the sprite file if there is one. Width and height are the
// picture's target size, not a scale factor.
std::vector<Screen_EditorObjectSelect::PreviewSprite> const& Screen_EditorObjectSelect::previewSprites()
{
    // Soft bodies are drawn as meshes over their point masses, a pipe by its
    // path and an algae area by the level: as plain objects they show
    // nothing, so each gets a picture the size of its shape.
    static std::vector<PreviewSprite> const rows = {
        // A sprite in the world shows its picture's top row at the bottom; the
        // negative height lays the skin as the balloon's mesh does, shine up left.
        {"/Varno/Objects/waterballoon.hs", "balloon", nullptr, "/Varno/Textures/palette_balloon.png", 4.0f, -4.0f,
         NO_TINT, 3.0f},
        {"/Varno/Objects/temperatureball_cold.hs", "balloon", "/Varno/Sprites/temperatureball_cold.xml", nullptr, 4.0f,
         4.0f, NO_TINT, 1.0f},
        {"/Varno/Objects/temperatureball_hot.hs", "balloon", "/Varno/Sprites/temperatureball_hot.xml", nullptr, 4.0f,
         4.0f, NO_TINT, 1.0f},
        {"/Varno/Objects/floater.hs", "floater", nullptr, "/Varno/Textures/palette_floater.png", 4.0f, 4.0f, NO_TINT,
         1.0f},
        // A piece of the pipe, as long as the pipe is wide.
        {"/Varno/Objects/pipe_segmented.hs", "editor_img", nullptr, "/Varno/Textures/pipes_texture.png", 3.6f, 3.6f,
         NO_TINT, 1.0f},
        {"/Varno/Objects/algae_hider.hs", "editor_img", nullptr, "/Varno/Textures/palette_algae.png", 8.0f, 8.0f,
         NO_TINT, 1.0f},
        // The balloon's goal also shows the mouth of its tube.
        {"/Varno/Objects/puffwick_vacuum_tube.hs", "editor_img", nullptr, "/Varno/Textures/Puffwick_tube_texture.png",
         8.0f, 8.0f, NO_TINT, 1.0f},
    };
    return rows;
}

Screen_EditorObjectSelect::Screen_EditorObjectSelect()
    : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(GC::PLATFORM_MESSAGE_CATEGORY)
{
    mExiting = false;
    widgetManager().setMultiTouch(true);
}

Screen_EditorObjectSelect::~Screen_EditorObjectSelect()
{
    // A reply that came after exit made previews nobody else frees.
    _deletePreviews();
}

// The camera has to be set before the request goes out, since messageRx() takes the row edges from
// it. The view height follows the screen's proportions, so a 1000 by 500 screen sees half as much
// height as width; a screen of no width gives height 0 instead of a division by zero.
void Screen_EditorObjectSelect::enter()
{
    OVTV_LOG_DBGPrint("[Screen_EditorObjectSelect] enter\n");
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    mCamPos = Vector2(0.0f, 0.0f);
    mCamSize = Vector2(VIEW_WIDTH, screen.x > 0.0f ? VIEW_WIDTH * screen.y / screen.x : 0.0f);
    _buildUI();
    Tavrin::Message request(GC::PLATFORM_MESSAGE_CATEGORY, PM_LIST_FOLDER);
    request.mProperties.setValueForKey("extension", Property("hs"));
    request.mProperties.setValueForKey("dir", Property(LISTING_FOLDER));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(request);
}

void Screen_EditorObjectSelect::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(LAYOUT_FILE, &widgetManager(), Tavrin::SharedPtr<Tavrin::Callback>());
}

void Screen_EditorObjectSelect::_finishedLoadingWidgets(void*) {}

void Screen_EditorObjectSelect::exit()
{
    _deletePreviews();
}

// Clearing the map after the deletes makes a second call harmless, which matters because exit()
// and the destructor both call this.
void Screen_EditorObjectSelect::_deletePreviews()
{
    for (auto& entry : mPreviews)
        delete entry.second;
    mPreviews.clear();
}

// ---------------------------------------------------------------- building the previews

bool Screen_EditorObjectSelect::messageRx(Tavrin::Message const& message)
{
    if (message.mId != PM_FOLDER_LISTING)
        return false;
    // A later reply stands for the whole folder.
    _deletePreviews();
    // The old previews are already gone here, so a reply without a count leaves the palette empty.
    Property const* countValue = message.mProperties.getValueForKey("count");
    if (countValue == nullptr)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_EditorObjectSelect: listing without a count; no previews");
    int const count = countValue != nullptr ? countValue->asInt() : 0;

    // The rows start from where the camera is when the reply comes, one gap inside the view's
    // edges.
    float const left = mCamPos.x - mCamSize.x / 2.0f + PREVIEW_GAP;
    float const right = mCamPos.x + mCamSize.x / 2.0f - PREVIEW_GAP;
    float const top = mCamPos.y + mCamSize.y / 2.0f - PREVIEW_GAP;
    float x = left;
    float y = top;
    float rowTop = top;
    for (int i = 0; i < count; ++i) {
        // Entries are keyed by their index as text, "0", "1" and so on; ten digits and the
        // terminator fit in 16 characters.
        char key[16];
        std::snprintf(key, sizeof(key), "%u", unsigned(i));
        Property const* entry = message.mProperties.getValueForKey(key);
        if (entry == nullptr) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_EditorObjectSelect: listing entry %d of %d missing; skipped", i,
                           count);
            continue;
        }
        std::string const path = OBJECTS_ROOT + Tavrin::StringHelper::removePath(entry->asString());
        // This check also protects ownership: _makePreview() stores by path, and storing a second
        // object under the same key would lose the pointer to the first.
        if (mPreviews.count(path) != 0) {
            // The same file under another form of its name: one preview, no gap.
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_EditorObjectSelect: '%s' listed twice; shown once",
                           path.c_str());
            continue;
        }
        InteractiveObject* preview = _makePreview(path);
        if (preview == nullptr)
            continue;

        // Measured only now because _makePreview() may have scaled the object, as it does for the
        // balloon.
        Tavrin::AABB const box = preview->getWorldAABB();
        float const w = box.max.x - box.min.x;
        float const h = box.max.y - box.min.y;
        // y is the bottom of the current row and rowTop its upper limit. A preview that doesn't
        // fit starts a new row one gap below the lowest bottom so far; one wider than the whole
        // row still gets placed, reaching past the right edge.
        if (x + w > right) {
            y -= PREVIEW_GAP;
            rowTop = y;
            x = left;
        }
        // A taller preview lowers the row's bottom, while those already placed stay where they
        // are. With a gap of 1 and rowTop 10, a height of 4 gives y = 5, a height of 6 then gives
        // y = 3, and a height of 2 leaves it at 3.
        if (h + PREVIEW_GAP > rowTop - y)
            y = rowTop - h - PREVIEW_GAP;
        // The box was measured with the object at the origin.
        preview->setLocalPosition(Vector2(x - box.min.x, y - box.min.y));
        preview->_applyConstraints();
        preview->_updateGlobalShape(false);
        x += w + PREVIEW_GAP;
    }
    return true;
}

// Returns null for a definition that asks to be left out, deleted before it reaches the map.
// Otherwise mPreviews owns the object and the caller only borrows it to place it.
InteractiveObject* Screen_EditorObjectSelect::_makePreview(std::string const& path)
{
    auto* preview = new InteractiveObject(Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), true, false);
    PropertyList properties;
    properties.setValueForKey("IgnoreVacuum", Property(1));
    preview->init(path, properties, Tavrin::SharedPtr<Tavrin::Callback>());
    if (preview->ignoreInEditorObjectSelect()) {
        delete preview;
        return nullptr;
    }
    mPreviews[path] = preview;
    for (PreviewSprite const& row : previewSprites()) {
        if (path == row.file)
            _addPreviewSprite(preview, row);
    }
    return preview;
}

void Screen_EditorObjectSelect::_addPreviewSprite(InteractiveObject* preview, PreviewSprite const& row)
{
    Tavrin::Sprite* sprite = nullptr;
    if (row.spriteFile != nullptr) {
        sprite = new Tavrin::Sprite(row.spriteName, Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), 0);
        sprite->loadFromXML(row.spriteFile, Tavrin::SharedPtr<Tavrin::Callback>());
    } else {
        sprite = new Tavrin::Sprite(row.spriteName, Tavrin::TextureManager::getInstancePtr()->getTexture(row.texture),
                                    Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0.0f, "IDLE", 0);
    }
    // The frame size turns the row's size into a scale: a frame 128 wide shown 4 units wide needs
    // 4 / 128 = 0.03125. A zero side would divide by zero, and a sprite without an animation
    // counts as having no frame.
    Vector2 const frame =
        sprite->getCurrentAnimation().isNull() ? Vector2(0.0f, 0.0f) : sprite->getCurrentAnimation()->getFrameSize();
    if (frame.x == 0.0f || frame.y == 0.0f) {
        // No frame to size it by: the preview shows what its definition draws.
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_EditorObjectSelect: preview picture of '%s' has no frame; left out",
                       row.file);
        delete sprite;
        return;
    }
    // The world shape is refreshed right after scaling, because the caller lays the preview out by
    // its world box.
    if (row.objectScale != 1.0f) {
        preview->setLocalScale(Vector2(row.objectScale, row.objectScale));
        preview->_updateGlobalShape(true);
    }
    sprite->setTint(row.tint);
    preview->addSprite(sprite, Vector2(0.0f, 0.0f), 0.0f, Vector2(row.width / frame.x, row.height / frame.y), true,
                       InteractiveObject::DL_BACK);
}

// ---------------------------------------------------------------- input and the frame

void Screen_EditorObjectSelect::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
    // The velocity is a distance per call, not per second. It shrinks after each step, so with a
    // damping of 0.9 a velocity of 2 would drift about 20 units in all.
    mCamPos.y += mScrollVelocity.y;
    mScrollVelocity = mScrollVelocity * SCROLL_DAMPING;
}

void Screen_EditorObjectSelect::touchDown(int finger, Vector2 position)
{
    // A new touch stops the drift at once.
    mScrollVelocity = Vector2(0.0f, 0.0f);
    ZephScreen::touchDown(finger, position);
}

void Screen_EditorObjectSelect::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget*)
{
    if (widgetId == PW_BACK) {
        backKeyPressed();
        return;
    }
    if (widgetId != PW_CANVAS)
        return;
    if (ret.intValue1 == Tavrin::Widget_Canvas::EVENT_DRAG) {
        // Pixels become world units: 100 pixels on a 1000 pixel high screen with a view 20 high
        // give 2. The value replaces the old velocity, and a positive one raises the camera, so
        // the previews move down the screen.
        float const height = Tavrin::ScreenCoord::sScreenSize.y;
        if (height > 0.0f)
            mScrollVelocity.y = ret.floatValue2 / height * mCamSize.y;
    } else if (ret.intValue1 == Tavrin::Widget_Canvas::EVENT_TAP) {
        _pick(Vector2(ret.floatValue1, ret.floatValue2));
    }
}

// The first preview whose box contains the point wins, even where boxes overlap.
void Screen_EditorObjectSelect::_pick(Vector2 const& pixel)
{
    if (mExiting)
        return;
    Vector2 const p = _screenToWorld(pixel);
    for (auto const& entry : mPreviews) {
        if (!entry.second->getWorldAABB().contains(p))
            continue;
        auto* editor = dynamic_cast<Screen_Editor*>(Tavrin::ScreenManager::getScreenWithName(Screen_Editor::SCREEN_TYPE));
        if (editor == nullptr) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_EditorObjectSelect: no level editor for '%s'; nothing added",
                           entry.first.c_str());
            return;
        }
        // The editor may clear the flag and replace this screen during the call.
        editor->addObject(entry.first);
        if (mCloseAfterPick) {
            mExiting = true;
            Tavrin::ScreenManager::popScreen();
            Tavrin::ScreenManager::commitScreenChanges();
        }
        // The loop must not go on after a pick: exit() empties mPreviews, which would leave the
        // iterator dangling.
        return;
    }
}

void Screen_EditorObjectSelect::backKeyPressed()
{
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    Tavrin::ScreenManager::popScreen();
    Tavrin::ScreenManager::commitScreenChanges();
}

Vector2 Screen_EditorObjectSelect::_screenToWorld(Vector2 const& point) const
{
    return EditorGeometry::screenToWorld(point, mCamPos, mCamSize, Tavrin::ScreenCoord::sScreenSize);
}

// World y grows upwards and screen y downwards, hence the swapped subtraction. With the camera at
// (0, 0), a view of 20 by 10 and a 1000 by 500 screen, the world point (5, 2.5) lands on pixel
// (750, 125).
Vector2 Screen_EditorObjectSelect::_worldToScreen(Vector2 const& point) const
{
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    if (mCamSize.x == 0.0f || mCamSize.y == 0.0f)
        return Vector2(0.0f, 0.0f);
    return Vector2((point.x - mCamPos.x + mCamSize.x / 2.0f) * screen.x / mCamSize.x,
                   (mCamPos.y + mCamSize.y / 2.0f - point.y) * screen.y / mCamSize.y);
}

// An object without a valid box counts as out of view and is not drawn.
bool Screen_EditorObjectSelect::_inView(InteractiveObject const* preview) const
{
    Tavrin::AABB const& box = preview->getWorldAABB();
    Tavrin::AABB const view(mCamPos - mCamSize * 0.5f, mCamPos + mCamSize * 0.5f);
    return box.valid == 1 && box.intersects(view);
}

void Screen_EditorObjectSelect::draw(int layer)
{
    // Layer 0 draws the previews; other layers draw just the widgets.
    if (layer != 0) {
        drawWidgetsOverScreen();
        return;
    }
    Tavrin::SpriteBatch& batch = spriteBatch();
    Tavrin::GraphicsGL::loadViewProjection(mCamPos, mCamSize);
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    batch.drawQuadColored(mCamPos, 0.0f, mCamSize, VIEW_SHADE);
    // Within a layer, the backgrounds of all previews go in before any preview's own drawing, so a
    // neighbour's background isn't submitted over it. The box outlines follow after the last
    // layer.
    for (int drawLayer = InteractiveObject::DL_BACK; drawLayer <= InteractiveObject::DL_FRONT; ++drawLayer) {
        for (auto const& entry : mPreviews) {
            if (_inView(entry.second))
                entry.second->drawBackground(&batch, InteractiveObject::DrawLayer(drawLayer), false, OUTLINE_WIDTH);
        }
        for (auto const& entry : mPreviews) {
            if (_inView(entry.second))
                entry.second->draw(&batch, InteractiveObject::DrawLayer(drawLayer), false, OUTLINE_WIDTH);
        }
    }
    for (auto const& entry : mPreviews) {
        if (_inView(entry.second))
            entry.second->debugDrawAABB(&batch, Tavrin::Color::Red, OUTLINE_WIDTH);
    }
    batch.flush();
}

} // namespace Varno
