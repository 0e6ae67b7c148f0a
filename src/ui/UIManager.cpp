/*
 * Takes window input and passes it to widgets, while tracking which widget is hovered, pressed or
 * dragged. A press picks the pressed widget, a move may turn it into the dragged one, and a
 * release ends the drag and then the press, with a drop or a click. Event handlers can change any
 * of this state while they run, so the code works on local references and switches its members
 * before it calls the widgets. The root must exist before input is handled, which init sees to,
 * and terminate lets go of everything again.
 */
#include "ui/UIManager.h"

#include "foundation/EventDispatcher.h"
#include "graphics/Painter.h"
#include "platform/PlatformWindow.h"
#include "script/LuaInterface.h"
#include "ui/UIWidget.h"

#include <algorithm>
#include <cmath>

UIManager g_ui;

namespace
{
// a pressed, draggable widget starts its drag once the pointer is this far from the press
constexpr float DragStartDistance = 4.0f;
} // namespace

void UIManager::init()
{
    m_rootWidget = UIWidgetPtr(new UIWidget);
    m_rootWidget->setId("root");
    m_mouseReceiver = m_rootWidget;
    m_keyboardReceiver = m_rootWidget;
    // a refresh left queued when the last tree went runs on nothing and keeps no flag set
    m_hoverUpdateScheduled = false;
}

void UIManager::terminate()
{
    // The tree goes first, while the root is still set, because onWidgetDestroy hands the grabs of
    // destroyed widgets back to the root.
    if (m_rootWidget) m_rootWidget->destroy();
    m_mouseReceiver = nullptr;
    m_keyboardReceiver = nullptr;
    m_rootWidget = nullptr;
    m_draggingWidget = nullptr;
    m_hoveredWidget = nullptr;
    m_pressedWidget = nullptr;
    m_styles.clear();
}

void UIManager::render(Fw::DrawPane drawPane)
{
    if (!m_rootWidget || !g_painter) return;
    // The local reference keeps the root alive for the whole draw, even if the member is cleared
    // meanwhile.
    const UIWidgetPtr root = m_rootWidget;
    root->draw(root->getRect(), drawPane);
}

void UIManager::resize(const Size&)
{
    if (m_rootWidget) m_rootWidget->setRect(Rect(m_rootWidget->getPosition(), g_window->getSize()));
}

void UIManager::inputEvent(const InputEvent& event)
{
    if (!m_rootWidget) return;
    switch (event.type) {
    case Fw::KeyTextInputEvent:
        // The temporary copy keeps the receiver alive while its handlers run, as they may move the
        // grab to another widget.
        UIWidgetPtr(m_keyboardReceiver)->sendKeyText(event.keyText);
        break;
    case Fw::KeyDownInputEvent:
        UIWidgetPtr(m_keyboardReceiver)->sendKeyDown(event.keyCode, event.keyboardModifiers);
        break;
    case Fw::KeyPressInputEvent:
        UIWidgetPtr(m_keyboardReceiver)->sendKeyPress(event.keyCode, event.keyboardModifiers, event.autoRepeatTicks);
        break;
    case Fw::KeyUpInputEvent:
        UIWidgetPtr(m_keyboardReceiver)->sendKeyUp(event.keyCode, event.keyboardModifiers);
        break;
    case Fw::MousePressInputEvent:
        mousePress(event);
        break;
    case Fw::MouseReleaseInputEvent:
        mouseRelease(event);
        break;
    case Fw::MouseMoveInputEvent:
        mouseMove(event);
        break;
    case Fw::MouseWheelInputEvent: {
        // from the root: a mouse grab does not capture the wheel
        UIWidgetList widgets;
        UIWidgetPtr(m_rootWidget)->collectWidgetsAt(event.mousePosition, widgets);
        for (const UIWidgetPtr& widget : widgets)
            if (widget->onMouseWheel(event.mousePosition, event.wheelDirection)) break;
        break;
    }
    default:
        break;
    }
}

bool* UIManager::hotkeyFlag(int button)
{
    if (button < Fw::MouseMidButton || button > Fw::MouseXButton2) return nullptr;
    // Buttons 3, 4 and 5 use the flags 0, 1 and 2.
    return &m_hotkeyPressed[button - Fw::MouseMidButton];
}

