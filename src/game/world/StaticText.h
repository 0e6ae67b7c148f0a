#pragma once

#include "foundation/Color.h"
#include "foundation/Rect.h"
#include "foundation/ScheduledEvent.h"
#include "game/world/Thing.h"
#include "graphics/CachedText.h"

#include <deque>
#include <string>

// The speech bubble of one speaker at one position: the speaker's messages of one mode under a
// header of its name, each dropped when its reading time is over; the last takes the bubble.
class StaticText : public Thing
{
public:
    enum { MaxMessages = 11, MinReadingMs = 3000, CharacterMs = 60, WrapWidth = 275 };

    StaticText();
    // out of line: the font is known only there
    ~StaticText() override;

    static StaticTextPtr create();

    bool isStaticText() override { return true; }

    // false for another speaker or mode while messages are shown
    bool addMessage(const std::string& name, int mode, const std::string& text);
    void setText(const std::string& text);
    void setFont(const std::string& fontName);
    void setColor(const Color& color) { m_color = color; }
    const Color& getColor() const { return m_color; }

    const std::string& getName() const { return m_name; }
    int getMessageMode() const { return m_mode; }
    const std::string& getFirstMessage() const;
    int getMessageCount() const { return int(m_messages.size()); }
    // the absolute g_clock millisecond at which the oldest message goes, 0 without messages
    int64 getFirstExpiry() const { return m_messages.empty() ? 0 : m_messages.front().second; }
    const CachedText& getCachedText() const { return m_cachedText; }

    // Above the point, kept inside parent.
    void drawText(const Point& point, const Rect& parent);
    // where a text of that size goes
    static Rect placeText(const Point& point, const Size& size, const Rect& parent);

private:
    void compose();
    void scheduleUpdate();
    void update();

    std::deque<std::pair<std::string, int64>> m_messages;
    std::string m_name;
    int m_mode = 0;
    Color m_color = Color::white;
    CachedText m_cachedText;
    ScheduledEventPtr m_updateEvent;
};
