#pragma once

#include "foundation/Color.h"
#include "foundation/Rect.h"
#include "foundation/Timer.h"
#include "game/world/Thing.h"
#include "graphics/CachedText.h"

// A number or short word that rises from a position and fades out within a second. Numbers of
// one colour and font landing on one spot shortly after each other are summed into one.
class AnimatedText : public Thing
{
public:
    enum { LifetimeMs = 1000, MergeWindowMs = 400 };

    AnimatedText();
    // out of line: the font is known only there
    ~AnimatedText() override;

    bool isAnimatedText() override { return true; }

    // a colour of the 216-colour palette; others are black
    void setColor(int index) { m_color = Color::fromPaletteIndex(index); }
    void setText(const std::string& text);
    // Takes the newly arrived text into this one; true when it was absorbed.
    bool merge(const AnimatedTextPtr& other);
    // Restarts the rise and schedules the removal.
    void onAppear() override;
    // Drawn only when the whole text lies inside visible.
    void drawText(const Point& point, const Rect& visible);
    // its colour, faded over the last sixth of its life
    Color colorAt(float elapsed) const;

    const Color& getColor() const { return m_color; }
    const CachedText& getCachedText() const { return m_cachedText; }
    const Timer& getTimer() const { return m_animationTimer; }
    const Point& getOffset() const { return m_offset; }
    void setOffset(const Point& offset) { m_offset = offset; }

    // A whole number of at most 32 bits: digits with at most a leading minus, the empty text
    // and a lone minus 0. False for anything else.
    static bool parseNumber(const std::string& text, int64& value);

private:
    Color m_color = Color::white;
    Timer m_animationTimer;
    CachedText m_cachedText;
    Point m_offset;
};
