#pragma once

#include "foundation/Position.h"
#include "foundation/stdext/types.h"
#include "game/world/PathNodeTable.h"

#include <utility>
#include <vector>

namespace Qrv
{

enum PathFindResult {
    PathFindResultOk = 0,
    PathFindResultSamePosition = 1,
    PathFindResultImpossible = 2,
    PathFindResultTooFar = 3,
    PathFindResultNoWay = 4
};

enum PathFindFlags {
    PathFindAllowNullTiles = 1,
    PathFindAllowCreatures = 2,
    PathFindAllowNonPathable = 4,
    PathFindAllowNonWalkable = 8
};

} // namespace Qrv

// The directions from start to goal and how the search ended.
struct PathFindOutcome {
    std::vector<Qrv::Direction> directions;
    Qrv::PathFindResult result = Qrv::PathFindResultNoWay;
};

// An A* search over the eight neighbours of a square on one floor, with the costs of the ground
// speeds: squares the map is aware of are judged from its tiles, the others from the minimap. It
// runs pass by pass so that a caller may spread it over time. The nodes live in one pool, reserved
// for the complexity so that no pass copies it, and are found through a table of dense chunks; the
// open list keeps duplicates.
class PathSearch
{
public:
    PathSearch(const Position& start, const Position& goal, int maxComplexity, int flags);

    // The checks before the search; false when they already decided the outcome.
    bool begin();
    // whether passes remain; false once the loop is left
    bool hasCurrent() const { return m_current >= 0; }
    // One pass of the loop: the cost bound, the goal, the expansion and the next node.
    void pass();
    // The squares may have changed since the last pass: a node popped again is expanded anew.
    void newSlice() { ++m_slice; }
    // the directions of the best goal node, or none; call once the passes are over
    const PathFindOutcome& finish();

    const PathFindOutcome& getOutcome() const { return m_outcome; }
    int getNodeCount() const { return int(m_nodes.size()); }
    // for the memory the search takes: the bytes its pool, table and open list hold
    size_t getReservedBytes() const;

    // the outcome of a search run to its end at once
    static PathFindOutcome run(const Position& start, const Position& goal, int maxComplexity, int flags);

private:
    struct Node {
        float cost;
        float totalCost;
        uint16 x;
        uint16 y;
        int32 previous;
        Qrv::Direction direction;
        // the slice that expanded it at its cost, 0 for none: an older entry of the open list
        // popped again in that slice would find nothing to improve on the same squares
        uint32 expandedIn;
    };
    struct OpenEntry {
        int32 node;
        float totalCost;

        // the heap's order: the least total cost on top
        static bool greater(const OpenEntry& a, const OpenEntry& b) { return a.totalCost > b.totalCost; }
    };
    struct Square;
    struct BlockCache;

    bool isStandableGoal() const;
    Square describe(const Position& pos, BlockCache& cache) const;
    bool admits(const Position& pos, const Square& square) const;
    // the node of an x and y, made with infinite cost when missing
    int32 nodeAt(uint16 x, uint16 y);
    void expand(const Position& at, const Node& current);
    void pushOpen(int32 node, float totalCost);
    // the root of the open list becomes the current node, none when the list is empty
    void popNext();

    Position m_start;
    Position m_goal;
    int m_maxComplexity;
    int m_flags;
    std::vector<Node> m_nodes;
    PathNodeTable m_table;
    std::vector<OpenEntry> m_open;
    int32 m_current = -1;
    int32 m_found = -1;
    uint32 m_slice = 1;
    PathFindOutcome m_outcome;
};
