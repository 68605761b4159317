// The editor's state: construction, teardown and finding records.
#include "game/screens/editor/Screen_Editor.h"

#include "game/objects/InteractiveObject.h"
#include "game/world/World.h"

namespace Varno {

char const* const Screen_Editor::COPY_DESTINATION_ROOT = "Content/Varno/Levels/";
char const* const Screen_Editor::TEST_PLAY_FILE = "/metaTemp.xml";

Screen_Editor::Screen_Editor()
    : StandInScreen(SCREEN_TYPE, "Screen_Editor", Tavrin::Color(50, 30, 70)),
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

} // namespace Varno
