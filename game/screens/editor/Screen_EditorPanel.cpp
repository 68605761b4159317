// The level editor's buttons: what each widget's event runs, the paged tool
// panel that slides between its pages, and the ways out of the editor (test
// play, reload and back to the level browser), with the save.
#include "game/screens/editor/Screen_Editor.h"

#include "engine/core/Logger.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Canvas.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"

#include <algorithm>
#include <cstdio>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

// Turns widget events into editor actions, slides the tool panel between its pages and opens the
// screens the editor leads to. A page button sets mToolPage, mPageDirection and mPageTimer
// together; _movePanel then uses up the timer frame by frame and shifts the panel by the share of
// the move that has just passed. Further page events are dropped until the timer is back at
// exactly zero. The exits pack the level path, the camera or the folders into a property list,
// which is how the next screen learns where to start.
float const Screen_Editor::PAGE_MOVE_TIME = 0.15f;
Vector2 const Screen_Editor::TEST_PLAY_CAMERA_SIZE(64.0f, 96.0f);

namespace {

float clampUnit(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

int clampAlpha(int alpha)
{
    return std::min(std::max(alpha, 0), 255);
}

} // namespace

void Screen_Editor::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget)
{
    switch (widgetId) {
    case WIDGET_CANVAS:
        // The cast gives null when the widget is not a canvas, so the handler must be ready for
        // null.
        _handleCanvasEvent(dynamic_cast<Tavrin::Widget_Canvas*>(widget), ret);
        break;
    case WIDGET_BACK:
        backKeyPressed();
        break;
    case WIDGET_TEST_PLAY:
        _testPlay();
        break;
    case WIDGET_NEXT_PAGE:
    case WIDGET_PREVIOUS_PAGE:
        _pageEvent(widgetId);
        break;
    case WIDGET_PALETTE:
        mHideWhenCovered = true;
        Tavrin::ScreenManager::pushScreen(ST_EDITOR_OBJECT_SELECT);
        Tavrin::ScreenManager::commitScreenChanges();
        break;
    case WIDGET_DELETE:
        _deleteSelection();
        break;
    case WIDGET_TO_FRONT:
        _bringToFront();
        break;
    case WIDGET_TO_BACK:
        _sendToBack();
        break;
    case WIDGET_SAVE:
        // A save that fails says so itself.
        saveToUserStore();
        break;
    case WIDGET_RELOAD:
        _reload();
        break;
    case WIDGET_LINK:
        _toggleLink();
        break;
    case WIDGET_PASTE:
        _paste();
        break;
    case WIDGET_SNAP:
        _toggleSnap();
        break;
    case WIDGET_GHOST:
        _toggleGhost();
        break;
    case WIDGET_GROUP:
        _toggleGroup();
        break;
    case WIDGET_SELECT_ALL:
        _selectAll();
        break;
    case WIDGET_TRACK:
        _startTrack();
        break;
    case WIDGET_EDIT_OBJECT:
        // An empty selection has no first element to dereference. With several objects selected,
        // the one that comes first in the container's order is edited.
        if (!mSelection.empty())
            _editObject(mSelection.begin()->first);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- the tool panel

void Screen_Editor::_pageEvent(int widgetId)
{
    // A move runs to its end, so the panel always rests on a whole page.
    if (mPageTimer != 0.0f)
        return;
    // The page number changes before the panel has moved, so during a move mToolPage already names
    // the page being approached. _fadePageButtons relies on this.
    if (widgetId == WIDGET_NEXT_PAGE && mToolPage + 1 <= LAST_TOOL_PAGE) {
        ++mToolPage;
        mPageDirection = 1.0f;
        mPageTimer = PAGE_MOVE_TIME;
    } else if (widgetId == WIDGET_PREVIOUS_PAGE && mToolPage - 1 >= FIRST_TOOL_PAGE) {
        --mToolPage;
        mPageDirection = -1.0f;
        mPageTimer = PAGE_MOVE_TIME;
    }
}

void Screen_Editor::_placePanel()
{
    // The layout shows page 1; a move under way is finished at once.
    mPageTimer = 0.0f;
    // The offset is counted in pages from the one the layout shows: the first page gives
    // -mPageDistance, the page after the layout's gives +mPageDistance. It is a shift and not a
    // position, so the widgets must still stand where the layout put them; a second call would
    // shift them again.
    Vector2 const offset(0.0f, mPageDistance * float(mToolPage - (FIRST_TOOL_PAGE + 1)));
    Tavrin::WidgetManager& widgets = widgetManager();
    // The page test in the loop condition skips the whole loop when the offset would be zero.
    for (int id = WIDGET_FIRST_PANEL; id <= WIDGET_LAST_PANEL && mToolPage != FIRST_TOOL_PAGE + 1; ++id) {
        if (Tavrin::Widget* widget = widgets.getWidget(id))
            widget->applyPositionOffset(offset);
    }
    if (Tavrin::Widget* previous = widgets.getWidget(WIDGET_PREVIOUS_PAGE))
        previous->setVisible(mToolPage != FIRST_TOOL_PAGE);
    if (Tavrin::Widget* next = widgets.getWidget(WIDGET_NEXT_PAGE))
        next->setVisible(mToolPage != LAST_TOOL_PAGE);
}

// Shifts the panel by the difference between two timer shares, so the steps add up to one whole
// mPageDistance however the frames fall. With 0.15 s left and a frame of 0.05 s the shares are 1
// and about 0.67, and the panel moves a third of the way.
void Screen_Editor::_movePanel(float elapsedSeconds)
{
    float const before = clampUnit(mPageTimer / PAGE_MOVE_TIME);
    mPageTimer -= elapsedSeconds;
    // The timer has to end at exactly zero: _pageEvent compares it with 0.0f, and a negative rest
    // would block the page buttons for good.
    if (mPageTimer <= 0.0f)
        mPageTimer = 0.0f;
    float const after = clampUnit(mPageTimer / PAGE_MOVE_TIME);
    Vector2 const offset(0.0f, mPageDistance * (before - after) * mPageDirection);
    Tavrin::WidgetManager& widgets = widgetManager();
    for (int id = WIDGET_FIRST_PANEL; id <= WIDGET_LAST_PANEL; ++id) {
        if (Tavrin::Widget* widget = widgets.getWidget(id))
            widget->applyPositionOffset(offset);
    }
    _fadePageButtons();
}

// Fades the one page button whose use changes with the move. Arriving at an end page fades out the
// button that would lead past it; leaving an end page, told by the direction, fades that button in
// again. A move between inner pages changes neither, so it returns early.
void Screen_Editor::_fadePageButtons()
{
    int button = 0;
    bool fadingIn = false;
    if (mToolPage == FIRST_TOOL_PAGE) {
        button = WIDGET_PREVIOUS_PAGE;
    } else if (mToolPage == FIRST_TOOL_PAGE + 1 && mPageDirection > 0.0f) {
        button = WIDGET_PREVIOUS_PAGE;
        fadingIn = true;
    } else if (mToolPage == LAST_TOOL_PAGE) {
        button = WIDGET_NEXT_PAGE;
    } else if (mToolPage == LAST_TOOL_PAGE - 1 && mPageDirection < 0.0f) {
        button = WIDGET_NEXT_PAGE;
        fadingIn = true;
    } else {
        return;
    }
    auto* pageButton = dynamic_cast<Tavrin::Widget_PushButton*>(widgetManager().getWidget(button));
    if (pageButton == nullptr)
        return;
    // Halfway through, with 0.075 s left, faded is 127: a button fading out gets alpha 127, one
    // fading in gets 128.
    int const faded = int(255.0f * clampUnit(mPageTimer / PAGE_MOVE_TIME));
    uint8_t const alpha = uint8_t(clampAlpha(fadingIn ? 255 - faded : faded));
    Tavrin::Color const tint(alpha, alpha, alpha, alpha);
    pageButton->setNormalColor(tint);
    pageButton->setTextColor(tint);
    // A button fading in must be visible from the first step, while one fading out is hidden only
    // when the timer has run out, or its fade would never be seen.
    if (fadingIn)
        pageButton->setVisible(true);
    else if (mPageTimer <= 0.0f)
        pageButton->setVisible(false);
}

// ---------------------------------------------------------------- the ways out

PropertyList Screen_Editor::_folderParameters() const
{
    PropertyList parameters;
    for (size_t i = 0; i < mFolders.size(); ++i) {
        char key[32];
        // Two folders give Folder0, Folder1 and a FolderSize of 2; with no folders only FolderSize
        // 0 is passed.
        std::snprintf(key, sizeof(key), "Folder%i", int(i));
        parameters.setValueForKey(key, Property(mFolders[i]));
    }
    parameters.setValueForKey("FolderSize", Property(int(mFolders.size())));
    return parameters;
}

void Screen_Editor::_testPlay()
{
    std::string const path = GameSettings::UserStoreBasePath + TEST_PLAY_FILE;
    // The in-game screen would play whatever an earlier test play left there.
    if (!saveForTestPlay()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "Screen_Editor: '%s' not written; no test play",
                       path.c_str());
        return;
    }
    PropertyList parameters;
    // "Level" stays the path being edited, while "MetaFile" names the file saveForTestPlay has
    // just written with the objects as they stand now.
    parameters.setValueForKey("Level", Property(mLevelPath));
    parameters.setValueForKey("CameraSize", Property(TEST_PLAY_CAMERA_SIZE));
    parameters.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
    parameters.setValueForKey("CameFromEditor", Property(1));
    parameters.setValueForKey("MetaFile", Property(path));
    mHideWhenCovered = true;
    Tavrin::ScreenManager::pushScreen(ST_GAME, parameters);
    Tavrin::ScreenManager::commitScreenChanges();
    selectObject(nullptr, true);
}

// Replaces every screen with a new editor on the same level, camera and folders. It saves nothing
// itself, so edits that should last have to be saved before.
void Screen_Editor::_reload()
{
    // Without this the new editor could be handed the texture already held under this path instead
    // of the file's present content.
    Tavrin::TextureManager::getInstancePtr()->clearTexture(mLevelPath);
    PropertyList parameters = _folderParameters();
    parameters.setValueForKey("Level", Property(mLevelPath));
    parameters.setValueForKey("CameraSize", Property(mCameraSize));
    parameters.setValueForKey("CameraPos", Property(mCameraPos));
    // The parameters are complete before the screens are popped, because they are read from this
    // screen's own members.
    Tavrin::ScreenManager::popAllScreens();
    Tavrin::ScreenManager::pushScreen(ST_EDITOR, parameters);
    Tavrin::ScreenManager::commitScreenChanges();
}

void Screen_Editor::backKeyPressed()
{
    // A second press, or one during a transition, is ignored, so the level browser is asked for
    // once.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    PropertyList parameters = _folderParameters();
    parameters.setValueForKey("EditMode", Property(1));
    ScreenSettings::goEditorLevelSelect(parameters);
}

} // namespace Varno
