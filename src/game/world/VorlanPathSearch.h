#pragma once

#include "foundation/stdext/shared_object.h"
#include "game/world/PathSearch.h"

#include <functional>

class VorlanPathSearch;
using VorlanPathSearchPtr = stdext::shared_object_ptr<VorlanPathSearch>;

// The path search spread over dispatcher polls: slices of at most 128 passes or 1 ms, each
// scheduled 1 ms after the previous one. Every scheduled slice holds the search, so it goes with
// the last one. The callback is called once at the end unless the predicate turned false first;
// the predicate is asked before every slice and before the callback.
class VorlanPathSearch : public stdext::shared_object
{
public:
    using Callback = std::function<void(const std::vector<Qrv::Direction>&, Qrv::PathFindResult)>;
    using Predicate = std::function<bool()>;

    enum { SlicePasses = 128, SliceMicros = 1000, SliceDelayMs = 1 };

    // Schedules the first slice and returns at once.
    static void start(const Position& start, const Position& goal, int maxComplexity, int flags, Callback callback,
                      Predicate shouldContinue);

private:
    VorlanPathSearch(const Position& start, const Position& goal, int maxComplexity, int flags, Callback callback,
                     Predicate shouldContinue);

    void scheduleSlice();
    void runFirstSlice();
    void runSlice();
    void end();

    PathSearch m_search;
    Callback m_callback;
    Predicate m_shouldContinue;
};
