/*
 * Drives the global UI manager over a four-widget tree and checks what it does through widget
 * state and a log of script events. Handlers set up with record(), or written out in Lua, add to
 * that log, and takeEvents() hands it over as one string and empties it, so a comparison covers
 * order as well as content. The first tests call the manager's update methods directly; those on
 * the input fixture send whole events through g_ui.inputEvent(). Some work, such as a hover
 * refresh after a widget is shown or destroyed, waits for g_dispatcher.poll(), so a test must poll
 * before it looks for the result.
 */
#include "foundation/stdext/format.h"
#include "support/CaseNames.h"
#include "support/WidgetFixture.h"

#include "api/framework/UiApi.h"
#include "platform/InputEvent.h"

#include <gmock/gmock.h>

namespace
{

// The manager's root is 100 x 100; scripts see it as "ui_root", with a button at 10, 10 (20 x 20)
// and, beside it, a panel at 50, 50 (40 x 40) holding a label at 60, 60 (10 x 10).
class UIManagerTest : public WidgetFixture
{
protected:
    // The base must be up before g_ui.init(), and the script globals come last because they look
    // the widgets up by id in the finished tree. The poll matters for the use count checked later:
    // a queued event would still hold a reference.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        g_ui.init();
        uiRoot = g_ui.getRootWidget();
        uiRoot->setRect(Rect(0, 0, Size(100, 100)));
        button = place("button", uiRoot, Rect(10, 10, Size(20, 20)));
        panel = place("panel", uiRoot, Rect(50, 50, Size(40, 40)));
        label = place("label", panel, Rect(60, 60, Size(10, 10)));
        // the geometry events of the placing, each holding its widget
        g_dispatcher.poll();
        setGlobalObject("ui_root", uiRoot);
        run("button = ui_root:getChildById('button') panel = ui_root:getChildById('panel') "
            "label = panel:getChildById('label')");
    }

    // Rectangles are absolute, not relative to the parent: the label's 60, 60 lies 10 pixels in
    // from the corner of a panel at 50, 50.
    static UIWidgetPtr place(const std::string& id, const UIWidgetPtr& parent, const Rect& rect)
    {
        const UIWidgetPtr child = widget(id);
        parent->addChild(child);
        child->setRect(rect);
        return child;
    }

    // These references keep the widgets alive past their destruction, so a test can still ask
    // isDestroyed() after the manager has let go of them.
    UIWidgetPtr uiRoot;
    UIWidgetPtr button;
    UIWidgetPtr panel;
    UIWidgetPtr label;
};

// A widget is pressed before terminate() so that the last check proves the pointer was cleared and
// was not null all along.
TEST_F(UIManagerTest, InitMakesARootAndTerminateDestroysTheTree)
{
    EXPECT_EQ(uiRoot->getId(), "root");
    EXPECT_EQ(uiRoot->getParent(), nullptr);
    g_ui.updatePressedWidget(button);
    g_ui.terminate();
    EXPECT_TRUE(uiRoot->isDestroyed());
    EXPECT_TRUE(label->isDestroyed());
    EXPECT_EQ(g_ui.getRootWidget(), nullptr);
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
}

TEST_F(UIManagerTest, AReleaseClicksTheOldPressedWidgetWhenItContainsThePositionAndIsEnabled)
{
    // The button covers 10 to 29 on both axes, so 15, 15 is inside and 40, 40 outside. Each row
    // after the first breaks one condition of the click: the position, the fireClicks flag, or the
    // button being enabled.
    const struct {
        const char* before;
        Point released;
        bool fireClicks;
        const char* events;
    } cases[] = {
        {"", Point(15, 15), true, "button.onClick(15:15)"},
        {"", Point(40, 40), true, ""},
        {"", Point(15, 15), false, ""},
        {"button:disable()", Point(15, 15), true, ""},
    };
    run("record('onClick', button)");
    for (const auto& c : cases) {
        // Enabling first keeps the rows independent. The disabled row still expects isPressed()
        // after the first update: being enabled counts for the click, not for becoming the pressed
        // widget.
        run(std::string("button:enable() ") + c.before);
        g_ui.updatePressedWidget(button, Point(15, 15));
        EXPECT_TRUE(button->isPressed());
        g_ui.updatePressedWidget(nullptr, c.released, c.fireClicks);
        EXPECT_FALSE(button->isPressed());
        EXPECT_EQ(takeEvents(), c.events) << c.before << c.released.x << c.fireClicks;
    }
}

