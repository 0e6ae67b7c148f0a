/*
 * Runs g_map.findPath, and its sliced form findPathAsync, over ground that the tests lay out
 * themselves. Squares in range of the map's central position are judged from their tiles and those
 * beyond from g_minimap's records, so a test chooses the source by where it sets the centre. Small
 * cases pin down flags, limits and results, and a separate shortest-path search over random grids
 * checks that the paths cost the least. The sliced tests drive the clock and the dispatcher by
 * hand and hold the answers against findPath. Map, centre and minimap are global and are reset
 * after a test.
 */
#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "game/world/PathSearch.h"
#include "support/CaseNames.h"
#include "support/MapFixture.h"
#include "support/SimulatedTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

// The path search over the map's tiles in range of the centre and the minimap's squares beyond.
namespace
{

using Directions = std::vector<Qrv::Direction>;
using Qrv::Direction;

// Being constexpr, combinations such as Seen | NotPathable are constants that fit a uint8, so they
// may stand in braces although the operator yields an int.
constexpr uint8 Seen = MinimapTileWasSeen, NotPathable = MinimapTileNotPathable, NotWalkable = MinimapTileNotWalkable;
constexpr int AllowNull = Qrv::PathFindAllowNullTiles, AllowCreatures = Qrv::PathFindAllowCreatures,
              AllowNonPathable = Qrv::PathFindAllowNonPathable, AllowNonWalkable = Qrv::PathFindAllowNonWalkable;

class PathFindingTest : public MapFixture
{
protected:
    // The centre is reset along with the contents, since it decides which squares a later test's
    // search reads from tiles. The base goes last because the map is still used here.
    void TearDown() override
    {
        g_map.clean();
        g_map.setCentralPosition(Position());
        g_minimap.clean();
        MapFixture::TearDown();
    }

    // Writes the flags as given instead of going through MinimapTile::seen, which makes records
    // possible that are blocked without being seen. Speed is in tens, so 10 stands for 100.
    static void record(const Position& pos, uint8 flags, uint8 speed = 10)
    {
        g_minimap.updateTile(pos, MinimapTile{flags, 255, speed});
    }
    // Both ends are included: 10 to 30 makes 21 squares.
    static void recordRow(int y, int fromX, int toX, uint8 flags = Seen, uint8 speed = 10)
    {
        for (int x = fromX; x <= toX; ++x)
            record(Position(x, y, 7), flags, speed);
    }
    // Adds the item as the ground of a square, which makes the tile exist for the search; without
    // one a square in range is blocked.
    static TilePtr ground(const Position& pos, int id = Stone)
    {
        g_map.addThing(item(id), pos, -1);
        return g_map.getTile(pos);
    }
    static CreaturePtr blocker(const Position& pos)
    {
        const CreaturePtr made = creature();
        g_map.addThing(made, pos, -1);
        return made;
    }

    // Replays the steps without asking whether they were allowed; it tells where a path ends and
    // nothing more.
    static Position walk(Position pos, const Directions& directions)
    {
        for (const Direction direction : directions)
            pos = pos.translatedToDirection(direction);
        return pos;
    }
};

Directions directionsOf(const std::tuple<Directions, Qrv::PathFindResult>& found)
{
    return std::get<0>(found);
}
Qrv::PathFindResult resultOf(const std::tuple<Directions, Qrv::PathFindResult>& found)
{
    return std::get<1>(found);
}

TEST_F(PathFindingTest, SamePositionAndOtherFloorsAnswerBeforeAnySquareIsLookedAt)
{
    // neither square can be stood on: no tile in range, no record beyond
    g_map.setCentralPosition(Position(100, 100, 7));
    // Start and goal are one square without a tile, in range of the centre, so a search that
    // looked at it would find it blocked.
    const Position blocked(100, 100, 7);
    EXPECT_EQ(g_map.findPath(blocked, blocked, 100, 0), std::make_tuple(Directions(), Qrv::PathFindResultSamePosition));
    // The goal is both on another floor and not walkable. The expected result is Impossible and
    // not NoWay, which shows that the floor is compared first.
    record(Position(300, 300, 8), Seen | NotWalkable);
    EXPECT_EQ(g_map.findPath(Position(300, 300, 7), Position(300, 300, 8), 100, 0),
              std::make_tuple(Directions(), Qrv::PathFindResultImpossible));
}

TEST_F(PathFindingTest, AGoalHoldingABlockingCreatureIsNoWayWhateverTheFlags)
{
    g_map.setCentralPosition(Position(100, 100, 7));
    for (int x = 100; x <= 102; ++x)
        ground(Position(x, 100, 7));
    blocker(Position(102, 100, 7));
    // Goes through all sixteen values of the low four bits. On the way a creature can be allowed
    // by flags, but a blocked goal stays closed.
    for (int flags = 0; flags < 16; ++flags) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(g_map.findPath(Position(100, 100, 7), Position(102, 100, 7), 1000, flags),
                  std::make_tuple(Directions(), Qrv::PathFindResultNoWay));
    }
}

