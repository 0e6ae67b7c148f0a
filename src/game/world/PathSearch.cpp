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

uint32 keyOf(uint16 x, uint16 y)
{
    return uint32(x) << 16 | y;
}

// Fibonacci hashing spreads the neighbouring keys of a search front over the table
size_t slotOf(uint32 key, size_t mask)
{
    return size_t((uint64(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

bool openGreater(float a, float b)
{
    return a > b;
}

} // namespace

// What the search knows of a square.
struct PathSearch::Square {
    bool seen;
    bool creature;
    bool notWalkable;
    bool notPathable;
    int speed;
};

PathSearch::PathSearch(const Position& start, const Position& goal, int maxComplexity, int flags)
    : m_start(start), m_goal(goal), m_maxComplexity(maxComplexity), m_flags(flags)
{
}

bool PathSearch::begin()
{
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
    m_slots.assign(1024, 0);
    m_keys.assign(1024, 0);
    m_current = nodeAt(uint16(m_start.x), uint16(m_start.y));
    Node& start = m_nodes[size_t(m_current)];
    start.cost = 0;
    start.totalCost = 0;
    return true;
}

bool PathSearch::isStandableGoal() const
{
    if (g_map.isAwareOfPosition(m_goal)) {
        const TilePtr& tile = g_map.getTile(m_goal);
        return tile && tile->isWalkable(false);
    }
    return !g_minimap.getTile(m_goal).hasFlag(MinimapTileNotWalkable);
}

PathSearch::Square PathSearch::describe(const Position& pos) const
{
    if (g_map.isAwareOfPosition(pos)) {
        const TilePtr& tile = g_map.getTile(pos);
        if (!tile) return {true, false, true, true, 100};
        return {true, tile->hasCreature(), !tile->isWalkable(false), !tile->isPathable(), tile->getGroundSpeed()};
    }
    const MinimapTile record = g_minimap.getTile(pos);
    const bool seen = (record.flags & (MinimapTileWasSeen | MinimapTileNotPathable | MinimapTileNotWalkable)) != 0;
    return {seen, false, record.hasFlag(MinimapTileNotWalkable), record.hasFlag(MinimapTileNotPathable),
            record.speed * 10};
}

bool PathSearch::admits(const Position& pos, const Square& square) const
{
    const bool allowNull = (m_flags & Qrv::PathFindAllowNullTiles) != 0;
    const bool allowNonWalkable = (m_flags & Qrv::PathFindAllowNonWalkable) != 0;
    if (!square.seen) return allowNull;
    if (pos != m_goal) {
        if (square.creature && !(m_flags & Qrv::PathFindAllowCreatures)) return false;
        if (square.notPathable && !(m_flags & Qrv::PathFindAllowNonPathable)) return false;
    }
    return !square.notWalkable || allowNonWalkable;
}

void PathSearch::pass()
{
    if (m_nodes.size() > size_t(std::max(m_maxComplexity, 0))) {
        m_outcome.result = Qrv::PathFindResultTooFar;
        m_current = NoNode;
        return;
    }
    const Node current = m_nodes[size_t(m_current)];
    const Position at(current.x, current.y, m_start.z);
    if (at == m_goal && (m_found == NoNode || m_nodes[size_t(m_found)].cost > current.cost)) m_found = m_current;
    if (m_found != NoNode && current.totalCost >= m_nodes[size_t(m_found)].cost) {
        m_current = NoNode;
        return;
    }
    const auto& directions = stepDirections();
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            const Position next = at.translated(i, j);
            if (!next.isMapPosition()) continue;
            const Square square = describe(next);
            if (!admits(next, square)) continue;
            const Qrv::Direction direction = directions[size_t((i + 1) * 3 + j + 1)];
            const float factor = direction >= Qrv::NorthEast ? 3.0f : 1.0f;
            const float cost = current.cost + factor * float(square.speed) / 100.0f;
            const int32 index = nodeAt(uint16(next.x), uint16(next.y));
            Node& node = m_nodes[size_t(index)];
            if (node.cost <= cost) continue;
            node.cost = cost;
            node.previous = m_current;
            node.totalCost = cost + next.distance(m_goal);
            node.direction = direction;
            pushOpen(index, node.totalCost);
        }
    }
    if (m_open.empty()) {
        m_current = NoNode;
        return;
    }
    std::pop_heap(m_open.begin(), m_open.end(),
                  [](const OpenEntry& a, const OpenEntry& b) { return openGreater(a.totalCost, b.totalCost); });
    m_current = m_open.back().node;
    m_open.pop_back();
}

void PathSearch::pushOpen(int32 node, float totalCost)
{
    m_open.push_back({node, totalCost});
    std::push_heap(m_open.begin(), m_open.end(),
                   [](const OpenEntry& a, const OpenEntry& b) { return openGreater(a.totalCost, b.totalCost); });
}

int32 PathSearch::nodeAt(uint16 x, uint16 y)
{
    const uint32 key = keyOf(x, y);
    size_t mask = m_slots.size() - 1;
    for (size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
        if (m_slots[slot] == 0) {
            if ((m_nodes.size() + 1) * 2 > m_slots.size()) {
                growTable();
                mask = m_slots.size() - 1;
                for (slot = slotOf(key, mask); m_slots[slot] != 0;)
                    slot = (slot + 1) & mask;
            }
            m_nodes.push_back({std::numeric_limits<float>::infinity(), 0, x, y, NoNode, Qrv::InvalidDirection});
            m_slots[slot] = int32(m_nodes.size());
            m_keys[slot] = key;
            return int32(m_nodes.size()) - 1;
        }
        if (m_keys[slot] == key) return m_slots[slot] - 1;
    }
}

void PathSearch::growTable()
{
    std::vector<int32> slots(m_slots.size() * 2, 0);
    std::vector<uint32> keys(slots.size(), 0);
    const size_t mask = slots.size() - 1;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i] == 0) continue;
        size_t slot = slotOf(m_keys[i], mask);
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = m_slots[i];
        keys[slot] = m_keys[i];
    }
    m_slots.swap(slots);
    m_keys.swap(keys);
}

const PathFindOutcome& PathSearch::finish()
{
    if (m_found != NoNode) {
        for (int32 node = m_found; node != NoNode; node = m_nodes[size_t(node)].previous)
            m_outcome.directions.push_back(m_nodes[size_t(node)].direction);
        m_outcome.directions.pop_back();
        std::reverse(m_outcome.directions.begin(), m_outcome.directions.end());
        m_outcome.result = Qrv::PathFindResultOk;
    }
    m_nodes = {};
    m_slots = {};
    m_keys = {};
    m_open = {};
    return m_outcome;
}

size_t PathSearch::getReservedBytes() const
{
    return m_nodes.capacity() * sizeof(Node) + m_slots.capacity() * sizeof(int32) + m_keys.capacity() * sizeof(uint32) +
           m_open.capacity() * sizeof(OpenEntry);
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