// The return value of updateDraggingWidget() is the script's answer: at the start what onDragEnter
// says, at the end what onDragLeave says. The handler here accepts only x == 11, so the try at 12
// leaves no dragging widget behind.
TEST_F(UIManagerTest, ADragStartsWhenTheWidgetAcceptsItAndEndsWithTheDropOfferedUnderThePoint)
{
    run("button.onDragEnter = function(self, pos) return pos.x == 11 end");
    EXPECT_FALSE(g_ui.updateDraggingWidget(button, Point(12, 12)));
    EXPECT_EQ(g_ui.getDraggingWidget(), nullptr);
    EXPECT_TRUE(g_ui.updateDraggingWidget(button, Point(11, 11)));
    EXPECT_TRUE(button->isDragging());

    // the label refuses, its panel takes the drop; the drag's end reports what the leave says
    run("label.onDrop = function() table.insert(events, 'label refuses') return false end "
        "panel.onDrop = function(self, dragged, pos) table.insert(events, 'panel takes ' .. dragged:getId()) "
        "return true end "
        "button.onDragLeave = function(self, target, pos) table.insert(events, 'leave ' .. tostring(target and "
        "target:getId()) .. ' ' .. pos.x) return true end");
    // A null widget ends the drag. The drop goes to the deepest widget at 65, 65 first and then to
    // its parent, and the leave comes after the drop because it is told which target took it.
    EXPECT_TRUE(g_ui.updateDraggingWidget(nullptr, Point(65, 65)));
    EXPECT_EQ(takeEvents(), "label refuses panel takes button leave panel 65");
    EXPECT_FALSE(button->isDragging());
}

// Passing true makes the change visible on return, without a poll. The pointer rests at 65, 65,
// inside both label and panel, so turning the label phantom hands the hover to the panel, with the
// leave reported before the enter.
TEST_F(UIManagerTest, TheHoveredWidgetIsTheDeepestEnabledNonPhantomOneUnderThePointer)
{
    run("record('onHoverChange', button, panel, label)");
    pointAt(Point(65, 65));
    g_ui.updateHoveredWidget(true);
    EXPECT_EQ(takeEvents(), "label.onHoverChange(true)");
    label->setPhantom(true);
    g_ui.updateHoveredWidget(true);
    EXPECT_EQ(takeEvents(), "label.onHoverChange(false) panel.onHoverChange(true)");
    EXPECT_TRUE(panel->isHovered());
    EXPECT_FALSE(label->isHovered());

    // A disabled widget under the pointer means no hover at all: it does not fall back to the root
    // behind it. Refreshing again with nothing changed must send no event.
    button->disable();
    pointAt(Point(15, 15));
    g_ui.updateHoveredWidget(true);
    EXPECT_EQ(takeEvents(), "panel.onHoverChange(false)");
    EXPECT_EQ(g_ui.getHoveredWidget(), nullptr);
    g_ui.updateHoveredWidget(true);
    EXPECT_EQ(takeEvents(), "");
}

// The label is pressed but it is the panel that gets destroyed, so the pressed widget must also be
// let go when it dies with its parent.
TEST_F(UIManagerTest, DestroyingThePressedOrDraggedWidgetLetsItGo)
{
    run("function button:onDragEnter() return true end");
    g_ui.updatePressedWidget(label);
    g_ui.updateDraggingWidget(button, Point(11, 11));
    // The script globals are cleared too, otherwise the collection below could not free Lua's
    // references.
    run("panel:destroy() button:destroy() panel = nil button = nil label = nil");
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    EXPECT_EQ(g_ui.getDraggingWidget(), nullptr);
    g_lua.collectGarbage();
    // The one use left is the fixture's own member; a higher count would mean the manager or a
    // script still holds the dead widget.
    EXPECT_EQ(label->getUseCount(), 1);
    EXPECT_EQ(uiRoot->getChildCount(), 0);
}