TEST_F(PathFindingTest, OnGroundOfSpeed100OrthogonalStepsBeatADiagonal)
{
    g_map.setCentralPosition(Position(100, 100, 7));
    // The field reaches several squares past the start and the goals, so that no path is forced by
    // an edge.
    for (int x = 95; x <= 108; ++x)
        for (int y = 95; y <= 105; ++y)
            ground(Position(x, y, 7));
    EXPECT_EQ(g_map.findPath(Position(100, 100, 7), Position(103, 100, 7), 1000, 0),
              std::make_tuple(Directions{Qrv::East, Qrv::East, Qrv::East}, Qrv::PathFindResultOk));
    // the goal's node is made by the diagonal step first, then cheapened through a neighbour
    const auto diagonal = g_map.findPath(Position(100, 100, 7), Position(101, 101, 7), 1000, 0);
    // The directions are read only when a path was found; for the other results the list is empty.
    ASSERT_EQ(resultOf(diagonal), Qrv::PathFindResultOk);
    ASSERT_EQ(directionsOf(diagonal).size(), 2u);
    // The directions from NorthEast on are diagonal. A diagonal step costs three times a straight
    // one, so one step of cost 3 loses to two of cost 1.
    for (const Direction step : directionsOf(diagonal))
        EXPECT_LT(step, Qrv::NorthEast);
    // East then south and south then east cost the same, so the test accepts either and checks
    // where they lead.
    EXPECT_EQ(walk(Position(100, 100, 7), directionsOf(diagonal)), Position(101, 101, 7));
}

TEST_F(PathFindingTest, TooFarOnceTheNodesOutnumberTheComplexity)
{
    // A row one square wide from 10 to 30: twenty steps over 21 squares, with no side branches to
    // add nodes.
    recordRow(50, 10, 30);
    const Position start(10, 50, 7), goal(30, 50, 7);
    EXPECT_EQ(g_map.findPath(start, goal, 0, 0), std::make_tuple(Directions(), Qrv::PathFindResultTooFar));
    // a corridor makes one node a pass: the goal's is the 21st
    EXPECT_EQ(resultOf(g_map.findPath(start, goal, 19, 0)), Qrv::PathFindResultTooFar);
    // With 21 allowed, the goal's own node still counts as within the limit, and the path is the
    // twenty steps east.
    EXPECT_EQ(g_map.findPath(start, goal, 21, 0), std::make_tuple(Directions(20, Qrv::East), Qrv::PathFindResultOk));
}

TEST_F(PathFindingTest, NoWayWhenTheReachableSquaresRunOut)
{
    recordRow(50, 10, 20);
    // Replaces the middle square of the row, and squares without a record are closed when no flag
    // is set. The search therefore runs dry long before 1000 nodes and must say NoWay, not TooFar.
    record(Position(15, 50, 7), Seen | NotWalkable);
    EXPECT_EQ(g_map.findPath(Position(10, 50, 7), Position(20, 50, 7), 1000, 0),
              std::make_tuple(Directions(), Qrv::PathFindResultNoWay));
}

