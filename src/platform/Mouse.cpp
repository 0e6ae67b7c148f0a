/*
 * Maps cursor names to the ids the window gave them and keeps a stack of the ids in use, whose top
 * is the cursor shown. Cursors enter through addCursor, directly or from a markup file; pushCursor
 * and popCursor then change the stack and tell the window. Every call to the window goes through
 * g_window, so it must be installed first.
 */
#include "platform/Mouse.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "platform/PlatformWindow.h"

#include <algorithm>

Mouse g_mouse;

void Mouse::terminate()
{
    m_cursors.clear();
}

void Mouse::loadCursors(std::string file)
{
    try {
        file = g_resources.guessFilePath(file, "qvml");
        QVMLDocumentPtr doc = QVMLDocument::parse(file);
        for (const QVMLNodePtr& cursor : doc->at("Cursors")->children()) {
            const Point hotSpot = cursor->childValueAs<Point>("hot-spot");
            const std::string image =
                stdext::resolve_path(cursor->childValueAs<std::string>("image"), cursor->source());
            addCursor(cursor->tag(), image, hotSpot);
        }
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("unable to load cursors file: %s", e.what()));
    }
}

void Mouse::addCursor(const std::string& name, const std::string& file, const Point& hotSpot)
{
    const int id = g_window->loadMouseCursor(file, hotSpot);
    if (id < 0) {
        // the window has logged why
        g_logger.error(stdext::format("unable to load cursor %s", name));
        return;
    }
    m_cursors[name] = id;
}

bool Mouse::pushCursor(const std::string& name)
{
    auto it = m_cursors.find(name);
    if (it == m_cursors.end()) return false;
    g_window->setMouseCursor(it->second);
    m_cursorStack.push_back(it->second);
    return true;
}

void Mouse::popCursor(const std::string& name)
{
    if (m_cursorStack.empty()) return;

    // An empty or unknown name leaves this at end(), which selects the plain pop below.
    auto known = name.empty() ? m_cursors.end() : m_cursors.find(name);
    if (known != m_cursors.end()) {
        auto last = std::find(m_cursorStack.rbegin(), m_cursorStack.rend(), known->second);
        if (last == m_cursorStack.rend()) return;
        // Turns the reverse iterator into the forward one of the same element: with the stack 3,
        // 5, 3, 7 and id 3, the entry at index 2 goes and 3, 5, 7 remain.
        m_cursorStack.erase(std::next(last).base());
    } else {
        m_cursorStack.pop_back();
    }

    if (m_cursorStack.empty())
        g_window->restoreMouseCursor();
    else
        g_window->setMouseCursor(m_cursorStack.back());
}

bool Mouse::isPressed(Fw::MouseButton button) const
{
    return g_window->isMouseButtonPressed(button);
}
