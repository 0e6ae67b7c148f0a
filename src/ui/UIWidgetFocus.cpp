/*
 * Moves the focus among a widget's direct children. Each widget remembers one focused child of its
 * own, so focusing a deep widget means setting it at each level above. The requests here all end
 * in focusChild, which stores the change before telling anyone.
 */
#include "ui/UIWidget.h"

#include "foundation/Logger.h"

void UIWidget::focus()
{
    if (m_destroyed || !m_focusable || !m_parent) return;
    m_parent->focusChild(self(), Fw::ProgrammaticFocusReason);
}

// A null child clears the focus, and then only the old child and this widget are notified.
void UIWidget::focusChild(const UIWidgetPtr& child, Fw::FocusReason reason)
{
    if (m_destroyed || child == m_focusedChild) return;
    if (child && !hasChild(child)) {
        g_logger.error("attempt to focus an unknown child in a UIWidget");
        return;
    }

    const UIWidgetPtr keep = self();
    const UIWidgetPtr oldFocused = m_focusedChild;
    // Set before the callbacks, so a handler asking for the same child again returns at the first
    // check.
    m_focusedChild = child;
    // the widget that gains the focus hears of it before the one that loses it
    if (child) {
        child->m_lastFocusReason = reason;
        child->refreshState(Fw::FocusState);
        child->refreshState(Fw::ActiveState);
        child->onFocusChange(true, reason);
    }
    if (oldFocused) {
        oldFocused->m_lastFocusReason = reason;
        oldFocused->refreshState(Fw::FocusState);
        oldFocused->refreshState(Fw::ActiveState);
        oldFocused->onFocusChange(false, reason);
    }
    onChildFocusChange(child, oldFocused, reason);
}

void UIWidget::focusUpwards(Fw::FocusReason reason)
{
    if (m_destroyed || !m_parent) return;
    // Held because a focus handler may detach this widget; the climb goes on from the parent it
    // had. A level that cannot take focus is skipped without ending the climb.
    const UIWidgetPtr parent = m_parent;
    if (m_focusable) parent->focusChild(self(), reason);
    parent->focusUpwards(reason);
}

void UIWidget::focusNextChild(Fw::FocusReason reason, bool rotate)
{
    focusNeighbourChild(reason, rotate, true);
}

void UIWidget::focusPreviousChild(Fw::FocusReason reason, bool rotate)
{
    focusNeighbourChild(reason, rotate, false);
}

void UIWidget::focusNeighbourChild(Fw::FocusReason reason, bool rotate, bool forward)
{
    if (m_destroyed) return;
    // No candidate leaves the focus as it is; passing null on would clear it.
    if (const UIWidgetPtr candidate = focusCandidate(forward, rotate)) focusChild(candidate, reason);
}

UIWidgetPtr UIWidget::focusCandidate(bool forward, bool rotate) const
{
    const auto qualifies = [this](const UIWidgetPtr& child) {
        return child != m_focusedChild && child->m_focusable && child->m_enabled && !child->hasState(Fw::HiddenState);
    };
    const int count = getChildCount();
    const int step = forward ? 1 : -1;
    const int focused = m_focusedChild ? positionOf(m_focusedChild.get()) - 1 : -1;
    const int start = forward ? 0 : count - 1;

    // The focused child itself is the first one tried, and qualifies turns it down.
    if (!rotate) {
        // from the focused child towards the end, without wrapping
        for (int i = focused >= 0 ? focused : start; i >= 0 && i < count; i += step)
            if (qualifies(m_children[i])) return m_children[i];
        return nullptr;
    }
    // every other child once, starting after the focused one and wrapping around
    const int span = focused >= 0 ? count - 1 : count;
    const int first = focused >= 0 ? focused + step : start;
    for (int k = 0; k < span; ++k) {
        // Adding count keeps the index from going negative: stepping back from child 0 of 4 gives
        // -1, which becomes 3, then 2 and 1. With no children span is 0, so nothing is divided by
        // zero.
        const int i = ((first + k * step) % count + count) % count;
        if (qualifies(m_children[i])) return m_children[i];
    }
    return nullptr;
}
