// The editor's state and its life as a screen: construction and teardown,
// finding records, entry with the layout, the frame and the input it hands on.
#include "game/screens/editor/Screen_Editor.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/Screen_EditorObjectEditor.h"
#include "game/world/World.h"
#include "platform/ovtv.h"

namespace Varno {

using Tavrin::Logger;
using Tavrin::Vector2;

// Holds the editor's view and widget state and runs its frame. Entering fits the camera to the
// screen and starts loading the layout, whose callback then pushes the kept state (enabled tools,
// panel page, snap) onto the new widgets. From then on, update ends finished batches, runs the
// widgets while the editor is on top, moves the panel, and copies the shape editor's view while
// that screen covers a visible level. Records hold bare pointers to objects that the world owns,
// so a record's pointer is good only as long as its object lives there.
char const* const Screen_Editor::COPY_DESTINATION_ROOT = "Content/Varno/Levels/";
char const* const Screen_Editor::TEST_PLAY_FILE = "/metaTemp.xml";
char const* const Screen_Editor::LAYOUT_FILE = "/Varno/Data/SN_Editor.xml";
char const* const Screen_Editor::BACKGROUND_TEXTURE = "/Varno/Textures/bg.png";
char const* const Screen_Editor::LINE_TEXTURE = "/Varno/Textures/editor_line.png";

Screen_Editor::Screen_Editor()
    : ZephScreen(SCREEN_TYPE),
      mGroupColors{Tavrin::Color(0, 255, 255, 255), Tavrin::Color(255, 0, 255, 255),
                   Tavrin::Color(188, 69, 238, 255), Tavrin::Color(225, 155, 64, 255)},
      mCameraPos(0.0f, 0.0f), mCameraSize(64.0f, 96.0f)
{
    widgetManager().setMultiTouch(true);
}

Screen_Editor::~Screen_Editor()
{
    // The world takes every level object with it; the records only point to them.
    mWorld.reset();
    // From the reset above until these lists are empty, their object pointers dangle, so nothing
    // in between may follow one.
    mSelection.clear();
    mGroups.clear();
    mObjects.clear();
}

InteractiveObject* Screen_Editor::_getObject(std::string const& name) const
{
    for (ObjectData const& record : mObjects) {
        if (record.object != nullptr && name == record.object->getName())
            return record.object;
    }
    return nullptr;
}

Screen_Editor::ObjectData* Screen_Editor::_getRecord(InteractiveObject const* object)
{
    // The result points into the mObjects vector, so adding, removing or reordering records can
    // invalidate it; look the record up again after such a change.
    for (ObjectData& record : mObjects) {
        if (record.object == object)
            return &record;
    }
    return nullptr;
}

Screen_Editor::ObjectData const* Screen_Editor::_getRecord(InteractiveObject const* object) const
{
    for (ObjectData const& record : mObjects) {
        if (record.object == object)
            return &record;
    }
    return nullptr;
}

// ---------------------------------------------------------------- entry

void Screen_Editor::enter()
{
    OVTV_LOG_DBGPrint("[Screen_Editor] enter\n");
    // The view is always the whole height asked for, as wide as the screen makes it.
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    mCameraPos = Vector2(0.0f, 0.0f);
    // With a view height of 96 on a 640 by 960 screen the width becomes 96 * (640 / 960) = 64. A
    // screen height of zero keeps the previous width instead of dividing by it.
    if (screen.y > 0.0f)
        mCameraSize.x = mCameraSize.y * (screen.x / screen.y);
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    mBackgroundTexture = textures->getTexture(BACKGROUND_TEXTURE);
    mLineTexture = textures->getTexture(LINE_TEXTURE);
    _buildUI();
}

void Screen_Editor::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Editor>(this, &Screen_Editor::_finishedLoadingWidgets)));
}

void Screen_Editor::_finishedLoadingWidgets(void* built)
{
    // The loader's argument is read as a pointer to a bool; null counts as a failed build, just
    // like false.
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Editor: layout %s not built", LAYOUT_FILE);
        return;
    }
    Tavrin::WidgetManager& widgets = widgetManager();
    Tavrin::Widget* first = widgets.getWidget(WIDGET_PALETTE);
    Tavrin::Widget* second = widgets.getWidget(WIDGET_LINK);
    if (first != nullptr && second != nullptr) {
        // One page is the vertical gap between these two widgets: at y 700 and 500 the distance is
        // 200 pixels.
        mPageDistance = first->getWorldPosition().y - second->getWorldPosition().y;
    } else {
        mPageDistance = 0.0f;
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_Editor: the layout lacks widget %d or %d; the tool panel does not page",
                       int(WIDGET_PALETTE), int(WIDGET_LINK));
    }
    // Disabled in a first build; a layout built again after a lost context
    // shows them, the panel's page and the snap switch as they were.
    for (int id : {WIDGET_DELETE, WIDGET_TO_FRONT, WIDGET_TO_BACK, WIDGET_GHOST})
        _enableTool(id, isToolEnabled(id));
    _refreshSelectionTools();
    _placePanel();
    if (mSnap) {
        // Cleared first because the toggle flips the flag: it ends up true again, and the new snap
        // widget is brought into line on the way.
        mSnap = false;
        _toggleSnap();
    }
}

// ---------------------------------------------------------------- the frame

void Screen_Editor::beingStacked()
{
    ZephScreen::beingStacked();
    mOnTop = false;
}

void Screen_Editor::regainedTop()
{
    OVTV_LOG_DBGPrint("[Screen_Editor] on top again\n");
    mOnTop = true;
}

void Screen_Editor::update(float elapsedSeconds, bool isTopScreen)
{
    mOnTop = isTopScreen;
    // Checked before the test for the top screen, so a finished batch also ends while another
    // screen covers the editor.
    _checkBatchEnd();
    if (mOnTop)
        widgetManager().update(elapsedSeconds);
    if (mPageTimer > 0.0f)
        _movePanel(elapsedSeconds);
    // mHideWhenCovered is false after _objectEditorParameters prepared a path edit; the level then
    // stays in view behind the shape editor and has to scroll and zoom with it.
    if (!mOnTop && !mHideWhenCovered)
        _followShapeEditor();
}

void Screen_Editor::_followShapeEditor()
{
    auto* shapeEditor = dynamic_cast<Screen_EditorObjectEditor*>(
        Tavrin::ScreenManager::getScreenWithName(Screen_EditorObjectEditor::SCREEN_TYPE));
    if (shapeEditor == nullptr)
        return;
    Vector2 const size = shapeEditor->getCamSize();
    // A view of no size would give no projection; the editor keeps its own.
    if (size.x <= 0.0f || size.y <= 0.0f)
        return;
    // The copied view stays in force once the shape editor is gone; nothing here restores the
    // earlier one.
    mCameraPos = shapeEditor->getCamPos();
    mCameraSize = size;
}

void Screen_Editor::accelerometerChanged(float x, float, float)
{
    // Only the sideways tilt is used. The vertical part is fixed at -1, so however the device is
    // held, the world gets the same downward value.
    if (mWorld)
        mWorld->setAccelerometer(Vector2(x, -1.0f));
}

} // namespace Varno
