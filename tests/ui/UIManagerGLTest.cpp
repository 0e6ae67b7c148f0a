/*
 * Runs the UI manager against a real window and graphics context: a script's widget is drawn and
 * its pixels read back, then a real pointer click must reach the script's handler. The fixture
 * routes window input and resizes to the manager, as the application does. The X server answers
 * asynchronously, so whatever depends on it is awaited by polling the window. The click is
 * confirmed through a log line that the handler writes.
 */
#include "foundation/EventDispatcher.h"
#include "platform/PlatformWindow.h"
#include "support/FrameworkApiFixture.h"
#include "support/GraphicsFixture.h"
#include "support/RunProgram.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The SDL window on the X server the tests run under, with the graphics up, shown, its input
// going to the UI manager as the application routes it.
class UIManagerOnX : public FrameworkApiFixtureOn<GraphicsFixture>
{
protected:
    void SetUp() override
    {
        FrameworkApiFixtureOn<GraphicsFixture>::SetUp();
        g_window->setTitle(title);
        g_window->show();
        g_ui.init();
        // Connected after the manager is initialised, because events may arrive as soon as the
        // window is polled.
        g_window->setInputCallback([](const InputEvent& event) { g_ui.inputEvent(event); });
        g_window->setResizeCallback([](const Size& size) { g_ui.resize(size); });
        ASSERT_TRUE(pollUntil([] { return g_window->isVisible(); })) << "the window was never mapped";
    }

    void TearDown() override
    {
        // Undoes SetUp in a fixed order: the callbacks go first so that no event reaches a
        // terminated manager, and the queue is drained while the base fixture still stands.
        g_window->setInputCallback(nullptr);
        g_window->setResizeCallback(nullptr);
        g_ui.terminate();
        // the geometry events still queued call scripts
        g_dispatcher.poll();
        g_window->hide();
        FrameworkApiFixtureOn<GraphicsFixture>::TearDown();
    }

    // The X server answers in its own time: the window is polled until it has, for 5 s at most.
    template <typename Done> static bool pollUntil(Done done)
    {
        for (int i = 0; i < 500; ++i) {
            // The window is polled before the condition is tested, because polling is what
            // delivers the events that can make it true.
            g_window->poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static std::string xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), args.begin(), args.end());
        // Starts at -1 so that a run that sets no exit code counts as a failure.
        int exitCode = -1;
        const std::string output = runProgram(command, exitCode);
        EXPECT_EQ(exitCode, 0) << "xdotool must be installed: " << output;
        return output;
    }

    static UIWidgetPtr button() { return g_ui.getRootWidget()->getChildById("button"); }

    // The process id sets this window apart from those of test processes running at the same time,
    // since xdotool finds the window by its title.
    const std::string title = "qrv-ui-" + std::to_string(::getpid());
};

TEST_F(UIManagerOnX, AScriptsWidgetIsDrawnAndHearsTheClickOfThePointerOnIt)
{
    EXPECT_EQ(g_ui.getRootWidget()->getSize(), g_window->getSize());
    run("button = UIWidget.create() button:setId('button') g_ui.getRootWidget():addChild(button) "
        "button:setRect({x = 100, y = 80, width = 60, height = 40}) "
        "function button:onClick(pos) g_logger.info('clicked ' .. self:getId() .. ' at ' .. pos.x .. ',' .. pos.y) "
        "end");
    button()->setBackgroundColor(Color(uint8(200), 40, 40));
    button()->setBorderWidth(2);
    button()->setBorderColor(Color(uint8(250), 250, 80));

    // A known background, so that the pixel outside the button has a definite colour.
    g_painter->clear(Color::black);
    g_ui.render(Fw::BothPanes);
    // The picture starts at (90, 70) in the window, so the button at (100, 80) begins at (10, 10)
    // in it. The sample at (11, 30) is x 101 in the window, the second of the two border columns.
    const ImagePtr picture = readBackBuffer(Rect(90, 70, Size(80, 60)));
    saveScreenshot(picture, "ui-button");
    // the painter leaves the back buffer's alpha alone
    const auto colourAt = [&](int x, int y) {
        Rgba pixel = pixelAt(picture, x, y);
        pixel.a = 255;
        return pixel;
    };
    EXPECT_EQ(colourAt(5, 5), (Rgba{0, 0, 0, 255})) << "outside";
    EXPECT_EQ(colourAt(40, 30), (Rgba{200, 40, 40, 255})) << "the background";
    EXPECT_EQ(colourAt(11, 30), (Rgba{250, 250, 80, 255})) << "the left border";
    // Swapped after the read, since the contents of the back buffer are not defined after a swap.
    g_window->swapBuffers();

    // One xdotool call finds the window, moves the pointer and clicks. The anchors keep the search
    // from matching a longer title, %1 stands for the window found, and --sync waits for the
    // window and for the pointer to arrive.
    xdotool({"search", "--sync", "--name", "^" + title + "$", "mousemove", "--sync", "--window", "%1", "120", "100",
             "click", "1"});
    // The position is in the root widget's coordinates and not the button's, where it would be
    // 20,20.
    const std::string expected = "clicked button at 120,100";
    EXPECT_TRUE(pollUntil([&] {
        for (const std::string& line : logLines())
            if (line == expected) return true;
        return false;
    })) << "the log has no \""
        << expected << "\"";
    // The pointer still rests on the button, so it stays hovered, while the release has cleared
    // the pressed widget.
    EXPECT_EQ(g_ui.getHoveredWidget(), button());
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
}

} // namespace