TEST_F(PathFindingTest, NeighboursOffTheMapAreNeverEntered)
{
    // column 0 broken at row 2, column 1 a wall: the only way round is column -1, which unseen
    // squares would make passable if it were on the map
    for (int y = 0; y <= 4; ++y) {
        // Row 2 of column 0 separates the start at row 1 from the goal at row 3, while column 1 is
        // closed along the whole stretch.
        record(Position(0, y, 7), y == 2 ? Seen | NotWalkable : Seen);
        record(Position(1, y, 7), Seen | NotWalkable);
    }
    EXPECT_EQ(g_map.findPath(Position(0, 1, 7), Position(0, 3, 7), 1000, AllowNull),
              std::make_tuple(Directions(), Qrv::PathFindResultNoWay));
    // The goal itself is off the map, next to the start, and AllowNull must not open it.
    EXPECT_EQ(g_map.findPath(Position(0, 1, 7), Position(-1, 1, 7), 1000, AllowNull),
              std::make_tuple(Directions(), Qrv::PathFindResultNoWay));
    // The same step the other way round: a start off the map leads nowhere either.
    EXPECT_EQ(g_map.findPath(Position(-1, 1, 7), Position(0, 1, 7), 1000, AllowNull),
              std::make_tuple(Directions(), Qrv::PathFindResultNoWay));
}

// A corridor along row 100 from x 110 to 120 under the centre (100, 100, 7): tiles up to x 116,
// which the map is aware of, minimap records beyond. One square of it is changed.
struct CorridorCase {
    std::string name;
    // 113 lies in range of the centre, 118 beyond it, and 120 is the goal.
    int x;
    // what is done to the square
    std::function<void(const Position&)> change;
    int flags;
    Qrv::PathFindResult expected;
};

class CorridorTest : public PathFindingTest, public testing::WithParamInterface<CorridorCase>
{
};

// Returns a function instead of changing the map at once, because the test values are built before
// any fixture is set up. The id is captured by value since the outer call has ended by the time
// the inner one runs.
const auto withTile = [](int id) { return [id](const Position& pos) { g_map.addThing(Item::create(id), pos, -1); }; };
const auto withRecord = [](uint8 flags) {
    // Written straight to the minimap, so it can also record a square in range, where the search
    // is expected to pay it no heed.
    return [flags](const Position& pos) { g_minimap.updateTile(pos, MinimapTile{flags, 255, 10}); };
};
// a creature on ground of speed 100; one that blocks also makes the tile not walkable
const auto withCreature = [](bool passable) {
    return [passable](const Position& pos) {
        // A new creature is made when the change is applied, so test cases share none.
        const CreaturePtr walker(new Creature);
        walker->setPassable(passable);
        g_map.addThing(Item::create(115), pos, -1);
        g_map.addThing(walker, pos, -1);
    };
};
// Gives the square an open tile and a record that may say otherwise, which shows which of the two
// the search believes.
const auto tileUnderRecord = [](uint8 flags) {
    return [flags](const Position& pos) {
        g_map.addThing(Item::create(115), pos, -1);
        g_minimap.updateTile(pos, MinimapTile{flags, 255, 10});
    };
};
// Leaves the square with neither tile nor record, since the test skips it when it lays the
// corridor.
const auto untouched = [](const Position&) {};

TEST_P(CorridorTest, TheChangedSquareIsJudgedFromTheMapInRangeAndFromTheMinimapBeyond)
{
    const CorridorCase& c = GetParam();
    // Must come before the loop, because isAwareOfPosition answers relative to this centre.
    g_map.setCentralPosition(Position(100, 100, 7));
    for (int x = 110; x <= 120; ++x) {
        const Position pos(x, 100, 7);
        // Left out so that the change meets a bare square; ground laid here first would decide the
        // cases that expect none.
        if (x == c.x) continue;
        if (g_map.isAwareOfPosition(pos))
            ground(pos);
        else
            record(pos, Seen);
    }
    const Position changed(c.x, 100, 7);
    c.change(changed);
    const auto found = g_map.findPath(Position(110, 100, 7), Position(120, 100, 7), 5000, c.flags);
    EXPECT_EQ(resultOf(found), c.expected);
    if (c.expected == Qrv::PathFindResultOk) {
        // The straight row costs ten steps of 1. Even where AllowNull opens squares beside it,
        // leaving and coming back costs more, so the directions are fixed.
        EXPECT_EQ(directionsOf(found), Directions(10, Qrv::East));
    }
}