// The window's input as the manager receives it: each event is one the window would make with
// its pointer where the event happens.
class UIManagerInputTest : public UIManagerTest
{
protected:
    // Registering the singleton lets scripts call g_ui and set handlers on it. The pointer starts
    // at 0, 0 so that the first move has a known distance: a move to 1, 1 reports 1:1.
    void SetUp() override
    {
        UIManagerTest::SetUp();
        registerUISingleton();
        pointAt(Point(0, 0));
    }

    static void send(Fw::InputEventType type, const Point& position, Fw::MouseButton button = Fw::MouseLeftButton)
    {
        // The old position has to be read before pointAt() overwrites it, since a move carries the
        // difference: from 15, 15 to 16, 16 gives 1, 1.
        const Point from = g_window->getMousePosition();
        pointAt(position);
        InputEvent event;
        event.reset(type);
        event.mousePosition = position;
        event.mouseButton = button;
        if (type == Fw::MouseMoveInputEvent) event.mouseMoved = position - from;
        // The wheel turns down in these tests, which handlers see as direction 2.
        if (type == Fw::MouseWheelInputEvent) event.wheelDirection = Fw::MouseWheelDown;
        g_ui.inputEvent(event);
    }
    static void press(const Point& position, Fw::MouseButton button = Fw::MouseLeftButton)
    {
        send(Fw::MousePressInputEvent, position, button);
    }
    static void release(const Point& position, Fw::MouseButton button = Fw::MouseLeftButton)
    {
        send(Fw::MouseReleaseInputEvent, position, button);
    }
    static void moveTo(const Point& position) { send(Fw::MouseMoveInputEvent, position); }
    // Keys carry no position and leave the pointer where it is.
    static void sendKey(Fw::InputEventType type, Fw::Key key)
    {
        InputEvent event;
        event.reset(type);
        event.keyCode = key;
        g_ui.inputEvent(event);
    }
};

// The disabled label is passed over for the mouse events, which reach the panel behind it, yet the
// panel does not become the pressed widget in its place. With nothing pressed, the release has
// nothing to click.
TEST_F(UIManagerInputTest, APressOnADisabledWidgetPressesNothingAndItsReleaseClicksNothing)
{
    run("record('onMousePress', label, panel) record('onMouseRelease', label, panel) record('onClick', label, panel)");
    label->disable();
    press(Point(65, 65));
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    release(Point(65, 65));
    EXPECT_EQ(takeEvents(), "panel.onMousePress(65:65,1) panel.onMouseRelease(65:65,1)");
}

// A right press and release over the label, made while the left button is held on the button, must
// not disturb the pressed state. The left release clears it even though 65, 65 is outside the
// button.
TEST_F(UIManagerInputTest, OnlyTheLeftButtonChangesThePressedWidget)
{
    press(Point(15, 15));
    EXPECT_EQ(g_ui.getPressedWidget(), button);
    press(Point(65, 65), Fw::MouseRightButton);
    release(Point(65, 65), Fw::MouseRightButton);
    EXPECT_EQ(g_ui.getPressedWidget(), button);
    EXPECT_TRUE(button->isPressed());
    release(Point(65, 65));
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    EXPECT_FALSE(button->isPressed());
}

// Models a press that arrives although the earlier one was never released. At 65, 65 the old
// pressed button is outside the point and gets no click; at 15, 15 it does. The label, pressed in
// the first round, is then replaced by a direct call without a position and is not clicked either.
TEST_F(UIManagerInputTest, ALeftPressWhileAnOldPressedWidgetIsSetClicksItWhenItContainsThePoint)
{
    run("record('onClick', button, label)");
    for (const Point& point : {Point(65, 65), Point(15, 15)}) {
        g_ui.updatePressedWidget(button);
        press(point);
    }
    EXPECT_EQ(takeEvents(), "button.onClick(15:15)");
    EXPECT_EQ(g_ui.getPressedWidget(), button);
}

