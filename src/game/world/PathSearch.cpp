/*
 * Runs an A* search in passes: begin() checks both ends and makes the start node current, pass()
 * judges and expands the current node and pops the next, and finish() walks the previous links
 * back from the goal node. run() calls the three in that order. Nodes name each other by index
 * into m_nodes, and the open list holds such indices with the total cost at the time of the push.
 * m_current and m_found carry the state between passes; a pass needs a current node, so
 * hasCurrent() must be true before it.
 */
#include "game/world/PathSearch.h"

#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "game/world/Tile.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{

constexpr int32 NoNode = -1;

// the direction of the step by (i, j), i and j in -1..1, as the positions' own arithmetic says
const std::array<Qrv::Direction, 9>& stepDirections()
{
    // Built once, on the first call. The slot is (i + 1) * 3 + j + 1, so the step (1, -1) is found
    // at 6; expand() must use the same formula.
    static const std::array<Qrv::Direction, 9> table = [] {
        std::array<Qrv::Direction, 9> made{};
        const Position origin(1, 1, 7);
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                made[(i + 1) * 3 + j + 1] = Position::getDirectionFromPositions(origin, origin.translated(i, j));
        return made;
    }();
    return table;
}

// Pools are reserved up to this many entries; a larger complexity grows them as it goes.
constexpr int ReserveLimit = 1 << 20;

} // namespace

// What the search knows of a square.
struct PathSearch::Square {
    bool seen;
    bool creature;
    bool notWalkable;
    bool notPathable;
    int speed;
};

// The minimap block of the square described last, which most of the neighbours share. Taken
// afresh in every pass: the minimap may change between passes.
struct PathSearch::BlockCache {
    // false when the map is aware of no square of the floor
    bool floorAware;
    int x = -1;
    int y = -1;
    const MinimapBlock* block = nullptr;
};

PathSearch::PathSearch(const Position& start, const Position& goal, int maxComplexity, int flags)
    : m_start(start), m_goal(goal), m_maxComplexity(maxComplexity), m_flags(flags)
{
}

bool PathSearch::begin()
{
    // The reset leaves the result at NoWay, which is what a caller sees when the last check below
    // refuses.
    m_outcome = {};
    if (m_start == m_goal) {
        m_outcome.result = Qrv::PathFindResultSamePosition;
        return false;
    }
    if (m_start.z != m_goal.z) {
        m_outcome.result = Qrv::PathFindResultImpossible;
        return false;
    }
    // only map positions have squares the search may stand on
    if (!m_goal.isMapPosition() || !m_start.isMapPosition() || !isStandableGoal()) return false;
    // A pass starts with at most m_maxComplexity nodes and adds up to eight, so a complexity of
    // 100 ends with at most 108 nodes and the pool does not grow below ReserveLimit.
    const size_t reserved = size_t(std::clamp(m_maxComplexity, 0, ReserveLimit)) + 9;
    m_nodes.reserve(reserved);
    m_open.reserve(reserved);
    m_current = nodeAt(uint16(m_start.x), uint16(m_start.y));
    Node& start = m_nodes[size_t(m_current)];
    start.cost = 0;
    start.totalCost = 0;
    return true;
}

// Creatures count here, so one that blocks the goal refuses the search whatever the flags say. A
// goal judged from the minimap is refused only for its not-walkable flag.
bool PathSearch::isStandableGoal() const
{
    if (g_map.isAwareOfPosition(m_goal)) {
        const TilePtr& tile = g_map.getTile(m_goal);
        return tile && tile->isWalkable(false);
    }
    return !g_minimap.getTile(m_goal).hasFlag(MinimapTileNotWalkable);
}

PathSearch::Square PathSearch::describe(const Position& pos, BlockCache& cache) const
{
    if (cache.floorAware && g_map.isAwareOfPosition(pos)) {
        const TilePtr& tile = g_map.getTile(pos);
        // A missing tile counts as seen, so PathFindAllowNullTiles does not admit it: short of the
        // goal it takes both the non-pathable and the non-walkable flag.
        if (!tile) return {true, false, true, true, 100};
        return {true, tile->hasCreature(), !tile->isWalkable(false), !tile->isPathable(), tile->getGroundSpeed()};
    }
    // The block is looked up again only when the square leaves it; a null result is remembered
    // too, so an absent block is not searched for eight times.
    if (pos.x / MinimapBlock::Side != cache.x || pos.y / MinimapBlock::Side != cache.y) {
        cache.x = pos.x / MinimapBlock::Side;
        cache.y = pos.y / MinimapBlock::Side;
        cache.block = g_minimap.findBlock(pos);
    }
    const MinimapTile record = cache.block ? cache.block->getTile(pos.x, pos.y) : MinimapTile();
    const bool seen = (record.flags & (MinimapTileWasSeen | MinimapTileNotPathable | MinimapTileNotWalkable)) != 0;
    // The factor brings the record to the scale of ground speeds: a stored 15 becomes 150.
    return {seen, false, record.hasFlag(MinimapTileNotWalkable), record.hasFlag(MinimapTileNotPathable),
            record.speed * 10};
}

