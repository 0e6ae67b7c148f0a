#pragma once

#include "foundation/Point.h"
#include "platform/InputEvent.h"

#include <deque>
#include <map>
#include <string>

// Named mouse cursors for scripts. Nested states (dragging, targeting, resizing) push their cursor
// and pop it again, so the one below shows once more. The window keeps the cursors themselves;
// this maps names to its ids. Main thread only.
class Mouse
{
public:
    void init() {}
    // Forgets the names; the stack stays.
    void terminate();

    // Every cursor of a markup file with a "Cursors" node: for each child (the cursor's name) an
    // "image" file, relative to the file, and a "hot-spot". A failure stops the loading, logged;
    // what was added before stays.
    void loadCursors(std::string file);
    // Logs and leaves the name as it was when the window cannot make the cursor.
    void addCursor(const std::string& name, const std::string& file, const Point& hotSpot);
    // False, with the stack unchanged, for a name never added.
    bool pushCursor(const std::string& name);
    // Removes the name's last entry, or the top one for an empty or unknown name; a known name
    // that is not on the stack changes nothing.
    void popCursor(const std::string& name);
    bool isCursorChanged() const { return !m_cursorStack.empty(); }
    bool isPressed(Fw::MouseButton button) const;

private:
    std::map<std::string, int> m_cursors;
    std::deque<int> m_cursorStack;
};

extern Mouse g_mouse;
