/*
 * Gathers one speaker's messages into a wrapped text and drops them as their time runs out.
 * addMessage() queues a message with its expiry, rebuilds the text and starts the timer if none is
 * pending. update() pops what is over, then rebuilds and reschedules, or has the map remove the
 * object once the queue is empty. A change to the queue has to be followed by compose(), or the
 * drawn text goes stale.
 */
#include "game/world/StaticText.h"

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "game/world/Map.h"
#include "graphics/BitmapFont.h"
#include "graphics/FontManager.h"
#include "graphics/Painter.h"

#include <algorithm>

namespace
{

constexpr const char* TextFont = "verdana-11px-rounded";
const Color speech(uint8(239), uint8(239), uint8(0)), broadcast(uint8(254), uint8(101), uint8(0)),
    privateSpeech(uint8(95), uint8(247), uint8(247));

// modes read twice as long
bool isLongRead(int mode)
{
    return mode == 3 || mode == 35 || mode == 42;
}

} // namespace

StaticText::StaticText()
{
    m_cachedText.setFont(g_fonts.getFont(TextFont));
}

StaticText::~StaticText() = default;

StaticTextPtr StaticText::create()
{
    return StaticTextPtr(new StaticText);
}

const std::string& StaticText::getFirstMessage() const
{
    // The return is by reference, so the empty answer has to outlive the call.
    static const std::string none;
    return m_messages.empty() ? none : m_messages.front().first;
}

bool StaticText::addMessage(const std::string& name, int mode, const std::string& text)
{
    if (!m_messages.empty()) {
        if (name != m_name || mode != m_mode) return false;
        if (int(m_messages.size()) >= MaxMessages) {
            m_messages.pop_front();
            // The pending event was timed for the message just dropped; left alone it would pop
            // the new oldest one too early. The null pointer makes the code below schedule afresh.
            if (m_updateEvent) m_updateEvent->cancel();
            m_updateEvent = nullptr;
        }
    } else {
        m_name = name;
        m_mode = mode;
    }
    // Twenty characters would give 1200 ms and are raised to 3000; a hundred give 6000. The
    // doubling comes after the minimum, so a short yell stays 6000 ms.
    int64 readingMs = std::max<int64>(int64(text.size()) * CharacterMs, MinReadingMs);
    if (isLongRead(mode)) readingMs *= 2;
    // Expiries need not rise along the queue: a short message behind a long one waits for it,
    // because update() looks only at the front.
    m_messages.emplace_back(text, g_clock.millis() + readingMs);
    compose();
    if (!m_updateEvent) scheduleUpdate();
    return true;
}

// Lasts until the next compose(), which builds the text from the messages again.
void StaticText::setText(const std::string& text)
{
    m_cachedText.setText(text);
}

void StaticText::setFont(const std::string& fontName)
{
    m_cachedText.setFont(g_fonts.getFont(fontName));
}

void StaticText::compose()
{
    std::string text;
    switch (m_mode) {
    case 1:
        text = m_name + " says:\n";
        m_color = speech;
        break;
    case 2:
        text = m_name + " whispers:\n";
        m_color = speech;
        break;
    case 3:
        text = m_name + " yells:\n";
        m_color = speech;
        break;
    case 9:
    case 34:
    case 35:
    case 42:
    case 43:
        m_color = broadcast;
        break;
    case 10:
        text = m_name + " says:\n";
        m_color = privateSpeech;
        break;
    default:
        // An unknown mode keeps the colour it had and shows its messages without a header.
        g_logger.warning(stdext::format("Unknown speak type: %d", m_mode));
        break;
    }
    for (size_t i = 0; i < m_messages.size(); ++i) {
        if (i > 0) text += "\n";
        text += m_messages[i].first;
    }
    m_cachedText.setText(text);
    m_cachedText.wrapText(WrapWidth);
}

void StaticText::scheduleUpdate()
{
    // Clamped at zero, since the front may already be overdue when this runs.
    const int64 due = std::max<int64>(m_messages.front().second - g_clock.millis(), 0);
    // the event holds the text, so it lives until its last message goes
    const StaticTextPtr self = self_static_cast<StaticText>();
    m_updateEvent = g_dispatcher.scheduleEvent([self] { self->update(); }, int(due));
}

void StaticText::update()
{
    // Cleared first, as a pointer to the fired event would keep addMessage() from scheduling
    // another.
    m_updateEvent = nullptr;
    // the oldest, and with it every other whose time is over: they go together, not a poll each
    do
        m_messages.pop_front();
    while (!m_messages.empty() && m_messages.front().second <= g_clock.millis());
    if (m_messages.empty()) {
        const StaticTextPtr self = self_static_cast<StaticText>();
        // Removal is left to a later dispatcher event, whose copy of self keeps the object alive
        // until then.
        g_dispatcher.addEvent([self] { g_map.removeThing(self); });
        return;
    }
    compose();
    scheduleUpdate();
}

Rect StaticText::placeText(const Point& point, const Size& size, const Rect& parent)
{
    // A text of 100 by 30 at point (200, 200) starts at (170, 175), before it is shifted into
    // parent.
    Rect rect(point.x - size.width() / 2 + 20, point.y - size.height() + 5, size);
    rect.keepInside(parent);
    return rect;
}

void StaticText::drawText(const Point& point, const Rect& parent)
{
    g_painter->setColor(m_color);
    m_cachedText.draw(placeText(point, m_cachedText.getTextSize(), parent));
}