// In range the tile decides and the record is ignored; beyond, the record decides even over a
// tile. A square in range without a tile opens to AllowNonWalkable with AllowNonPathable, but not
// to AllowNull, which concerns squares without a record. The goal is treated apart: being not
// pathable does not close it, and being not walkable closes it even when AllowNonWalkable is
// given.
INSTANTIATE_TEST_SUITE_P(
    Squares, CorridorTest,
    testing::Values(
        CorridorCase{"aware tile", 113, withTile(115), 0, Qrv::PathFindResultOk},
        CorridorCase{"aware passable creature", 113, withCreature(true), 0, Qrv::PathFindResultNoWay},
        CorridorCase{"aware passable creature allowed", 113, withCreature(true), AllowCreatures, Qrv::PathFindResultOk},
        CorridorCase{"aware blocking creature allowed", 113, withCreature(false), AllowCreatures,
                     Qrv::PathFindResultNoWay},
        CorridorCase{"aware blocking creature not walkable allowed", 113, withCreature(false), AllowNonWalkable,
                     Qrv::PathFindResultNoWay},
        CorridorCase{"aware blocking creature both allowed", 113, withCreature(false),
                     AllowCreatures | AllowNonWalkable, Qrv::PathFindResultOk},
        CorridorCase{"aware not walkable", 113, withTile(101), 0, Qrv::PathFindResultNoWay},
        CorridorCase{"aware not walkable allowed", 113, withTile(101), AllowNonWalkable, Qrv::PathFindResultOk},
        CorridorCase{"aware tile over a blocked record", 113, tileUnderRecord(Seen | NotWalkable), 0,
                     Qrv::PathFindResultOk},
        CorridorCase{"aware without tile over a record", 113, withRecord(Seen), 0, Qrv::PathFindResultNoWay},
        CorridorCase{"aware without tile unseen allowed", 113, untouched, AllowNull, Qrv::PathFindResultNoWay},
        CorridorCase{"aware without tile allowed", 113, untouched, AllowNonWalkable | AllowNonPathable,
                     Qrv::PathFindResultOk},
        CorridorCase{"beyond tile under a blocked record", 118, tileUnderRecord(Seen | NotWalkable), 0,
                     Qrv::PathFindResultNoWay},
        CorridorCase{"beyond seen", 118, withRecord(Seen), 0, Qrv::PathFindResultOk},
        CorridorCase{"beyond unseen", 118, untouched, 0, Qrv::PathFindResultNoWay},
        CorridorCase{"beyond unseen allowed", 118, untouched, AllowNull, Qrv::PathFindResultOk},
        CorridorCase{"beyond not walkable", 118, withRecord(Seen | NotWalkable), 0, Qrv::PathFindResultNoWay},
        CorridorCase{"beyond not walkable bit alone", 118, withRecord(NotWalkable), 0, Qrv::PathFindResultNoWay},
        CorridorCase{"beyond not walkable bit alone allowed", 118, withRecord(NotWalkable), AllowNonWalkable,
                     Qrv::PathFindResultOk},
        CorridorCase{"beyond not walkable allowed", 118, withRecord(Seen | NotWalkable), AllowNonWalkable,
                     Qrv::PathFindResultOk},
        CorridorCase{"beyond not pathable", 118, withRecord(Seen | NotPathable), 0, Qrv::PathFindResultNoWay},
        CorridorCase{"beyond not pathable bit alone", 118, withRecord(NotPathable), 0, Qrv::PathFindResultNoWay},
        CorridorCase{"beyond not pathable bit alone allowed", 118, withRecord(NotPathable), AllowNonPathable,
                     Qrv::PathFindResultOk},
        CorridorCase{"beyond not pathable allowed", 118, withRecord(Seen | NotPathable), AllowNonPathable,
                     Qrv::PathFindResultOk},
        CorridorCase{"goal unseen", 120, untouched, 0, Qrv::PathFindResultNoWay},
        CorridorCase{"goal unseen allowed", 120, untouched, AllowNull, Qrv::PathFindResultOk},
        CorridorCase{"goal not pathable", 120, withRecord(Seen | NotPathable), 0, Qrv::PathFindResultOk},
        CorridorCase{"goal not walkable", 120, withRecord(Seen | NotWalkable), AllowNonWalkable | AllowNull,
                     Qrv::PathFindResultNoWay}),
    CaseByName());

// An independent shortest-path search over a small grid of minimap records, for the costs the
// search must reach: a step into a square costs its speed / 100, three times that diagonally.
class GridReference
{
public:
    static constexpr int Side = 24, Origin = 1000;