// The button hears of the release at 65, 65 although the pointer has left it, and then the widgets
// under the pointer follow, deepest first. When the release is inside the button it is told once,
// not twice, and the click follows after the releases.
TEST_F(UIManagerInputTest, TheReleaseIsOfferedFirstToTheWidgetThatTookThePressAndClicksItInside)
{
    run("record('onMouseRelease', button, panel, label, ui_root) record('onClick', button)");
    press(Point(15, 15));
    release(Point(65, 65));
    press(Point(15, 15));
    release(Point(16, 16));
    EXPECT_EQ(takeEvents(),
              "button.onMouseRelease(65:65,1) label.onMouseRelease(65:65,1) panel.onMouseRelease(65:65,1) "
              "root.onMouseRelease(65:65,1) button.onMouseRelease(16:16,1) root.onMouseRelease(16:16,1) "
              "button.onClick(16:16)");
}

// The handler is a Lua statement placed at the end of the hotkey function; swallowed says whether
// the widgets must then see nothing.
struct HotkeyCase {
    const char* handler;
    bool swallowed;
};

// Adds no behaviour, it just joins the input fixture to the case parameter.
class UIManagerHotkeyTest : public UIManagerInputTest, public ::testing::WithParamInterface<HotkeyCase>
{
};

TEST_P(UIManagerHotkeyTest, ATrueHotkeyResultSwallowsThePressOfAnExtraButtonAndItsRelease)
{
    // The event is logged before the case's statement runs, so the case that raises an error still
    // shows that the hotkey was asked.
    run(std::string("function g_ui.onMouseHotkey(pos, button) table.insert(events, 'hotkey ' .. pos.x .. ':' .. "
                    "pos.y .. ',' .. button) ") +
        GetParam().handler + " end record('onMousePress', button) record('onMouseRelease', button)");
    press(Point(15, 15), Fw::MouseXButton1);
    release(Point(15, 15), Fw::MouseXButton1);
    // Starts with a space because it is appended to the hotkey's own entry. That entry appears
    // once for a press and a release, so the release does not ask again.
    const std::string widgetEvents = " button.onMousePress(15:15,4) button.onMouseRelease(15:15,4)";
    EXPECT_EQ(takeEvents(), "hotkey 15:15,4" + (GetParam().swallowed ? std::string() : widgetEvents));
    // the left button never asks
    press(Point(15, 15));
    release(Point(15, 15));
    EXPECT_EQ(takeEvents(), "button.onMousePress(15:15,1) button.onMouseRelease(15:15,1)");
}

// Just a result of true swallows: false, nil and an error let the button through. The handler text
// also names the case, and gtest needs names to be unique, so no two cases may share one.
INSTANTIATE_TEST_SUITE_P(Results, UIManagerHotkeyTest,
                         ::testing::Values(HotkeyCase{"return true", true}, HotkeyCase{"return false", false},
                                           HotkeyCase{"return nil", false}, HotkeyCase{"error('broken')", false}),
                         caseNamesBy([](const HotkeyCase& c) { return c.handler; }));

// The target is an offset from the press at 15, 15, not a position.
struct DragCase {
    Point to;
    bool drags;
};

class UIManagerDragTest : public UIManagerInputTest, public ::testing::WithParamInterface<DragCase>
{
};

// The first move, one pixel long, must not start a drag. For the case 3, 3 the second move goes
// from 16, 15 to 18, 18, and the enter reports 16:15, the place before the move that started the
// drag: 18 - 2 and 18 - 3.
TEST_P(UIManagerDragTest, APressedDraggableWidgetDragsOnceThePointerIsFourPixelsAway)
{
    button->setDraggable(true);
    run("function button:onDragEnter(pos) table.insert(events, 'enter ' .. pos.x .. ':' .. pos.y) return true end");
    press(Point(15, 15));
    moveTo(Point(16, 15));
    moveTo(Point(15 + GetParam().to.x, 15 + GetParam().to.y));
    EXPECT_EQ(g_ui.getDraggingWidget() == button, GetParam().drags);
    EXPECT_EQ(takeEvents(), GetParam().drags ? "enter 16:15" : "");
}

