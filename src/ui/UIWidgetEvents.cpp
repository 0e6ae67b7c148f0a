/*
 * Passes keyboard and mouse input through the widget tree and on to scripts. A key goes to the
 * focused children first, and a widget's own handler runs only if none of them took it. The two
 * collecting walks call no handler: they fill the caller's list, with each widget placed after its
 * descendants. The handlers further down end in the Lua field of the same name, and those
 * returning bool pass back the script's answer.
 */
#include "ui/UIWidget.h"

#include "script/LuaInterface.h"

namespace
{
// a second left press at most this long after the first is a double click
constexpr int64 DoubleClickMillis = 200;
} // namespace

bool UIWidget::offerKeyToFocusedChildren(const std::function<bool(UIWidget&)>& send)
{
    // Handlers may change the tree, so this widget is held and the receivers are copied before the
    // first send. Their state is not checked again: a child disabled by an earlier receiver still
    // gets the key.
    const UIWidgetPtr keep = self();
    UIWidgetList receivers;
    for (const UIWidgetPtr& child : m_children)
        if (child->m_enabled && child->m_visible && child->hasState(Fw::FocusState)) receivers.push_back(child);
    for (const UIWidgetPtr& child : receivers)
        if (send(*child)) return true;
    return false;
}

bool UIWidget::sendKeyText(const std::string& keyText)
{
    return offerKeyToFocusedChildren([&](UIWidget& child) { return child.sendKeyText(keyText); }) || onKeyText(keyText);
}

bool UIWidget::sendKeyDown(Fw::Key keyCode, int keyboardModifiers)
{
    return offerKeyToFocusedChildren([&](UIWidget& child) { return child.sendKeyDown(keyCode, keyboardModifiers); }) ||
           onKeyDown(keyCode, keyboardModifiers);
}

bool UIWidget::sendKeyPress(Fw::Key keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    // The children come before the delay check, so each widget applies its own. With a delay of
    // 500, ticks of 0 reach onKeyPress at once, 499 returns false and 500 gets through.
    if (offerKeyToFocusedChildren(
            [&](UIWidget& child) { return child.sendKeyPress(keyCode, keyboardModifiers, autoRepeatTicks); }))
        return true;
    // a held key reaches this widget only once it has been held for the widget's delay
    if (autoRepeatTicks != 0 && autoRepeatTicks < m_autoRepeatDelay) return false;
    return onKeyPress(keyCode, keyboardModifiers, autoRepeatTicks);
}

bool UIWidget::sendKeyUp(Fw::Key keyCode, int keyboardModifiers)
{
    return offerKeyToFocusedChildren([&](UIWidget& child) { return child.sendKeyUp(keyCode, keyboardModifiers); }) ||
           onKeyUp(keyCode, keyboardModifiers);
}

// The result tells the parent whether to stop looking at siblings further back. With a phantom
// label over a button, the label is listed and returns false, then the button is listed and
// returns true, then the parent follows. The widget's own bounds are not tested here; the parent
// does that for its children.
bool UIWidget::collectWidgetsAt(const Point& mousePos, UIWidgetList& widgetList)
{
    bool accepted = false;
    if (containsPaddingPoint(mousePos)) {
        // the topmost child first; a phantom one lets the search go on behind it
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            const UIWidgetPtr& child = *it;
            if (!child->m_enabled || !child->m_visible || !child->containsPoint(mousePos)) continue;
            if (child->collectWidgetsAt(mousePos, widgetList)) {
                accepted = true;
                break;
            }
        }
    }
    // Reached even when the point misses the padding area, where the children are skipped but the
    // widget still counts.
    widgetList.push_back(self());
    return m_phantom ? accepted : true;
}

// The position is handed down but not tested, so widgets away from the pointer are listed too. A
// hidden or disabled child leaves out its whole subtree.
bool UIWidget::collectWidgetsForMove(const Point& mousePos, const Point& mouseMoved, UIWidgetList& widgetList)
{
    for (const UIWidgetPtr& child : m_children)
        if (child->m_visible && child->m_enabled) child->collectWidgetsForMove(mousePos, mouseMoved, widgetList);
    widgetList.push_back(self());
    return true;
}