    // Besides filling its own table this writes the grid into g_minimap, so building one is what
    // sets the scene. The minimap should be cleaned first, since squares already seen keep their
    // records when a default one arrives.
    explicit GridReference(unsigned seed, int flags) : m_flags(flags)
    {
        // The standard fixes the numbers mt19937 yields for a seed, so a failing seed can be run
        // again with the same grid.
        std::mt19937 random(seed);
        // Five entries in eight are open, one is not pathable, one not walkable and one unseen,
        // which leaves most grids connected but full of detours.
        const uint8 kinds[] = {Seen, Seen, Seen, Seen, Seen, Seen | NotPathable, Seen | NotWalkable, 0};
        // Speeds run from 10 to 39, so a straight step costs 1.0 to 3.9. Braces evaluate from left
        // to right, so the kind is drawn before the speed.
        for (int i = 0; i < Side * Side; ++i)
            m_squares.push_back({kinds[random() % std::size(kinds)], 255, uint8(10 + random() % 30)});
        // Runs one square past the grid on each side to lay the ring.
        for (int y = -1; y <= Side; ++y)
            for (int x = -1; x <= Side; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < Side && y < Side;
                // a ring no flag combination of these tests crosses keeps the search in
                g_minimap.updateTile(at(x, y), inside ? m_squares[size_t(y * Side + x)]
                                                      : MinimapTile{Seen | NotPathable | NotWalkable, 255, 10});
            }
    }
    // Maps a cell of the grid to its square on floor 7; the ring's cells at -1 and 24 are valid
    // arguments too.
    static Position at(int x, int y) { return Position(Origin + x, Origin + y, 7); }

    // infinity where the goal cannot be reached
    double cheapest(int fromX, int fromY, int toX, int toY) const
    {
        // Infinity marks a cell not reached yet, and it is what remains for a goal that cannot be
        // reached.
        std::vector<double> costs(m_squares.size(), std::numeric_limits<double>::infinity());
        using Entry = std::pair<double, int>;
        // std::greater turns the queue around so that the cheapest entry is on top.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        costs[size_t(fromY * Side + fromX)] = 0;
        open.push({0, fromY * Side + fromX});
        while (!open.empty()) {
            const auto [cost, index] = open.top();
            open.pop();
            // A cell whose cost drops is pushed again and its older entry stays in the queue. This
            // skips such leftovers, which are dearer than the cost now known.
            if (cost > costs[size_t(index)]) continue;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    // Cells are numbered row by row: with a side of 24, index 50 is x 2, y 2.
                    const int x = index % Side + dx, y = index / Side + dy;
                    // The bounds have to be tested before the cell is looked up in the table.
                    if ((dx == 0 && dy == 0) || x < 0 || y < 0 || x >= Side || y >= Side) continue;
                    const MinimapTile& square = m_squares[size_t(y * Side + x)];
                    if (!enterable(square, x == toX && y == toY)) continue;
                    // The price is that of the square entered, not the one left. A stored speed of
                    // 15 means 150 and costs 1.5 straight or 4.5 diagonally.
                    const double next = cost + (dx != 0 && dy != 0 ? 3 : 1) * square.speed * 10 / 100.0;
                    if (next < costs[size_t(y * Side + x)]) {
                        costs[size_t(y * Side + x)] = next;
                        open.push({next, y * Side + x});
                    }
                }
        }
        return costs[size_t(toY * Side + toX)];
    }
    // the cost of walking the directions, infinity where a step is not allowed
    double costOf(int fromX, int fromY, const Directions& directions, int toX, int toY) const
    {
        Position pos = at(fromX, fromY);
        double cost = 0;
        for (const Direction direction : directions) {
            pos = pos.translatedToDirection(direction);
            const int x = pos.x - Origin, y = pos.y - Origin;
            // A path that leaves the grid is priced as infinite, and leaving here keeps the lookup
            // below inside the table.
            if (x < 0 || y < 0 || x >= Side || y >= Side) return std::numeric_limits<double>::infinity();
            const MinimapTile& square = m_squares[size_t(y * Side + x)];
            if (!enterable(square, x == toX && y == toY)) return std::numeric_limits<double>::infinity();
            cost += (direction >= Qrv::NorthEast ? 3 : 1) * square.speed * 10 / 100.0;
        }
        // A path of allowed steps that ends anywhere but at the goal counts as no path.
        return pos == at(toX, toY) ? cost : std::numeric_limits<double>::infinity();
    }
    // Asked about the goal before cheapest is trusted: the search refuses a goal that is not
    // walkable whatever the flags, while enterable would let it pass with AllowNonWalkable.
    bool standable(int x, int y) const { return !m_squares[size_t(y * Side + x)].hasFlag(MinimapTileNotWalkable); }