// The distances from the press are 3, about 2.8 and about 4.2, so just the last drags. The offset
// 2, 2 would reach four if the axes were added, and 3, 3 is about 3.6 from the previous move, so
// the distance is a straight line from the press.
INSTANTIATE_TEST_SUITE_P(Distances, UIManagerDragTest,
                         ::testing::Values(DragCase{Point(3, 0), false}, DragCase{Point(2, 2), false},
                                           DragCase{Point(3, 3), true}),
                         caseNamesBy([](const DragCase& c) { return stdext::format("to %d %d", c.to.x, c.to.y); }));

// The pointer goes out to 20, 20, about 7 pixels away, to start the drag, then back over the
// button, which thus becomes its own drop target. The leave's result decides: false lets the
// release and click go on as usual, true uses the release up.
TEST_F(UIManagerInputTest, ADropTakenByItsTargetButRefusedByTheDraggedWidgetStillClicks)
{
    button->setDraggable(true);
    run("function button:onDragEnter() return true end "
        "function button:onDrop(dragged) table.insert(events, 'drop ' .. dragged:getId()) return true end "
        "function button:onDragLeave(target) table.insert(events, 'leave ' .. target:getId()) return accept end "
        "record('onMouseRelease', button) record('onClick', button)");
    for (const char* accept : {"false", "true"}) {
        // The leave handler reads this Lua global when it is called, so one definition serves both
        // rounds.
        run(std::string("accept = ") + accept);
        press(Point(15, 15));
        moveTo(Point(20, 20));
        moveTo(Point(16, 16));
        release(Point(16, 16));
        EXPECT_EQ(takeEvents(), std::string("drop button leave button") +
                                    (accept[0] == 'f' ? " button.onMouseRelease(16:16,1) button.onClick(16:16)" : ""));
        // Whichever way the leave answers, no dragging or pressed widget may remain for the next
        // round.
        EXPECT_EQ(g_ui.getDraggingWidget(), nullptr);
        EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    }
}

// Between the destruction and the poll the manager still names the dead label as hovered, so code
// running in that gap can meet a destroyed widget. The panel takes over because it lies next under
// the unmoved pointer.
TEST_F(UIManagerInputTest, DestroyingTheHoveredWidgetMovesTheHoverAtTheNextPoll)
{
    moveTo(Point(65, 65));
    EXPECT_EQ(g_ui.getHoveredWidget(), label);
    run("label:destroy()");
    EXPECT_EQ(g_ui.getHoveredWidget(), label);
    g_dispatcher.poll();
    EXPECT_EQ(g_ui.getHoveredWidget(), panel);
    EXPECT_TRUE(panel->isHovered());
}

// The root is recorded as well, which shows that it gets no key while the panel holds the grab.
// Once the grabber is gone the root is the receiver again, and that does not count as a grab.
TEST_F(UIManagerInputTest, KeysGoToTheKeyboardGrabberUntilItIsDestroyed)
{
    run("record('onKeyDown', ui_root, panel) panel:grabKeyboard()");
    EXPECT_EQ(evalString("tostring(g_ui.isKeyboardGrabbed())"), "true");
    sendKey(Fw::KeyDownInputEvent, Fw::KeyA);
    EXPECT_EQ(takeEvents(), "panel.onKeyDown(65,0)");
    // A widget that does not hold the grab cannot release it.
    run("button:ungrabKeyboard()");
    EXPECT_EQ(g_ui.getKeyboardReceiver(), panel);
    panel->destroy();
    EXPECT_EQ(g_ui.getKeyboardReceiver(), uiRoot);
    EXPECT_EQ(evalString("tostring(g_ui.isKeyboardGrabbed())"), "false");
    sendKey(Fw::KeyDownInputEvent, Fw::KeyA);
    EXPECT_EQ(takeEvents(), "root.onKeyDown(65,0)");
}