void UIWidget::onLayoutUpdate()
{
    callLuaField("onLayoutUpdate");
}

void UIWidget::onFocusChange(bool focused, Fw::FocusReason reason)
{
    callLuaField("onFocusChange", focused, reason);
}

void UIWidget::onChildFocusChange(const UIWidgetPtr& focusedChild, const UIWidgetPtr& unfocusedChild,
                                  Fw::FocusReason reason)
{
    callLuaField("onChildFocusChange", focusedChild, unfocusedChild, reason);
}

void UIWidget::onHoverChange(bool hovered)
{
    callLuaField("onHoverChange", hovered);
}

void UIWidget::onVisibilityChange(bool visible)
{
    // an anchored widget stays where its anchors put it
    if (!isAnchored()) bindRectToParent();
    // Called after the move, so the script sees the final position, on hiding as well as on
    // showing.
    callLuaField("onVisibilityChange", visible);
}

bool UIWidget::onDragEnter(const Point& mousePos)
{
    return callLuaField<bool>("onDragEnter", mousePos);
}

bool UIWidget::onDragLeave(UIWidgetPtr droppedWidget, const Point& mousePos)
{
    return callLuaField<bool>("onDragLeave", droppedWidget, mousePos);
}

bool UIWidget::onDragMove(const Point& mousePos, const Point& mouseMoved)
{
    return callLuaField<bool>("onDragMove", mousePos, mouseMoved);
}

bool UIWidget::onKeyText(const std::string& keyText)
{
    return callLuaField<bool>("onKeyText", keyText);
}

bool UIWidget::onKeyDown(Fw::Key keyCode, int keyboardModifiers)
{
    return callLuaField<bool>("onKeyDown", keyCode, keyboardModifiers);
}

bool UIWidget::onKeyPress(Fw::Key keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    return callLuaField<bool>("onKeyPress", keyCode, keyboardModifiers, autoRepeatTicks);
}

bool UIWidget::onKeyUp(Fw::Key keyCode, int keyboardModifiers)
{
    return callLuaField<bool>("onKeyUp", keyCode, keyboardModifiers);
}

// Presses at 0 and 150 ms make a double click, and so would one at exactly 200; at 201 the timer
// restarts and the press counts as a first one.
bool UIWidget::onMousePress(const Point& mousePos, Fw::MouseButton button)
{
    if (button == Fw::MouseLeftButton) {
        if (m_clickTimer.running() && m_clickTimer.ticksElapsed() <= DoubleClickMillis) {
            // a handled double click swallows the press and keeps the timer of the first
            if (onDoubleClick(mousePos)) return true;
            // Without the stop, a quick third press would pair with the first again; now it starts
            // a new pair.
            m_clickTimer.stop();
        } else {
            m_clickTimer.restart();
        }
        // where a drag is measured from
        m_lastClickPosition = mousePos;
    }
    return callLuaField<bool>("onMousePress", mousePos, button);
}

bool UIWidget::onMouseRelease(const Point& mousePos, Fw::MouseButton button)
{
    return callLuaField<bool>("onMouseRelease", mousePos, button);
}

bool UIWidget::onMouseMove(const Point& mousePos, const Point& mouseMoved)
{
    return callLuaField<bool>("onMouseMove", mousePos, mouseMoved);
}

bool UIWidget::onMouseWheel(const Point& mousePos, Fw::MouseWheelDirection direction)
{
    return callLuaField<bool>("onMouseWheel", mousePos, direction);
}

bool UIWidget::onDrop(UIWidgetPtr draggedWidget, const Point& mousePos)
{
    return callLuaField<bool>("onDrop", draggedWidget, mousePos);
}

bool UIWidget::onClick(const Point& mousePos)
{
    return callLuaField<bool>("onClick", mousePos);
}

bool UIWidget::onDoubleClick(const Point& mousePos)
{
    return callLuaField<bool>("onDoubleClick", mousePos);
}
