/*
 * Keeps the state bits of a widget in step with what they are derived from: its flags and those of
 * its ancestors, the focus, the pointer and its place among its siblings. refreshState works out
 * one state anew and hands it to setState, which stores a change and updates the style. The
 * setters change their flag first and refresh afterwards, because the refresh reads the flags.
 */
#include "ui/UIWidget.h"

#include "script/LuaInterface.h"
#include "ui/UIManager.h"

// Returns true only when the bits changed, which callers use to fire their events once. The new
// bits are stored before updateStyle, since the state blocks of the style are matched against
// them.
bool UIWidget::setState(Fw::WidgetState state, bool on)
{
    if (state == Fw::InvalidState) return false;
    const int states = on ? (m_states | state) : (m_states & ~state);
    if (states == m_states) return false;
    m_states = states;
    updateStyle();
    return true;
}

// The widget itself counts as part of the path: an enabled button in a disabled window yields true
// for m_enabled.
bool UIWidget::isFlagClearOnPath(bool UIWidget::*flag) const
{
    for (const UIWidget* widget = this; widget; widget = widget->m_parent.get())
        if (!(widget->*flag)) return true;
    return false;
}

// Every widget up to the root must be enabled and be its parent's focused child; one without a
// parent needs only to be enabled.
bool UIWidget::isActiveOnPath() const
{
    for (const UIWidget* widget = this; widget; widget = widget->m_parent.get()) {
        if (!widget->m_enabled) return false;
        if (widget->m_parent && widget->m_parent->m_focusedChild.get() != widget) return false;
    }
    return true;
}

// Positions start at 1. An only child is first and last at once but not middle; the default branch
// serves the alternate state, true for 1, 3, 5.
bool UIWidget::indexState(Fw::WidgetState state, int position, int count)
{
    switch (state) {
    case Fw::FirstState:
        return position == 1;
    case Fw::MiddleState:
        return position != 1 && position != count;
    case Fw::LastState:
        return position == count;
    default:
        return position % 2 == 1;
    }
}

void UIWidget::refreshState(Fw::WidgetState state)
{
    if (m_destroyed) return;
    const bool oldValue = hasState(state);
    bool newValue = false;
    // these follow an ancestor's flag, so a change goes down the whole subtree
    bool followsAncestors = false;
    switch (state) {
    case Fw::ActiveState:
        newValue = isActiveOnPath();
        followsAncestors = true;
        break;
    case Fw::FocusState:
        newValue = m_parent && m_parent->m_focusedChild.get() == this;
        break;
    case Fw::HoverState:
        // Reads the stored disabled bit, so that one has to be up to date before the hover is
        // refreshed.
        newValue = g_ui.getHoveredWidget().get() == this && !hasState(Fw::DisabledState);
        break;
    case Fw::PressedState:
        newValue = g_ui.getPressedWidget().get() == this;
        break;
    case Fw::DisabledState:
        newValue = isFlagClearOnPath(&UIWidget::m_enabled);
        followsAncestors = true;
        break;
    case Fw::FirstState:
    case Fw::MiddleState:
    case Fw::LastState:
    case Fw::AlternateState:
        newValue = m_parent && indexState(state, m_parent->positionOf(this), m_parent->getChildCount());
        break;
    case Fw::DraggingState:
        newValue = g_ui.getDraggingWidget().get() == this;
        break;
    case Fw::HiddenState:
        newValue = isFlagClearOnPath(&UIWidget::m_visible);
        followsAncestors = true;
        break;
    default:
        // checked, on and anything else change through setState only
        return;
    }

    // Style updates below run scripts that may drop the last other reference to this widget. The
    // children can go first because they derive their value from the flags on the path, not from
    // this widget's stored bit.
    const UIWidgetPtr keep = self();
    // the children follow before this widget stores its own value
    if (followsAncestors && newValue != oldValue)
        for (const UIWidgetPtr& child : ChildList(m_children))
            child->refreshState(state);
    if (!setState(state, newValue)) return;
    // a widget enabled again under the pointer may take the hover back
    if (state == Fw::DisabledState && !newValue && hasState(Fw::HoverState)) g_ui.updateHoveredWidget();
    // Reached only on a real change. Descendants get this call too, and before their ancestor.
    if (state == Fw::HiddenState) onVisibilityChange(!newValue);
}

void UIWidget::refreshStates()
{
    // Relies on the states being single bits between these two; those that are not derived end in
    // the default branch of refreshState.
    for (int state = Fw::ActiveState; state <= Fw::HiddenState; state <<= 1)
        refreshState(static_cast<Fw::WidgetState>(state));
}

void UIWidget::refreshChildrenIndexStates()
{
    if (m_destroyed) return;
    const int count = getChildCount();
    int position = 0;
    // positions are counted here, not looked up per child
    for (const UIWidgetPtr& child : ChildList(m_children)) {
        // Counted before the check, as destroyed children are part of count too.
        ++position;
        if (child->m_destroyed) continue;
        for (const Fw::WidgetState state : {Fw::FirstState, Fw::MiddleState, Fw::LastState, Fw::AlternateState})
            child->setState(state, indexState(state, position, count));
    }
}

void UIWidget::setEnabled(bool enabled)
{
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    refreshState(Fw::DisabledState);
    refreshState(Fw::ActiveState);
}

void UIWidget::setVisible(bool visible)
{
    if (visible == m_visible) return;
    // Held because the focus change and the refreshes can run scripts, and the manager still needs
    // the widget at the end.
    const UIWidgetPtr keep = self();
    m_visible = visible;
    // the widget is not hidden yet: it is passed over only as the focused child
    if (!visible && hasState(Fw::FocusState) && m_parent)
        m_parent->focusPreviousChild(Fw::ProgrammaticFocusReason, true);
    updateParentLayout();
    refreshState(Fw::ActiveState);
    refreshState(Fw::HiddenState);
    if (visible)
        g_ui.onWidgetShown(keep);
    else
        g_ui.onWidgetHidden(keep);
}

void UIWidget::setFocusable(bool focusable)
{
    if (focusable == m_focusable) return;
    m_focusable = focusable;
    if (!m_parent) return;
    if (focusable) {
        // Takes the focus only if no sibling has it and the parent's policy allows automatic
        // focus.
        if (!m_parent->m_focusedChild && m_parent->m_autoFocusPolicy != Fw::AutoFocusNone) focus();
    } else if (hasState(Fw::FocusState)) {
        m_parent->focusPreviousChild(Fw::ProgrammaticFocusReason, true);
    }
}

void UIWidget::setChecked(bool checked)
{
    // The script hears of a real change only, after the style for it has been applied.
    if (setState(Fw::CheckedState, checked)) callLuaField("onCheckChange", checked);
}
