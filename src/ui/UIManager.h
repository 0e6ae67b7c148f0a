#pragma once

#include "foundation/Const.h"
#include "foundation/Point.h"
#include "foundation/Size.h"
#include "foundation/qvml/QVMLNode.h"
#include "ui/UIDeclarations.h"

#include <string>
#include <unordered_map>

struct InputEvent;

// The owner of the widget tree's root. It routes the window's input to the widgets (keys to the
// keyboard receiver's focus chain, presses, releases and moves to the mouse receiver's subtree,
// the wheel from the root) and keeps the widgets the pointer is on: hovered, pressed and dragged.
// It holds every widget it tracks until that widget is destroyed. It also keeps the styles of the
// style files and builds widgets from markup. Main thread only.
class UIManager
{
public:
    // a plain root widget "root", receiving mouse and keyboard
    void init();
    // destroys the whole tree, lets go of every widget held and forgets the styles
    void terminate();
    // the tree for the given panes, from the root, clipped to the root's rect
    void render(Fw::DrawPane drawPane);
    // the root keeps its corner and takes the window's size
    void resize(const Size& size);
    void inputEvent(const InputEvent& event);

    // the widget under the left button; the old one gets its click when it still contains the
    // clicked position
    void updatePressedWidget(const UIWidgetPtr& newPressedWidget, const Point& clickedPos = Point(),
                             bool fireClicks = true);
    // ends the drag in progress (offering the drop at clickedPos unless it is 0, 0) and starts a new
    // one when the widget accepts it; true when a drop or a new drag was accepted
    bool updateDraggingWidget(const UIWidgetPtr& draggingWidget, const Point& clickedPos = Point());
    // The deepest enabled, non-phantom widget under the window's mouse position becomes the
    // hovered widget: now, or at the next dispatcher poll, however often it is asked meanwhile.
    void updateHoveredWidget(bool now = false);

    // what widgets tell the manager
    void onWidgetShown(const UIWidgetPtr& widget);
    void onWidgetHidden(const UIWidgetPtr& widget);
    void onWidgetDestroy(const UIWidgetPtr& widget);

    // The style registry. A style file holds declarations "Name < Base" ("#Name" for a unique
    // style, which only a unique declaration replaces); a window file may add one widget
    // description, its main widget. ".qvui" is added to a name without it. Styles are handed out
    // as stored: a caller that changes one clones it first.
    void clearStyles() { m_styles.clear(); }
    bool importStyle(std::string file);
    void importStyleFromQVML(const QVMLNodePtr& styleNode);
    // an unknown name that begins with "UI" is the plain style of that class, made on the spot
    QVMLNodePtr getStyle(const std::string& styleName);
    std::string getStyleClass(const std::string& styleName);

    // Widgets from markup: the class named by the style's "__class" is made by the script
    // function create of the global table of that name. The first three log a failure and give
    // null; createWidgetFromQVML throws it. Widgets nest at most 100 levels deep.
    UIWidgetPtr loadUI(std::string file, const UIWidgetPtr& parent);
    UIWidgetPtr displayUI(const std::string& file) { return loadUI(file, m_rootWidget); }
    UIWidgetPtr createWidget(const std::string& styleName, const UIWidgetPtr& parent);
    UIWidgetPtr createWidgetFromQVML(const QVMLNodePtr& widgetNode, const UIWidgetPtr& parent);

    void setDebugBoxesDrawing(bool enabled) { m_drawDebugBoxes = enabled; }
    bool isDrawingDebugBoxes() const { return m_drawDebugBoxes; }
    bool isMouseGrabbed() const { return m_mouseReceiver != m_rootWidget; }
    bool isKeyboardGrabbed() const { return m_keyboardReceiver != m_rootWidget; }

    UIWidgetPtr getRootWidget() const { return m_rootWidget; }
    UIWidgetPtr getMouseReceiver() const { return m_mouseReceiver; }
    UIWidgetPtr getKeyboardReceiver() const { return m_keyboardReceiver; }
    UIWidgetPtr getDraggingWidget() const { return m_draggingWidget; }
    UIWidgetPtr getHoveredWidget() const { return m_hoveredWidget; }
    UIWidgetPtr getPressedWidget() const { return m_pressedWidget; }

private:
    friend class UIWidget;

    // the grabs of the widgets
    void setMouseReceiver(const UIWidgetPtr& widget) { m_mouseReceiver = widget; }
    void setKeyboardReceiver(const UIWidgetPtr& widget) { m_keyboardReceiver = widget; }

    void mousePress(const InputEvent& event);
    void mouseRelease(const InputEvent& event);
    void mouseMove(const InputEvent& event);
    void refreshHoveredWidget();
    // a deferred hover refresh when the widget covers the window's pointer
    void updateHoverUnderPointer(const UIWidgetPtr& widget);
    // the flag of an extra button whose press the script hotkey took, null for other buttons
    bool* hotkeyFlag(int button);

    std::unordered_map<std::string, QVMLNodePtr> m_styles;
    // the levels of widgets createWidgetFromQVML is building at the moment
    int m_widgetNesting = 0;
    UIWidgetPtr m_rootWidget;
    UIWidgetPtr m_mouseReceiver;
    UIWidgetPtr m_keyboardReceiver;
    UIWidgetPtr m_draggingWidget;
    UIWidgetPtr m_hoveredWidget;
    UIWidgetPtr m_pressedWidget;
    bool m_hoverUpdateScheduled = false;
    bool m_drawDebugBoxes = false;
    // buttons 3, 4 and 5: their release belongs to the hotkey too
    bool m_hotkeyPressed[3] = {};
};

extern UIManager g_ui;
