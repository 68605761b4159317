// Binds widgets together so that they move, scale, show, hide and change
// colour as one: a button's labels, a set's pages, a list's rows. It draws
// nothing and takes no finger; its members are the manager's own widgets.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/widgets/Widget.h"

#include <memory>
#include <set>
#include <vector>

namespace Tavrin {

class Widget_Group : public Widget {
public:
    struct WidgetInfo {
        Widget* widget;
        Vector2 offset; // from the group's local position when it was added

        // Keyed by the widget alone: a widget is a member at most once.
        bool operator<(WidgetInfo const& other) const { return widget < other.widget; }
    };

    Widget_Group(int id, Vector2 position, Vector2 size);
    // Drops the records; the members belong to the manager.
    ~Widget_Group() override;

    // A widget already present keeps its first offset. Null, the group itself
    // and a group that already holds this one are refused.
    void addWidget(Widget* widget);
    Widget* getWidget(int id);

    // Moves the members with the group, keeping their distances. Through a
    // plain widget pointer the virtual one runs instead and moves the group
    // alone: the two are meant apart, so the hiding is no slip.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    void setLocalPosition(Vector2 position);
#pragma GCC diagnostic pop
    // Members of a member group are left to that group's own flag.
    void setVisible(bool flag);
    void setColor(Color colour);

    void setLocalScale(Vector2 const& scale) override;
    void applyPositionOffset(Vector2 const& delta) override;
    void applyScaleOffset(Vector2 const& delta) override;
    void draw(SpriteBatch* batch) override;
    bool update(float dt, WidgetActionRet& ret) override;

    // True when widget is a member here or in a member group, at any depth.
    bool _holds(Widget const* widget) const;
    // Called by every widget's destructor: each live group forgets the widget.
    static void _widgetDestroyed(Widget* widget);

    std::set<WidgetInfo> const& getMembers() const { return mWidgets; }

private:
    std::set<WidgetInfo> mWidgets;

    // The records as they are now, in a buffer kept from walk to walk (one
    // per depth of nested walks), so a warm group allocates nothing; a member
    // destroyed during the walk drops out of mWidgets, and _isMember says so.
    class MemberWalk {
    public:
        explicit MemberWalk(Widget_Group const& group);
        ~MemberWalk();
        MemberWalk(MemberWalk const&) = delete;
        MemberWalk& operator=(MemberWalk const&) = delete;
        std::vector<WidgetInfo> const& members() const { return *mMembers; }

    private:
        Widget_Group const& mGroup;
        std::vector<WidgetInfo>* mMembers;
    };
    // A copy of the group starts with no buffers of its own.
    struct WalkBuffers {
        WalkBuffers() = default;
        WalkBuffers(WalkBuffers const&) {}
        WalkBuffers& operator=(WalkBuffers const&) { return *this; }
        std::vector<std::unique_ptr<std::vector<WidgetInfo>>> buffers;
        size_t depth = 0;
    };
    mutable WalkBuffers mWalks;
    bool _isMember(Widget const* widget) const;
    // The scaled place of a member, from its offset.
    void _placeMember(WidgetInfo const& info);

    static std::vector<Widget_Group*> sLiveGroups;
};

} // namespace Tavrin