void UIManager::mousePress(const InputEvent& event)
{
    const Point& pos = event.mousePosition;
    // The script is asked first about an extra button. When it takes the press, no widget sees it,
    // and the flag makes mouseRelease keep the matching release from the widgets too.
    if (bool* hotkey = hotkeyFlag(event.mouseButton)) {
        if (g_lua.callGlobalField<bool>("g_ui", "onMouseHotkey", pos, static_cast<int>(event.mouseButton))) {
            *hotkey = true;
            return;
        }
    }

    const UIWidgetPtr receiver = m_mouseReceiver;
    if (event.mouseButton == Fw::MouseLeftButton && !receiver->hasState(Fw::HiddenState)) {
        UIWidgetPtr pressed = receiver->recursiveGetChildByPos(pos, false);
        // A disabled widget under the pointer means that nothing is pressed; the press is not
        // passed on to a widget behind it.
        if (pressed && pressed->hasState(Fw::DisabledState)) pressed = nullptr;
        updatePressedWidget(pressed, pos);
    }

    UIWidgetList widgets;
    receiver->collectWidgetsAt(pos, widgets);
    for (const UIWidgetPtr& widget : widgets) {
        // Each widget offered the press takes the focus first, even if it then declines the press
        // and the next one is tried.
        widget->focusUpwards(Fw::MouseFocusReason);
        if (widget->onMousePress(pos, event.mouseButton)) break;
    }
}

void UIManager::mouseRelease(const InputEvent& event)
{
    const Point& pos = event.mousePosition;
    if (bool* hotkey = hotkeyFlag(event.mouseButton); hotkey && *hotkey) {
        *hotkey = false;
        return;
    }

    const bool left = event.mouseButton == Fw::MouseLeftButton;
    // A left release during a drag offers the drop before anything else. If it is accepted, the
    // widgets get no release and the pressed widget gets no click.
    const bool dropAccepted = m_draggingWidget && left && updateDraggingWidget(nullptr, pos);
    if (!dropAccepted) {
        UIWidgetList widgets;
        UIWidgetPtr(m_mouseReceiver)->collectWidgetsAt(pos, widgets);
        // the widget that took the press sees its release first, also when the pointer left it
        if (m_pressedWidget && std::find(widgets.begin(), widgets.end(), m_pressedWidget) == widgets.end())
            widgets.push_front(m_pressedWidget);
        for (const UIWidgetPtr& widget : widgets)
            if (widget->onMouseRelease(pos, event.mouseButton)) break;
    }
    // Comes after the release handlers, so they still find the widget registered as pressed.
    if (m_pressedWidget && left) updatePressedWidget(nullptr, pos, !dropAccepted);
}

void UIManager::mouseMove(const InputEvent& event)
{
    const Point& pos = event.mousePosition;
    const UIWidgetPtr pressed = m_pressedWidget;
    if (pressed && pressed->isDraggable() && pressed != m_draggingWidget) {
        const Point delta = pos - pressed->getLastClickPosition();
        // Squared as int64 so that long distances do not overflow. A pointer 3 by 3 from the press
        // is about 4.24 away and starts the drag; at 2 by 3 it is about 3.61 and does not.
        const float distance = std::sqrt(
            static_cast<float>(static_cast<int64>(delta.x) * delta.x + static_cast<int64>(delta.y) * delta.y));
        // the drag enters where the pointer was before this movement
        if (distance >= DragStartDistance) updateDraggingWidget(pressed, pos - event.mouseMoved);
    }

    updateHoveredWidget(true);

    // A dragged widget that takes the move ends it here; otherwise the widgets under the mouse
    // receiver get it as an ordinary move.
    if (const UIWidgetPtr dragging = m_draggingWidget; dragging && dragging->onDragMove(pos, event.mouseMoved)) return;
    UIWidgetList widgets;
    UIWidgetPtr(m_mouseReceiver)->collectWidgetsForMove(pos, event.mouseMoved, widgets);
    for (const UIWidgetPtr& widget : widgets)
        if (widget->onMouseMove(pos, event.mouseMoved)) break;
}

void UIManager::updatePressedWidget(const UIWidgetPtr& newPressedWidget, const Point& clickedPos, bool fireClicks)
{
    const UIWidgetPtr oldPressedWidget = m_pressedWidget;
    // Switched before the click, so a click handler that asks for the pressed widget gets the new
    // one, and destroying the old one there does not end the press a second time.
    m_pressedWidget = newPressedWidget;
    if (fireClicks && oldPressedWidget && !oldPressedWidget->isDisabled() &&
        oldPressedWidget->containsPoint(clickedPos))
        oldPressedWidget->onClick(clickedPos);
    if (newPressedWidget) newPressedWidget->refreshState(Fw::PressedState);
    if (oldPressedWidget) oldPressedWidget->refreshState(Fw::PressedState);
}