private:
    // Unseen squares depend on AllowNull alone and are dealt with first, since having no flags
    // they would pass the tests below. For seen ones the goal is excused from being pathable but
    // not from being walkable.
    bool enterable(const MinimapTile& square, bool goal) const
    {
        if (square.flags == 0) return (m_flags & AllowNull) != 0;
        if (!goal && square.hasFlag(MinimapTileNotPathable) && !(m_flags & AllowNonPathable)) return false;
        return !square.hasFlag(MinimapTileNotWalkable) || (m_flags & AllowNonWalkable);
    }

    int m_flags;
    // Row by row, Side squares to a row, so cell (x, y) is at y * Side + x.
    std::vector<MinimapTile> m_squares;
};

TEST_F(PathFindingTest, PathsOverRandomGroundCostTheLeastAStepMayCost)
{
    // There are no creatures on these grids, so AllowCreatures must give the same outcome as no
    // flag. Seeds take the sets in turn: seed 1 gets AllowNull and seed 5 gets 0.
    const int flagSets[] = {0, AllowNull, AllowNonPathable, AllowNonWalkable | AllowNull, AllowCreatures};
    int found = 0, refused = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        const int flags = flagSets[seed % std::size(flagSets)];
        // Has to precede the grid, or seen squares of the last seed could survive where this one
        // has unseen ones.
        g_minimap.clean();
        const GridReference grid(seed, flags);
        // Seeded differently from the grid, so the trips do not repeat the numbers that laid the
        // squares.
        std::mt19937 random(seed * 7919);
        for (int trip = 0; trip < 8; ++trip) {
            const int fx = int(random() % 24), fy = int(random() % 24), tx = int(random() % 24),
                      ty = int(random() % 24);
            // Such a trip is answered with SamePosition and has no cost to compare.
            if (fx == tx && fy == ty) continue;
            SCOPED_TRACE(testing::Message()
                         << "seed " << seed << " from " << fx << ',' << fy << " to " << tx << ',' << ty);
            // The limit is far above the 576 squares of the grid, so TooFar cannot hide a missing
            // path.
            const auto path = g_map.findPath(GridReference::at(fx, fy), GridReference::at(tx, ty), 100000, flags);
            const double best =
                grid.standable(tx, ty) ? grid.cheapest(fx, fy, tx, ty) : std::numeric_limits<double>::infinity();
            // No path in the reference means the search has to report NoWay with an empty list,
            // not merely some failure.
            if (std::isinf(best)) {
                EXPECT_EQ(path, std::make_tuple(Directions(), Qrv::PathFindResultNoWay));
                ++refused;
                continue;
            }
            ASSERT_EQ(resultOf(path), Qrv::PathFindResultOk);
            // Costs are compared and not directions, because several paths can be equally cheap.
            // The tolerance absorbs rounding from adding steps in a different order.
            EXPECT_NEAR(grid.costOf(fx, fy, directionsOf(path), tx, ty), best, 1e-3);
            ++found;
        }
    }
    // both kinds of trip were tried
    EXPECT_GT(found, 50);
    // These lower bounds keep the test from passing when the grids turn out all open or all
    // closed.
    EXPECT_GT(refused, 5);
}

TEST_F(PathFindingTest, ScriptsGetTheDirectionsAndTheResult)
{
    g_map.setCentralPosition(Position(100, 100, 7));
    for (int x = 100; x <= 102; ++x)
        ground(Position(x, 100, 7));
    // Positions are passed as tables, and the two parts of the C++ tuple arrive in the script as
    // two separate values.
    run("dirs, result = g_map.findPath({x = 100, y = 100, z = 7}, {x = 102, y = 100, z = 7}, 100, 0)");
    // The script sees plain numbers: East is 1 and Ok is 0.
    EXPECT_EQ(evalString("table.concat(dirs, ',') .. ' ' .. result"), "1,1 0");
    run("dirs, result = g_map.findPath({x = 100, y = 100, z = 7}, {x = 100, y = 100, z = 7}, 100, 0)");
    // An empty list comes through as a table of length 0, not nil, and SamePosition is 1.
    EXPECT_EQ(evalString("#dirs .. ' ' .. result"), "0 1");
}