bool PathSearch::admits(const Position& pos, const Square& square) const
{
    const bool allowNull = (m_flags & Qrv::PathFindAllowNullTiles) != 0;
    const bool allowNonWalkable = (m_flags & Qrv::PathFindAllowNonWalkable) != 0;
    if (!square.seen) return allowNull;
    // The goal may hold a creature or be non-pathable, since the path ends there; it still has to
    // be seen and walkable unless the flags say otherwise.
    if (pos != m_goal) {
        if (square.creature && !(m_flags & Qrv::PathFindAllowCreatures)) return false;
        if (square.notPathable && !(m_flags & Qrv::PathFindAllowNonPathable)) return false;
    }
    return !square.notWalkable || allowNonWalkable;
}

void PathSearch::pass()
{
    // The bound counts nodes made, not passes. If a goal was already found, finish() replaces
    // TooFar with Ok.
    if (m_nodes.size() > size_t(std::max(m_maxComplexity, 0))) {
        m_outcome.result = Qrv::PathFindResultTooFar;
        m_current = NoNode;
        return;
    }
    // Copied, because expand() may grow m_nodes and a reference would then dangle.
    const Node current = m_nodes[size_t(m_current)];
    const Position at(current.x, current.y, m_start.z);
    if (at == m_goal && (m_found == NoNode || m_nodes[size_t(m_found)].cost > current.cost)) m_found = m_current;
    // The goal's total is its cost plus a distance of zero, so the pass that finds it also ends
    // the loop here.
    if (m_found != NoNode && current.totalCost >= m_nodes[size_t(m_found)].cost) {
        m_current = NoNode;
        return;
    }
    // A node pushed at total 9 and then at 7 is popped twice. The second pop finds expandedIn
    // equal to m_slice and is passed over, unless newSlice() came between.
    if (m_nodes[size_t(m_current)].expandedIn != m_slice) expand(at, current);
    popNext();
}

void PathSearch::expand(const Position& at, const Node& current)
{
    m_nodes[size_t(m_current)].expandedIn = m_slice;
    const auto& directions = stepDirections();
    BlockCache cache{m_start.z >= g_map.getFirstAwareFloor() && m_start.z <= g_map.getLastAwareFloor()};
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            const Position next = at.translated(i, j);
            // Checked before the narrowing to uint16 below, which would wrap a coordinate off the
            // map.
            if (!next.isMapPosition()) continue;
            const Square square = describe(next, cache);
            if (!admits(next, square)) continue;
            const Qrv::Direction direction = directions[size_t((i + 1) * 3 + j + 1)];
            // Diagonals come from NorthEast upwards in the enum and cost three times as much: on
            // speed 150 a straight step costs 1.5 and a diagonal one 4.5.
            const float factor = direction >= Qrv::NorthEast ? 3.0f : 1.0f;
            const float cost = current.cost + factor * float(square.speed) / 100.0f;
            const int32 index = nodeAt(uint16(next.x), uint16(next.y));
            // Taken after nodeAt(), which may move the pool.
            Node& node = m_nodes[size_t(index)];
            // An equal cost must not win: on squares of speed 0 two nodes could otherwise become
            // each other's previous and finish() would not end.
            if (node.cost <= cost) continue;
            node.cost = cost;
            node.previous = m_current;
            node.totalCost = cost + next.distance(m_goal);
            node.direction = direction;
            // A cheaper cost has to be spread to the neighbours again, even within this slice.
            node.expandedIn = 0;
            pushOpen(index, node.totalCost);
        }
    }
}

void PathSearch::popNext()
{
    if (m_open.empty()) {
        m_current = NoNode;
        return;
    }
    std::pop_heap(m_open.begin(), m_open.end(), &OpenEntry::greater);
    m_current = m_open.back().node;
    m_open.pop_back();
}

void PathSearch::pushOpen(int32 node, float totalCost)
{
    m_open.push_back({node, totalCost});
    std::push_heap(m_open.begin(), m_open.end(), &OpenEntry::greater);
}

int32 PathSearch::nodeAt(uint16 x, uint16 y)
{
    int32& index = m_table.at(x, y);
    if (index == PathNodeTable::None) {
        index = int32(m_nodes.size());
        // Infinite cost lets the first finite cost that reaches the node replace it.
        m_nodes.push_back({std::numeric_limits<float>::infinity(), 0, x, y, NoNode, Qrv::InvalidDirection, 0});
    }
    return index;
}

const PathFindOutcome& PathSearch::finish()
{
    if (m_found != NoNode) {
        for (int32 node = m_found; node != NoNode; node = m_nodes[size_t(node)].previous)
            m_outcome.directions.push_back(m_nodes[size_t(node)].direction);
        // The last direction pushed is the start node's InvalidDirection, as no step led there; it
        // must go before the order is reversed.
        m_outcome.directions.pop_back();
        std::reverse(m_outcome.directions.begin(), m_outcome.directions.end());
        m_outcome.result = Qrv::PathFindResultOk;
    }
    // m_found and m_current now index an emptied pool, so neither pass() nor a second finish() may
    // follow, and getNodeCount() gives 0.
    m_nodes = {};
    m_table.clear();
    m_open = {};
    return m_outcome;
}

size_t PathSearch::getReservedBytes() const
{
    return m_nodes.capacity() * sizeof(Node) + m_table.getReservedBytes() + m_open.capacity() * sizeof(OpenEntry);
}

PathFindOutcome PathSearch::run(const Position& start, const Position& goal, int maxComplexity, int flags)
{
    PathSearch search(start, goal, maxComplexity, flags);
    if (search.begin()) {
        while (search.hasCurrent())
            search.pass();
        search.finish();
    }
    return search.m_outcome;
}
