/*
 * Drives g_mouse against a NullWindow and reads back which cursor that window shows. Pushed
 * cursors form a stack whose last entry is on screen, and an empty stack gives the system arrow.
 * The later tests load cursor files from a scratch directory and compare the logged errors. SetUp
 * relies on its order: the window and the write directory come first, then g_mouse.init and the
 * three cursors.
 */
#include "platform/Mouse.h"

#include "foundation/ResourceManager.h"
#include "platform/PlatformWindow.h"
#include "platform/null/NullWindow.h"
#include "support/Backends.h"
#include "support/LogCapture.h"
#include "support/PngBytes.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Each pixel takes 4 bytes of the same value, so 255 gives opaque white and 0 full transparency;
// side 32 makes 4096 bytes.
std::string cursorPng(int side, uint8 fill)
{
    return pngOf(side, side, std::vector<uint8>(size_t(side) * side * 4, fill));
}

// g_mouse over the scripted window, installed by the test, with the cursors A, B
// and C loaded as window cursors 0, 1 and 2.
class MouseFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        installWindow<NullWindow>();
        // Gives null if g_window is of another type, which the assertion turns into a clear
        // failure.
        window = dynamic_cast<NullWindow*>(g_window.get());
        ASSERT_NE(window, nullptr) << "the test installs the scripted window";
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.setWriteDir(dir.path()));
        dir.write("cursor.png", cursorPng(32, 255));
        g_mouse.init();
        for (const char* name : {"A", "B", "C"})
            g_mouse.addCursor(name, "cursor.png", Point());
        ASSERT_EQ(window->getCursors().size(), 3u);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when an assertion stopped SetUp, so window may still be null
        // here.
        if (!window) return;
        // g_mouse is global, so entries left on its stack would reach the next test. An empty name
        // drops the top one, and the loop ends when none remain.
        while (g_mouse.isCursorChanged())
            g_mouse.popCursor("");
        g_mouse.terminate();
        g_window->terminate();
        g_resources.terminate();
    }

    // the cursor the window shows: an id, or -1 for the system arrow
    int shown() const { return window->getCurrentCursor(); }

    // Points into the object that g_window holds; the fixture doesn't own it.
    NullWindow* window = nullptr;
    ScratchDir dir;
};

constexpr int A = 0, B = 1, C = 2, Arrow = -1;

TEST_F(MouseFixture, PoppingALowerCursorKeepsTheTopOneOnScreen)
{
    g_mouse.pushCursor("A");
    EXPECT_EQ(shown(), A);
    g_mouse.pushCursor("B");
    g_mouse.popCursor("A");
    EXPECT_EQ(shown(), B);
    EXPECT_TRUE(g_mouse.isCursorChanged());

    g_mouse.popCursor("B");
    EXPECT_EQ(shown(), Arrow);
    EXPECT_FALSE(g_mouse.isCursorChanged());
}

// A, B, A with A popped must leave A, B. Had the first A gone instead, B, A would still show A.
TEST_F(MouseFixture, PoppingANameRemovesOnlyItsLastEntry)
{
    g_mouse.pushCursor("A");
    g_mouse.pushCursor("B");
    g_mouse.pushCursor("A");
    g_mouse.popCursor("A");
    EXPECT_EQ(shown(), B);
    g_mouse.popCursor("B");
    EXPECT_EQ(shown(), A) << "one A remains";
    EXPECT_TRUE(g_mouse.isCursorChanged());
}

// Both names find no cursor, so each pop takes the top: A, C becomes A, then nothing.
TEST_F(MouseFixture, PoppingAnEmptyOrUnknownNameDropsTheTop)
{
    for (const char* name : {"", "unknown"}) {
        SCOPED_TRACE(std::string("pop of '") + name + "'");
        g_mouse.pushCursor("A");
        g_mouse.pushCursor("C");
        g_mouse.popCursor(name);
        EXPECT_EQ(shown(), A);
        g_mouse.popCursor(name);
        EXPECT_EQ(shown(), Arrow);
        EXPECT_FALSE(g_mouse.isCursorChanged());
    }
}

// A name that is loaded but not pushed is ignored, unlike the unknown name above, which drops the
// top. The display count shows that the window isn't called needlessly.
TEST_F(MouseFixture, WhatIsNotOnTheStackChangesNothing)
{
    const int count = window->getCursorDisplayCount();
    g_mouse.popCursor("A");
    EXPECT_FALSE(g_mouse.pushCursor("unknown"));
    EXPECT_EQ(window->getCursorDisplayCount(), count) << "the window was not asked for anything";

    EXPECT_TRUE(g_mouse.pushCursor("A"));
    const int afterPush = window->getCursorDisplayCount();
    g_mouse.popCursor("B");
    EXPECT_EQ(shown(), A);
    EXPECT_EQ(window->getCursorDisplayCount(), afterPush);
    EXPECT_TRUE(g_mouse.isCursorChanged());
}

