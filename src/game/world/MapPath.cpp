/*
 * Passes the map's path requests on: findPath returns the finished result, while findPathAsync
 * hands its callback and its predicate to the other search.
 */
#include "game/world/Map.h"

#include <utility>

std::tuple<std::vector<Qrv::Direction>, Qrv::PathFindResult> Map::findPath(const Position& start, const Position& goal,
                                                                           int maxComplexity, int flags)
{
    PathFindOutcome outcome = PathSearch::run(start, goal, maxComplexity, flags);
    // The outcome is local, so its directions are moved out rather than copied.
    return {std::move(outcome.directions), outcome.result};
}

void Map::findPathAsync(const Position& start, const Position& goal, int maxComplexity, int flags,
                        VorlanPathSearch::Callback callback, VorlanPathSearch::Predicate shouldContinue)
{
    VorlanPathSearch::start(start, goal, maxComplexity, flags, std::move(callback), std::move(shouldContinue));
}