// The search in slices: driven steady time for the slices' deadline, g_clock for the dispatcher.
class PathSlicesTest : public PathFindingTest
{
protected:
    struct Answers {
        // Keeps a list instead of the last answer, so a search that answered twice would be
        // noticed.
        std::vector<std::tuple<Directions, Qrv::PathFindResult>> calls;
        // when the first came, in ms
        int64 at = -1;
    };

    void SetUp() override
    {
        PathFindingTest::SetUp();
        // A fresh object for the test, so the count starts at zero and at is still unset.
        m_answers = std::make_shared<Answers>();
    }

    // a search whose answers go to m_answers while *going holds
    void start(const Position& from, const Position& to, int maxComplexity, int flags,
               const std::shared_ptr<bool>& going = std::make_shared<bool>(true))
    {
        // The callback holds the answers weakly, so a search that is still scheduled does not keep
        // them alive.
        const std::weak_ptr<Answers> answers = m_answers;
        g_map.findPathAsync(
            from, to, maxComplexity, flags,
            [answers](const Directions& directions, Qrv::PathFindResult result) {
                const auto into = answers.lock();
                into->calls.emplace_back(directions, result);
                // Only the first answer sets the time; later searches in the same test leave it
                // alone.
                if (into->at < 0) into->at = g_clock.millis();
            },
            [going] { return *going; });
    }
    // Polls twice a millisecond up to ms: a slice that chained the next at once would show.
    void pollUntil(int64 ms)
    {
        // Starts at the present millisecond and includes the last one, so a call continues where
        // the previous one stopped.
        for (int64 at = g_clock.millis(); at <= ms; ++at) {
            runUntil(at);
            g_dispatcher.poll();
        }
    }
    // a corridor in which the search makes one pass a square, the goal's pass the last
    static Position corridorGoal(int passes)
    {
        // The start square counts as a pass too: 12 passes are the squares 10 to 21 and so eleven
        // steps.
        recordRow(50, 10, 10 + passes - 1);
        return Position(10 + passes - 1, 50, 7);
    }

    // Stands in for the steady clock that ends a slice, so the speed of the machine running the
    // tests has no say in where slices break.
    SimulatedTime m_time;
    std::shared_ptr<Answers> m_answers;
};

TEST_F(PathSlicesTest, TheFirstSliceRunsOneMillisecondAfterTheCallInALaterPoll)
{
    // Even this search, which needs no squares, must not answer from inside the call, so a caller
    // can rely on getting the answer later.
    start(Position(5, 5, 7), Position(5, 5, 7), 100, 0);
    // A poll within the same millisecond; the slice is not due yet.
    g_dispatcher.poll();
    EXPECT_TRUE(m_answers->calls.empty());
    // Goes well past the expected time, so that a second answer would be counted.
    pollUntil(20);
    ASSERT_EQ(m_answers->calls.size(), 1u);
    EXPECT_EQ(m_answers->calls[0], std::make_tuple(Directions(), Qrv::PathFindResultSamePosition));
    EXPECT_EQ(m_answers->at, 1);
}

struct SliceCase {
    // Squares in the corridor, which equals the passes the search needs, and below it the slices
    // they must fill.
    int passes;
    int slices;
};

class PathSliceCountTest : public PathSlicesTest, public testing::WithParamInterface<SliceCase>
{
};

TEST_P(PathSliceCountTest, SlicesOfAtMost128PassesEachInAPollOfItsOwn)
{
    const Position goal = corridorGoal(GetParam().passes);
    start(Position(10, 50, 7), goal, 100000, 0);
    pollUntil(20);
    ASSERT_EQ(m_answers->calls.size(), 1u);
    // A slice runs each millisecond from the first on, so the time of the answer equals the number
    // of slices. 300 passes take 128, 128 and 44 and are answered at 3 ms.
    EXPECT_EQ(m_answers->at, GetParam().slices);
    // Cutting the search into slices must not change what it finds.
    EXPECT_EQ(m_answers->calls[0], g_map.findPath(Position(10, 50, 7), goal, 100000, 0));
}

