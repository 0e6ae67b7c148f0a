/*
 * Adds up the time spent building textures within a frame and tells when it reaches the budget.
 * Both reading and adding first drop the total of an earlier frame.
 */
#include "game/assets/TextureBudget.h"

#include "foundation/Clock.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

TextureBudget g_textureBudget;

namespace
{

// a budget of days is no budget worth telling apart from a larger one
constexpr double MaxBudgetMillis = 1e9;

} // namespace

int64 TextureBudget::parseBudget(const char* text)
{
    if (!text) return DefaultBudgetMicros;
    // read as the program's own numbers are, whatever the locale
    double millis = 0;
    // The negated test also catches NaN. Text that gives no positive number yields 0, which
    // isSpent treats as no limit; "2.5" yields 2500.
    if (std::from_chars(text, text + std::strlen(text), millis).ec != std::errc() || !(millis > 0)) return 0;
    return int64(std::min(millis, MaxBudgetMillis) * 1000);
}

int64 TextureBudget::budgetMicros()
{
    static const int64 budget = parseBudget(std::getenv("VORLAN_TEXTURE_BUDGET_MS"));
    return budget;
}

void TextureBudget::suspend(int ms)
{
    // The later end wins, so a short suspension cannot cut a longer one.
    m_holdOffUntil = std::max(m_holdOffUntil, g_clock.millis() + ms);
}

bool TextureBudget::isSpent()
{
    const int64 budget = budgetMicros();
    if (budget <= 0 || g_clock.millis() < m_holdOffUntil) return false;
    return frameTotal() >= budget;
}

int64 TextureBudget::frameTotal()
{
    bringToCurrentFrame();
    return m_frameTotal;
}

void TextureBudget::addBuildTime(int64 micros)
{
    bringToCurrentFrame();
    m_frameTotal += micros;
}

void TextureBudget::bringToCurrentFrame()
{
    // An unchanged clock reading means the same frame.
    if (g_clock.micros() == m_frameStamp) return;
    m_frameStamp = g_clock.micros();
    m_frameTotal = 0;
}