TEST_F(MouseFixture, AddingAnExistingNameRepointsIt)
{
    g_mouse.addCursor("A", "cursor.png", Point(1, 1));
    g_mouse.pushCursor("A");
    // Ids 0 to 2 are taken by SetUp, so the new cursor gets 3 and the name now leads there.
    EXPECT_EQ(shown(), 3);
}

// TearDown calls terminate again after this, so a second call has to be harmless.
TEST_F(MouseFixture, TerminateForgetsTheNames)
{
    g_mouse.terminate();
    g_mouse.pushCursor("A");
    EXPECT_FALSE(g_mouse.isCursorChanged());
    EXPECT_EQ(shown(), Arrow);
}

TEST_F(MouseFixture, PressedButtonsAreTheWindows)
{
    window->sendMouseButton(Fw::MouseRightButton, true);
    window->poll();
    EXPECT_TRUE(g_mouse.isPressed(Fw::MouseRightButton));
    EXPECT_FALSE(g_mouse.isPressed(Fw::MouseLeftButton));
    window->sendMouseButton(Fw::MouseRightButton, false);
    window->poll();
    EXPECT_FALSE(g_mouse.isPressed(Fw::MouseRightButton));
}

// The 16x16 image gives two errors, one for the size and one naming the cursor. The pointer entry
// gives its image relative to the cursors file and without an extension.
TEST_F(MouseFixture, ACursorThatFailsIsLoggedAndTheRestLoad)
{
    dir.write("ui/small.png", cursorPng(16, 255));
    dir.write("ui/images/pointer.png", cursorPng(32, 0));
    dir.write("ui/cursors.qvml", "Cursors\n"
                                 "  broken\n"
                                 "    image: small.png\n"
                                 "    hot-spot: 0 0\n"
                                 "  pointer\n"
                                 "    image: images/pointer\n"
                                 "    hot-spot: 5 6\n");
    LogCapture log;
    g_mouse.loadCursors("/ui/cursors");

    const std::vector<std::string> errors = log.texts(Fw::LogError);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("ERROR: the cursor image must have 32x32 dimension", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "ERROR: unable to load cursor broken");

    g_mouse.pushCursor("broken");
    EXPECT_FALSE(g_mouse.isCursorChanged());
    g_mouse.pushCursor("pointer");
    // The failed cursor took no id, so the next one is still 3.
    ASSERT_EQ(shown(), 3);
    EXPECT_EQ(window->getCursors()[3].hotSpot, Point(5, 6));
    // Zero bytes tell this image from cursor.png, which is filled with 255.
    EXPECT_EQ(window->getCursors()[3].image->getPixels(), std::vector<uint8>(32 * 32 * 4, 0));
}

TEST_F(MouseFixture, ABadCursorsFileStopsTheLoadingAndKeepsWhatCameBefore)
{
    dir.write("pointer.png", cursorPng(32, 255));
    struct BadFile {
        const char* contents;
        const char* error;
    };
    const BadFile files[] = {
        {"Cursorz\n  x\n    image: pointer.png\n    hot-spot: 0 0\n", "child node with tag 'Cursors' not found"},
        {"Cursors\n  first\n    image: pointer.png\n    hot-spot: 1 1\n  second\n    image: pointer.png\n",
         "child node with tag 'hot-spot' not found"},
        {"Cursors\n  first\n    image: pointer.png\n    hot-spot: one\n", "failed to cast node value 'one'"},
    };
    for (const BadFile& file : files) {
        SCOPED_TRACE(file.contents);
        dir.write("bad.qvml", file.contents);
        // A new capture for each file, so exactly one error is expected per round.
        LogCapture log;
        g_mouse.loadCursors("bad.qvml");
        const std::vector<std::string> errors = log.texts(Fw::LogError);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("ERROR: unable to load cursors file: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(file.error), std::string::npos) << errors[0];
    }
    // This entry comes from the second file, where first was complete before second turned out to
    // lack its hot-spot.
    g_mouse.pushCursor("first");
    EXPECT_TRUE(g_mouse.isCursorChanged()) << "the cursor before the failure stays";

    LogCapture log;
    g_mouse.loadCursors("missing");
    ASSERT_EQ(log.texts(Fw::LogError).size(), 1u);
    EXPECT_NE(log.texts(Fw::LogError)[0].find("missing.qvml"), std::string::npos);
}

} // namespace