// The press at 15, 15 is over the button but goes to the panel, and nothing becomes pressed
// because the panel does not contain the point. The hover and the wheel still follow the pointer
// to the button.
TEST_F(UIManagerInputTest, AMouseGrabNarrowsPressesAndMovesButNeitherTheWheelNorTheHover)
{
    run("panel:grabMouse() record('onMousePress', button, panel) record('onMouseMove', button, panel) "
        "record('onMouseWheel', button, panel)");
    EXPECT_EQ(evalString("tostring(g_ui.isMouseGrabbed())"), "true");
    press(Point(15, 15));
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    moveTo(Point(16, 16));
    EXPECT_EQ(g_ui.getHoveredWidget(), button);
    send(Fw::MouseWheelInputEvent, Point(16, 16));
    EXPECT_EQ(takeEvents(), "panel.onMousePress(15:15,1) panel.onMouseMove(16:16,1:1) button.onMouseWheel(16:16,2)");
    run("panel:ungrabMouse()");
    EXPECT_EQ(evalString("tostring(g_ui.isMouseGrabbed())"), "false");
}

// Moves are not limited to widgets under the pointer: 1, 1 lies outside the button and the label.
// Children come before their parent, so once the label takes the second move the panel and the
// root hear nothing of it.
TEST_F(UIManagerInputTest, AMoveIsOfferedToEveryEnabledVisibleWidgetUntilOneTakesIt)
{
    run("record('onMouseMove', button, panel, ui_root) "
        "function label:onMouseMove(pos) table.insert(events, 'label') return taken end");
    moveTo(Point(1, 1));
    // The label's handler returns this global, which is nil during the first move and so lets it
    // pass.
    run("taken = true");
    moveTo(Point(2, 2));
    EXPECT_EQ(takeEvents(), "button.onMouseMove(1:1,1:1) label panel.onMouseMove(1:1,1:1) root.onMouseMove(1:1,1:1) "
                            "button.onMouseMove(2:2,1:1) label");
}

// Focus is kept per parent: the label becomes the focused child of its panel, while the root's
// focused child stays the button. The label is therefore focused but not active.
TEST_F(UIManagerInputTest, APressInsideAnUnfocusablePanelFocusesTheWidgetButNotThePanel)
{
    panel->setFocusable(false);
    button->focus();
    press(Point(65, 65));
    EXPECT_TRUE(label->isFocused());
    EXPECT_FALSE(label->isActive());
    EXPECT_EQ(uiRoot->getFocusedChild(), button);
    EXPECT_EQ(label->getLastFocusReason(), Fw::MouseFocusReason);
}

TEST_F(UIManagerInputTest, ManyWidgetsShownInOneFrameQueueOneHoverRefresh)
{
    // The pointer sits on the button, which has the hover before the new widgets are shown; that
    // is why the expected events begin with the button losing it.
    pointAt(Point(15, 15));
    g_dispatcher.poll();
    takeEvents();
    // the topmost turns phantom as it takes the hover: a second refresh would pass it over
    run("for _, id in ipairs({'a', 'b', 'c'}) do local w = UIWidget.create() w:setId(id) "
        "w:setRect({x = 12, y = 12, width = 5, height = 5}) w:hide() ui_root:addChild(w) _G[id] = w end "
        "record('onHoverChange', a, b, button) "
        "function c:onHoverChange(hovered) table.insert(events, 'c ' .. tostring(hovered)) self:setPhantom(true) end");
    // Adding the hidden widgets may queue work of its own, so it is run and its events dropped
    // before the shows are measured.
    g_dispatcher.poll();
    takeEvents();
    // All three cover 12 to 16 and so contain 15, 15, with c on top as the last added. Nothing
    // happens until the poll, and a single refresh then leaves c hovered although it has become
    // phantom.
    run("a:show() b:show() c:show()");
    EXPECT_EQ(takeEvents(), "");
    g_dispatcher.poll();
    EXPECT_EQ(takeEvents(), "button.onHoverChange(false) c true");
    EXPECT_EQ(g_ui.getHoveredWidget()->getId(), "c");
}

// The size passed in is not what the root gets: it takes the window's own size and keeps its
// corner at 5, 6.
TEST_F(UIManagerInputTest, TheRootTakesTheWindowsSizeAtItsCorner)
{
    uiRoot->setRect(Rect(5, 6, Size(10, 10)));
    g_ui.resize(Size(1, 1));
    EXPECT_EQ(uiRoot->getRect(), Rect(Point(5, 6), g_window->getSize()));
}

} // namespace