bool UIManager::updateDraggingWidget(const UIWidgetPtr& draggingWidget, const Point& clickedPos)
{
    const UIWidgetPtr oldDraggingWidget = m_draggingWidget;
    // Cleared before the callbacks: if one of them destroys the old widget, onWidgetDestroy finds
    // no drag left to end.
    m_draggingWidget = nullptr;
    bool accepted = false;
    if (oldDraggingWidget) {
        UIWidgetPtr droppedWidget;
        if (clickedPos != Point() && m_rootWidget) {
            for (const UIWidgetPtr& widget : m_rootWidget->recursiveGetChildrenByPos(clickedPos)) {
                if (widget->onDrop(oldDraggingWidget, clickedPos)) {
                    droppedWidget = widget;
                    break;
                }
            }
        }
        // The old widget has the last word: it learns who took the drop, or null for nobody, and
        // its answer decides whether the drop counts as accepted.
        accepted = oldDraggingWidget->onDragLeave(droppedWidget, clickedPos);
        oldDraggingWidget->refreshState(Fw::DraggingState);
    }
    if (draggingWidget && draggingWidget->onDragEnter(clickedPos)) {
        m_draggingWidget = draggingWidget;
        draggingWidget->refreshState(Fw::DraggingState);
        accepted = true;
    }
    return accepted;
}

void UIManager::updateHoveredWidget(bool now)
{
    // One queued refresh serves all deferred requests made before it runs. An immediate refresh
    // clears the flag as well, and an event still in the queue then simply searches once more.
    if (m_hoverUpdateScheduled && !now) return;
    if (now) {
        refreshHoveredWidget();
        return;
    }
    m_hoverUpdateScheduled = true;
    g_dispatcher.addEvent([this] { refreshHoveredWidget(); });
}

void UIManager::refreshHoveredWidget()
{
    if (!m_rootWidget) return;
    m_hoverUpdateScheduled = false;
    // searched from the root at the window's pointer: a mouse grab does not narrow it
    UIWidgetPtr hoveredWidget = m_rootWidget->recursiveGetChildByPos(g_window->getMousePosition(), false);
    if (hoveredWidget && hoveredWidget->isDisabled()) hoveredWidget = nullptr;
    if (hoveredWidget == m_hoveredWidget) return;

    const UIWidgetPtr oldHoveredWidget = m_hoveredWidget;
    // Changed before the states are refreshed, with the old widget losing its hover before the new
    // one gains it. The local references keep both alive through their handlers.
    m_hoveredWidget = hoveredWidget;
    if (oldHoveredWidget) {
        oldHoveredWidget->refreshState(Fw::HoverState);
        oldHoveredWidget->onHoverChange(false);
    }
    if (hoveredWidget) {
        hoveredWidget->refreshState(Fw::HoverState);
        hoveredWidget->onHoverChange(true);
    }
}

void UIManager::onWidgetShown(const UIWidgetPtr& widget)
{
    updateHoverUnderPointer(widget);
}

void UIManager::onWidgetHidden(const UIWidgetPtr& widget)
{
    updateHoverUnderPointer(widget);
}

void UIManager::updateHoverUnderPointer(const UIWidgetPtr& widget)
{
    if (widget->containsPoint(g_window->getMousePosition())) updateHoveredWidget();
}

void UIManager::onWidgetDestroy(const UIWidgetPtr& widget)
{
    // Input goes to the receivers without a null test, so a destroyed one has to be replaced by
    // the root.
    if (widget == m_keyboardReceiver) m_keyboardReceiver = m_rootWidget;
    if (widget == m_mouseReceiver) m_mouseReceiver = m_rootWidget;
    // Deferred, so the destroyed widget stays referenced as the hovered one until the next refresh
    // finds what is under the pointer.
    if (widget == m_hoveredWidget) updateHoveredWidget();
    if (widget == m_pressedWidget) updatePressedWidget(nullptr);
    if (widget == m_draggingWidget) updateDraggingWidget(nullptr);
}
