/*
 * Works out the place and colour of a rising text from a single timer, so nothing needs updating
 * between frames. onAppear starts the timer and schedules the removal from g_map, drawText takes
 * both the movement and the fade from the elapsed time, and merge uses it to decide whether a new
 * number may still be added.
 */
#include "game/world/AnimatedText.h"

#include "foundation/EventDispatcher.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/world/Map.h"
#include "graphics/BitmapFont.h"
#include "graphics/FontManager.h"
#include "graphics/Painter.h"

#include <limits>

namespace
{

constexpr const char* TextFont = "verdana-11px-rounded";
// the game feature that makes texts drift left as they rise
constexpr int DriftingTexts = 34;
// Together they make up LifetimeMs, so the text becomes fully transparent just as it is removed.
// Change the three together.
constexpr float FadeStartMs = 833.3333f, FadeMs = 166.66667f;

} // namespace

AnimatedText::AnimatedText()
{
    m_cachedText.setFont(g_fonts.getFont(TextFont));
}

AnimatedText::~AnimatedText() = default;

void AnimatedText::setText(const std::string& text)
{
    m_cachedText.setText(text);
}

bool AnimatedText::parseNumber(const std::string& text, int64& value)
{
    // more digits than a 32-bit number has are not summed: no 64-bit overflow either
    if (text.size() > 11) return false;
    // Eleven characters leave room for "-2147483648". The largest value they can spell,
    // 99999999999, fits 64 bits and is refused by the range test at the end.
    value = 0;
    const bool negative = !text.empty() && text[0] == '-';
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        // On failure value may hold the digits read so far, so callers must look at the result
        // first.
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    return value >= std::numeric_limits<int32>::min() && value <= std::numeric_limits<int32>::max();
}

bool AnimatedText::merge(const AnimatedTextPtr& other)
{
    if (m_color.rgba() != other->m_color.rgba()) return false;
    if (m_cachedText.getFont() != other->m_cachedText.getFont()) return false;
    // Merging does not restart the timer, so numbers are taken in only during the first 400 ms
    // after this text appeared, however many follow.
    if (m_animationTimer.ticksElapsed() > MergeWindowMs) return false;
    int64 mine = 0, theirs = 0;
    if (!parseNumber(m_cachedText.getText(), mine) || !parseNumber(other->m_cachedText.getText(), theirs)) return false;
    const int64 sum = mine + theirs;
    // 2147483647 and 1 stay two texts; the cast to int below relies on this test.
    if (sum < std::numeric_limits<int32>::min() || sum > std::numeric_limits<int32>::max()) return false;
    setText(stdext::format("%d", int(sum)));
    return true;
}

void AnimatedText::onAppear()
{
    m_animationTimer.restart();
    const AnimatedTextPtr self = self_static_cast<AnimatedText>();
    // The event holds a reference, so the text lives at least until its removal has run.
    g_dispatcher.scheduleEvent([self] { g_map.removeThing(self); }, LifetimeMs);
}

Color AnimatedText::colorAt(float elapsed) const
{
    // At 900 ms, 66.7 of the 166.7 ms of fading have passed, which leaves an alpha of about 0.6.
    if (elapsed <= FadeStartMs) return m_color;
    return Color(m_color.rF(), m_color.gF(), m_color.bF(), 1.0f - (elapsed - FadeStartMs) / FadeMs);
}

void AnimatedText::drawText(const Point& point, const Rect& visible)
{
    const Size& size = m_cachedText.getTextSize();
    const float elapsed = float(m_animationTimer.ticksElapsed());
    int x = point.x - size.width() / 2 + 24;
    // The drift gathers speed: 4 pixels to the left after 500 ms, 12 after 1000 ms.
    if (g_versions.getFeature(Qrv::GameFeature(DriftingTexts)))
        x = int(x - (4 * elapsed / 1000 + 8 * elapsed * elapsed / 1000000));
    x += m_offset.x;
    // Rises 48 pixels a second from 8 below the point: after 500 ms it is 16 above it.
    const int y = int(point.y + 8 - 48 * elapsed / 1000) + m_offset.y;
    const Rect rect(x, y, size);
    if (!visible.contains(rect.topLeft()) || !visible.contains(rect.bottomRight())) return;
    g_painter->setColor(colorAt(elapsed));
    m_cachedText.draw(rect);
}