// 128 and 129 lie on either side of the limit of one slice, and 256 fills two exactly without
// starting a third.
INSTANTIATE_TEST_SUITE_P(Passes, PathSliceCountTest,
                         testing::Values(SliceCase{2, 1}, SliceCase{128, 1}, SliceCase{129, 2}, SliceCase{256, 2},
                                         SliceCase{300, 3}),
                         [](const testing::TestParamInfo<SliceCase>& info) {
                             // SliceCase carries no name, so one is made from its passes, in
                             // letters, digits and underscores as GoogleTest asks.
                             return std::to_string(info.param.passes) + "_passes";
                         });

TEST_F(PathSlicesTest, TheSteadyClockReachingTheDeadlineEndsASliceEarly)
{
    // a reading costs 250 us: the deadline set, three passes fit before the fourth reading
    m_time.setCostPerReading(250);
    const Position goal = corridorGoal(12);
    start(Position(10, 50, 7), goal, 100000, 0);
    pollUntil(20);
    ASSERT_EQ(m_answers->calls.size(), 1u);
    // Twelve passes at three a slice make four slices, far fewer passes than the count limit would
    // allow, so it is the clock that ended them.
    EXPECT_EQ(m_answers->at, 4);
    EXPECT_EQ(std::get<0>(m_answers->calls[0]), Directions(11, Qrv::East));
}

TEST_F(PathSlicesTest, APredicateTurnedFalseMeansNoAnswerEverAndTheSearchGoes)
{
    // 300 passes need three slices, so after the first millisecond the search is still under way
    // when the predicate turns.
    const Position goal = corridorGoal(300);
    const auto going = std::make_shared<bool>(true);
    start(Position(10, 50, 7), goal, 100000, 0, going);
    pollUntil(1);
    *going = false;
    // Goes far beyond the 3 ms at which the answer would have been due.
    pollUntil(30);
    EXPECT_TRUE(m_answers->calls.empty());
    // nothing scheduled holds the search, its predicate included
    EXPECT_EQ(going.use_count(), 1);

    // False from the beginning and with start equal to goal: even an answer that needs no search
    // is held back.
    const auto never = std::make_shared<bool>(false);
    start(Position(10, 50, 7), Position(10, 50, 7), 100, 0, never);
    // The clock already stands at 30 ms, so the end has to lie later for the new search to get its
    // turn.
    pollUntil(40);
    EXPECT_TRUE(m_answers->calls.empty());
    // The count is back to the test's own pointer, which shows that the dropped search released
    // its copies.
    EXPECT_EQ(never.use_count(), 1);
}

TEST_F(PathSlicesTest, AnswersEqualThoseOfTheSearchAtOnce)
{
    const int flagSets[] = {0, AllowNull, AllowNonPathable | AllowNonWalkable};
    int64 answered = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const int flags = flagSets[seed % std::size(flagSets)];
        g_minimap.clean();
        // Built for its effect on the minimap; its own shortest-path search is not used here, as
        // findPath is the measure.
        const GridReference grid(seed, flags);
        std::mt19937 random(seed);
        for (int trip = 0; trip < 6; ++trip) {
            const Position from = GridReference::at(int(random() % 24), int(random() % 24)),
                           to = GridReference::at(int(random() % 24), int(random() % 24));
            // a small complexity makes some searches too far
            const int maxComplexity = trip % 2 ? 60 : 100000;
            SCOPED_TRACE(testing::Message() << "seed " << seed << " trip " << trip);
            start(from, to, maxComplexity, flags);
            // The clock carries on from trip to trip, so the time allowed is counted from now.
            pollUntil(g_clock.millis() + 30);
            // One answer more than after the last trip, neither none nor two; stopping here keeps
            // back() off an empty list.
            ASSERT_EQ(m_answers->calls.size(), size_t(++answered));
            // The plain search runs over the same unchanged minimap with the same limit, so
            // directions and result must agree, TooFar included.
            EXPECT_EQ(m_answers->calls.back(), g_map.findPath(from, to, maxComplexity, flags));
        }
    }
}

} // namespace
