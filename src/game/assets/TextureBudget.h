#pragma once

#include "foundation/stdext/types.h"

// How much texture building one frame may take. Draws of items and effects whose texture is
// missing wait for a later frame once the builds of this frame reach the budget; the map holds
// the budget off for a while after a jump, when everything in view is new. A frame is told by
// the frame clock (g_clock); build times come from stdext::micros. Main thread only.
class TextureBudget
{
public:
    enum { DefaultBudgetMicros = 4000 };

    // VORLAN_TEXTURE_BUDGET_MS, read once per process at the first call: microseconds, 0 when
    // the budget is off.
    static int64 budgetMicros();
    // The variable's text in milliseconds (null: not set) as microseconds; negative and
    // unreadable texts switch the budget off.
    static int64 parseBudget(const char* text);

    // No budget until the frame clock reaches now + ms (or a later time already set).
    void suspend(int ms);
    // Whether a build waits now: the budget is on, not held off, and this frame's builds reach it.
    bool isSpent();
    // The builds of the current frame, in microseconds.
    int64 frameTotal();
    void addBuildTime(int64 micros);

    bool isBuildingFromDraw() const { return m_buildingFromDraw; }
    void setBuildingFromDraw(bool building) { m_buildingFromDraw = building; }

    // For tests: as at the start of the process, with no hold-off and no frame yet.
    void restart() { *this = TextureBudget(); }

private:
    void bringToCurrentFrame();

    // g_clock milliseconds
    int64 m_holdOffUntil = 0;
    int64 m_frameTotal = 0;
    // the g_clock microseconds of the frame the total belongs to
    int64 m_frameStamp = -1;
    bool m_buildingFromDraw = false;
};

extern TextureBudget g_textureBudget;
