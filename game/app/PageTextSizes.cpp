// The shipped pages' text groups and the evening out of each group's scale.
#include "game/app/PageTextSizes.h"

#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/ScreenSettings.h"

#include <map>

namespace Varno {

namespace {

using Group = PageTextSizes::Group;

// The pause menus and the settings set their switches' captions, their
// On/Off words and their buttons at one size; a back button that stands
// alone keeps its own fit, the same on every screen.
std::vector<Group> const kSwitchPage = {{{{210, 213}, {310, 313}, {500, 504}}, -1, false}};

std::map<std::string, std::vector<Group>> const& table()
{
    static std::map<std::string, std::vector<Group>> const groups = {
        {"SN_Settings.xml", {{{{210, 213}, {310, 313}, {120, 124}}, -1, false}}},
        {"SN_MenuOverlay.xml", kSwitchPage},
        {"SN_MenuOverlay_Bonus.xml", kSwitchPage},
        {"SN_MenuOverlay_Secret.xml", kSwitchPage},
        // The team's lines read as one text; Terms and Privacy are one row.
        {"SN_Credits.xml", {{{{400, 403}}, Tavrin::WT_LABEL, false}, {{{300, 301}}, Tavrin::WT_PUSH_BUTTON, false}}},
        // Each page's column is one text, a sentence to a label.
        {"SN_Privacy.xml", {{{{2, 6}}, Tavrin::WT_LABEL, true}}},
        // The reset page's instruction and its note under it.
        {"SN_SettingsReset.xml", {{{{200, 201}}, Tavrin::WT_LABEL, true}}},
        {"SN_TermsOfService.xml", {{{{2, 8}}, Tavrin::WT_LABEL, true}}},
        // The profile's cloud buttons; the water demo's offer.
        {"SN_SettingsProfile.xml", {{{{1000, 1001}}, Tavrin::WT_PUSH_BUTTON, false}}},
        {"SN_WaterDemo.xml", {{{{4, 5}}, Tavrin::WT_PUSH_BUTTON, false}}},
        // The world select's header buttons right of the star total.
        {"SN_WorldSelect.xml", {{{{210, 214}}, -1, false}}},
    };
    return groups;
}

bool treats(int widgetType, int kind)
{
    return widgetType == -1 || widgetType == kind;
}

} // namespace

std::vector<Group> const& PageTextSizes::groupsOf(std::string const& layoutFile)
{
    static std::vector<Group> const none;
    size_t const slash = layoutFile.rfind('/');
    std::string const name = slash == std::string::npos ? layoutFile : layoutFile.substr(slash + 1);
    auto const found = table().find(name);
    return found != table().end() ? found->second : none;
}

void PageTextSizes::apply(std::string const& layoutFile, Tavrin::WidgetManager* manager)
{
    for (Group const& group : groupsOf(layoutFile))
        even(manager, group);
}

void PageTextSizes::even(Tavrin::WidgetManager* manager, Group const& group)
{
    if (manager == nullptr)
        return;
    bool const buttons = treats(group.widgetType, Tavrin::WT_PUSH_BUTTON);
    bool const labels = treats(group.widgetType, Tavrin::WT_LABEL);
    if (group.wrap && labels)
        for (Range const& range : group.ranges)
            for (int id = range.first; id <= range.last; ++id)
                if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(manager->getWidget(id)))
                    if (!label->getText().empty())
                        ScreenSettings::wrapTextInLabel(label, 1.0f);
    bool found = false;
    float smallest = 0.0f;
    for (Range const& range : group.ranges)
        for (int id = range.first; id <= range.last; ++id) {
            Tavrin::Widget* widget = manager->getWidget(id);
            float offered = 0.0f;
            if (auto* button = buttons ? dynamic_cast<Tavrin::Widget_PushButton*>(widget) : nullptr) {
                if (button->getText().empty())
                    continue;
                offered = button->getTextScale();
            } else if (auto* label = labels ? dynamic_cast<Tavrin::Widget_Label*>(widget) : nullptr) {
                if (label->getText().empty())
                    continue;
                offered = label->getTextScale();
            } else {
                continue;
            }
            if (!found || offered < smallest)
                smallest = offered;
            found = true;
        }
    if (!found)
        return;
    for (Range const& range : group.ranges)
        for (int id = range.first; id <= range.last; ++id) {
            Tavrin::Widget* widget = manager->getWidget(id);
            if (auto* button = buttons ? dynamic_cast<Tavrin::Widget_PushButton*>(widget) : nullptr) {
                button->setTextScale(smallest);
            } else if (auto* label = labels ? dynamic_cast<Tavrin::Widget_Label*>(widget) : nullptr) {
                label->setBaseTextScale(smallest);
                label->setTextScale(smallest);
                label->_setTextTopLeft();
            }
        }
}

} // namespace Varno
