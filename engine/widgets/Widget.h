// The common base of every user-interface element: a drawable node with a
// kind, a size, an on-screen box, and answers to the widget manager's finger
// offers and reports.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/DrawableNode.h"
#include "engine/widgets/FingerInfo.h"
#include "engine/widgets/WidgetOrientation.h"
#include "engine/widgets/WidgetType.h"

#include <map>
#include <string>

namespace Tavrin {

class BitmapFont;
class SpriteBatch;
class WidgetManager;

class Widget : public DrawableNode {
public:
    // What a widget reports from update. The manager hands one record to every
    // widget of a pass, so fields a widget leaves alone keep earlier values.
    struct WidgetActionRet {
        bool boolValue = false;
        float floatValue1 = 0.0f;
        float floatValue2 = 0.0f;
        int intValue1 = 0;
        int intValue2 = 0;
    };

    // Layout type names to kinds, exact and case-sensitive.
    static std::map<std::string, WidgetType> widgetEnumMap;

    // The node is named after the id and gets priority -1 until it is added
    // to a manager; the bounds are valid on return.
    Widget(int id, unsigned widgetType, Vector2 position, Vector2 size, WidgetOrientation orientation, int layer);
    // Every live widget manager, group and scroll area forgets the widget,
    // so no finger, member record or content is left holding it.
    ~Widget() override;

    void setLocalPosition(Vector2 const& position) override;
    void setLocalScale(Vector2 const& scale) override;
    void setLocalAngle(float const& angle) override;
    void applyPositionOffset(Vector2 const& offset) override;
    void applyScaleOffset(Vector2 const& offset) override;
    void applyAngleOffset(float const& offset) override;
    void setLayer(int layer) override;
    void draw(SpriteBatch* batch) override;
    virtual void setBaseSize(Vector2 size);
    // Degrees in; the bounds are left as they are.
    virtual void setRotation(float degrees);
    virtual void setEnabled(bool isEnabled);
    // Called on every widget when the manager drops all fingers.
    virtual void reset();
    virtual void setFont(std::string const& name);
    virtual void reloadFont();
    // True when ret holds something to report.
    virtual bool update(float dt, WidgetActionRet& ret);

    // Finger offers and reports; see the widget manager for when each is asked.
    // A true accept takes the finger; a true release lets it go. After
    // releaseFingerUp or notifyFingerLost the record must not be kept.
    virtual bool acceptNewFingerDown(int id, FingerInfo* finger);
    virtual bool acceptNewFingerEntered(int id, FingerInfo* finger);
    virtual bool releaseFingerMoved(int id, FingerInfo* finger);
    virtual bool releaseFingerStayed(int id, FingerInfo* finger);
    virtual void releaseFingerUp(int id, FingerInfo* finger);
    virtual bool releaseFingerLeft(int id, FingerInfo* finger);
    virtual void notifyFingerLost(int id, FingerInfo* finger);

    // Keeps the offset in drawOffset, then draws.
    void draw(SpriteBatch* batch, Vector2 offset);
    void setWidgetMgr(WidgetManager* manager);
    void _updateAABB();
    // Radians, the orientation's base angle included, within [0, 2 pi].
    float _getAngle();

    static std::string _generateWidgetName(int id);
    // Leaves out untouched when the name is unknown.
    static bool getWidgetTypeFromString(std::string name, WidgetType& out);

    WidgetType getWidgetType() const { return widgetType; }
    WidgetOrientation getOrientation() const { return orientation; }
    // Also recomputes the bounds, since the landscape values swap the axes.
    void setOrientation(WidgetOrientation value);
    bool isVisible() const { return visible; }
    void setVisible(bool isVisible) { visible = isVisible; }
    bool isEnabled() const { return enabled; }
    Vector2 const& getBaseSize() const { return baseSize; }
    // Scaled by the local scale, per axis, without the orientation's swap.
    Vector2 getDrawnSize() const;
    AABB const& getBounds() const { return bounds; }
    bool isSnapByCenter() const { return snapByCenter; }
    void setSnapByCenter(bool byCenter) { snapByCenter = byCenter; }
    bool isCustomizable() const { return customizable; }
    void setCustomizable(bool canMove) { customizable = canMove; }
    AABB const& getCustomizeArea() const { return customizeArea; }
    void setCustomizeArea(AABB const& area) { customizeArea = area; }
    WidgetManager* getWidgetMgr() const { return widgetMgr; }
    std::string const& getFontName() const { return fontName; }
    BitmapFont* getFont() const { return font; }
    Vector2 const& getDrawOffset() const { return drawOffset; }
    void setDrawOffset(Vector2 const& offset) { drawOffset = offset; }

protected:
    WidgetType widgetType;
    WidgetOrientation orientation;
    bool visible; // only visible widgets are drawn, updated and offered fingers
    bool enabled; // read by the widget classes, not here
    Vector2 baseSize; // unscaled, screen pixels
    AABB bounds;
    bool snapByCenter;
    bool customizable;
    AABB customizeArea; // not valid: the whole screen
    WidgetManager* widgetMgr;
    std::string fontName;
    BitmapFont* font; // not owned; null when the font is unknown
    Vector2 drawOffset;
};

} // namespace Tavrin
