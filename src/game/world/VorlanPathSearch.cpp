/*
 * Runs a path search in short turns on the dispatcher so that a long one does not hold up the
 * thread. start queues runFirstSlice, which prepares the search and goes straight into runSlice;
 * that one either queues itself again or finishes the search and reports through end.
 */
#include "game/world/VorlanPathSearch.h"

#include "foundation/EventDispatcher.h"
#include "foundation/stdext/time.h"

#include <utility>

VorlanPathSearch::VorlanPathSearch(const Position& start, const Position& goal, int maxComplexity, int flags,
                                   Callback callback, Predicate shouldContinue)
    : m_search(start, goal, maxComplexity, flags), m_callback(std::move(callback)),
      m_shouldContinue(std::move(shouldContinue))
{
}

void VorlanPathSearch::start(const Position& start, const Position& goal, int maxComplexity, int flags,
                             Callback callback, Predicate shouldContinue)
{
    const VorlanPathSearchPtr search(
        new VorlanPathSearch(start, goal, maxComplexity, flags, std::move(callback), std::move(shouldContinue)));
    g_dispatcher.scheduleEvent([search] { search->runFirstSlice(); }, SliceDelayMs);
}

void VorlanPathSearch::scheduleSlice()
{
    const VorlanPathSearchPtr self = self_static_cast<VorlanPathSearch>();
    g_dispatcher.scheduleEvent([self] { self->runSlice(); }, SliceDelayMs);
}

void VorlanPathSearch::runFirstSlice()
{
    if (!m_shouldContinue()) return;
    // When begin answers false there is nothing to step through, and the outcome is reported
    // without a pass.
    if (!m_search.begin()) {
        end();
        return;
    }
    runSlice();
}

void VorlanPathSearch::runSlice()
{
    if (!m_shouldContinue()) return;
    const int64 deadline = stdext::micros() + SliceMicros;
    for (int passes = 0; m_search.hasCurrent(); ++passes) {
        // Tested between passes, so one slow pass can overrun the deadline. If the 128th pass
        // leaves no current node, the loop ends first and the search finishes in this slice.
        if (passes == SlicePasses || stdext::micros() >= deadline) {
            scheduleSlice();
            return;
        }
        m_search.pass();
    }
    m_search.finish();
    end();
}

void VorlanPathSearch::end()
{
    if (m_shouldContinue()) m_callback(m_search.getOutcome().directions, m_search.getOutcome().result);
}
