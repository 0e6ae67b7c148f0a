// The path search over a 1000 × 1000 grid of seen, walkable minimap squares of ground speed 100,
// against Boost.Graph's A* on the same grid with the same eight neighbours, costs 1 and 3 and
// Euclidean heuristic; Boost's graph is built before timing. Cases: an open 200-square path, a
// maze stopped at 50,000 nodes, corner to corner at 10^6. Goal: at most Boost's time for equal
// path costs. Printed once: the memory both take at 10^6, and the search in slices at 60 frames a
// second: its longest slice against 128 passes of the search at once, and its latency in frames.
#include "BenchRatio.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "game/world/PathSearch.h"

#include <benchmark/benchmark.h>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace
{

// Builds one test grid twice, as minimap tiles for our search and as a sparse graph for Boost,
// with both sides sharing isWall so that they see the same walls. A Trip names the grid, the two
// ends and the node limit, and goes to both searches. BM_FindPath compares the two costs before it
// times anything. The recorded minimap is global state, so recordGrid has to run before any search
// of ours. The program prints its memory and slice figures first, then runs the benchmarks and
// their ratios.
constexpr int Side = 1000, Origin = 1000, MazeNodes = 50000, AllNodes = 1000000;

enum class Grid { Open, Maze };

// the maze: every fourth column a wall, open at the top and the bottom by turns
bool isWall(Grid grid, int x, int y)
{
    // Only columns 3, 7, 11 and so on can be walls, which leaves corridors three squares wide.
    if (grid == Grid::Open || x % 4 != 3) return false;
    // Column 3 gives 3 / 4 = 0, even, so its gap is at y = 0; column 7 gives 1, odd, so its gap is
    // at y = 999. A path has to run the full height of the grid between one gap and the next.
    return (x / 4) % 2 == 0 ? y != 0 : y != Side - 1;
}

// Ends are grid coordinates from 0 to 999, which at() shifts by Origin; maxComplexity is the node
// limit given to both searches.
struct Trip {
    Grid grid;
    int fromX, fromY, toX, toY, maxComplexity;
};

constexpr Trip OpenTrip{Grid::Open, 400, 500, 600, 500, AllNodes};
// The goal column is no wall, as 998 % 4 is 2, but it lies behind 249 walls. With about 3,000
// squares to a corridor, 50,000 nodes fill some 17 of them, so the search stops at its limit.
constexpr Trip MazeTrip{Grid::Maze, 0, 500, 998, 500, MazeNodes};
constexpr Trip CornerTrip{Grid::Open, 0, 0, 999, 999, AllNodes};

Position at(int x, int y)
{
    return Position(Origin + x, Origin + y, 7);
}

void recordGrid(Grid grid)
{
    // Grid(-1) equals neither grid, so the first call always records. Later calls for the same
    // grid return at once, which spares a million tile updates whenever a benchmark function is
    // entered again. This holds only while nothing else changes g_minimap.
    static Grid recorded = Grid(-1);
    if (recorded == grid) return;
    recorded = grid;
    g_minimap.clean();
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            g_minimap.updateTile(at(x, y),
                                 MinimapTile{uint8(isWall(grid, x, y) ? MinimapTileWasSeen | MinimapTileNotWalkable
                                                                      : MinimapTileWasSeen),
                                             30, 10});
}

double costOf(const std::vector<Qrv::Direction>& directions)
{
    double cost = 0;
    // Relies on the enum placing the diagonal directions from NorthEast onwards, after the
    // straight ones.
    for (const Qrv::Direction direction : directions)
        cost += direction >= Qrv::NorthEast ? 3 : 1;
    return cost;
}

struct EdgeCost {
    float weight;
};
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, EdgeCost>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct BoostGrid {
    Graph graph;
    std::vector<Vertex> predecessors;
    std::vector<float> distances, ranks;
    std::vector<boost::default_color_type> colors;

    // Square (x, y) is vertex y * Side + x, so (400, 500) is 500400. Walls get no incoming edges,
    // which is enough to make them unreachable.
    explicit BoostGrid(Grid grid)
    {
        std::vector<std::pair<Vertex, Vertex>> edges;
        std::vector<EdgeCost> costs;
        // With y outside and x inside, the edges come out in rising order of their source vertex,
        // as edges_are_sorted requires; swapping the loops would break the graph. Each cost is
        // pushed together with its edge because the two lists are matched by index.
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                for (int i = -1; i <= 1; ++i)
                    for (int j = -1; j <= 1; ++j) {
                        const int nx = x + i, ny = y + j;
                        if ((i == 0 && j == 0) || nx < 0 || ny < 0 || nx >= Side || ny >= Side) continue;
                        if (isWall(grid, nx, ny)) continue;
                        edges.emplace_back(Vertex(y * Side + x), Vertex(ny * Side + nx));
                        costs.push_back({i != 0 && j != 0 ? 3.0f : 1.0f});
                    }
        graph = Graph(boost::edges_are_sorted, edges.begin(), edges.end(), costs.begin(), Vertex(Side * Side));
        // Sized once here so that a search need not allocate them. astar_search resets all four
        // for every vertex when it starts, so nothing has to be cleared between runs.
        predecessors.resize(Side * Side);
        distances.resize(Side * Side);
        ranks.resize(Side * Side);
        colors.resize(Side * Side);
    }
    // Distances are counted twice to take in the ranks, which have the same type and size.
    size_t bytes() const
    {
        return graph.m_forward.m_rowstart.capacity() * sizeof(graph.m_forward.m_rowstart[0]) +
               graph.m_forward.m_column.capacity() * sizeof(Vertex) +
               graph.m_forward.m_edge_properties.capacity() * sizeof(EdgeCost) +
               predecessors.capacity() * sizeof(Vertex) + distances.capacity() * sizeof(float) * 2 +
               colors.capacity() * sizeof(boost::default_color_type);
    }
};

// The first call builds both graphs, whichever is asked for, so it belongs outside timed code.
const BoostGrid& boostGrid(Grid grid)
{
    static BoostGrid open(Grid::Open), maze(Grid::Maze);
    return grid == Grid::Open ? open : maze;
}

// Boost's A* has no return value for an early stop, so the visitor leaves it by throwing one of
// these two types.
struct Reached {
};
struct TooMany {
};

// Turns a vertex number back into a square: 500600 is x = 600, y = 500. The estimate never exceeds
// the real cost, since a straight step covers 1 at cost 1 and a diagonal about 1.41 at cost 3, so
// the path found stays the cheapest.
class Euclidean : public boost::astar_heuristic<Graph, float>
{
public:
    explicit Euclidean(Vertex goal) : m_x(float(goal % Side)), m_y(float(goal / Side)) {}
    float operator()(Vertex v) const
    {
        const float dx = float(v % Side) - m_x, dy = float(v / Side) - m_y;
        return std::sqrt(dx * dx + dy * dy);
    }

private:
    float m_x, m_y;
};

// The goal is tested when a vertex leaves the queue, because its distance is final by then; at
// discovery a cheaper way might still turn up. The start counts as discovered too, so a limit of
// 50,000 throws at the 50,001st vertex. The count is never reset, so each search needs a new
// Stopper.
class Stopper : public boost::default_astar_visitor
{
public:
    Stopper(Vertex goal, int limit) : m_goal(goal), m_limit(limit) {}
    void examine_vertex(Vertex v, const Graph&)
    {
        if (v == m_goal) throw Reached();
    }
    void discover_vertex(Vertex, const Graph&)
    {
        if (++m_discovered > m_limit) throw TooMany();
    }

private:
    Vertex m_goal;
    int m_limit;
    int m_discovered = 0;
};

// the path's cost, infinity when stopped before the goal
float boostSearch(BoostGrid& grid, const Trip& trip)
{
    const Vertex start = Vertex(trip.fromY * Side + trip.fromX), goal = Vertex(trip.toY * Side + trip.toX);
    const auto index = boost::get(boost::vertex_index, grid.graph);
    try {
        boost::astar_search(grid.graph, start, Euclidean(goal),
                            boost::predecessor_map(boost::make_iterator_property_map(grid.predecessors.data(), index))
                                .distance_map(boost::make_iterator_property_map(grid.distances.data(), index))
                                .rank_map(boost::make_iterator_property_map(grid.ranks.data(), index))
                                .color_map(boost::make_iterator_property_map(grid.colors.data(), index))
                                .weight_map(boost::get(&EdgeCost::weight, grid.graph))
                                .visitor(Stopper(goal, trip.maxComplexity)));
    } catch (const Reached&) {
        return grid.distances[goal];
    } catch (const TooMany&) {
    }
    // Reached at the node limit, and also if the queue runs empty without meeting the goal.
    return std::numeric_limits<float>::infinity();
}

// Gives infinity for every result but Ok, to match what boostSearch returns for a stopped search.
double ourCost(const Trip& trip)
{
    const auto [directions, result] =
        g_map.findPath(at(trip.fromX, trip.fromY), at(trip.toX, trip.toY), trip.maxComplexity, 0);
    return result == Qrv::PathFindResultOk ? costOf(directions) : std::numeric_limits<double>::infinity();
}

void BM_FindPath(benchmark::State& state, Trip trip)
{
    recordGrid(trip.grid);
    // The search writes to the property arrays, hence the cast; the grids themselves are not
    // declared const.
    BoostGrid& reference = const_cast<BoostGrid&>(boostGrid(trip.grid));
    const double ours = ourCost(trip), theirs = double(boostSearch(reference, trip));
    // Exact comparison works because costs are sums of 1 and 3, small enough for a float to hold
    // exactly. In the maze both sides are infinity, which compares equal. After SkipWithError the
    // timed loop below does not run.
    if (ours != theirs) {
        std::fprintf(stderr, "costs: ours %.3f, Boost's %.3f\n", ours, theirs);
        state.SkipWithError("the path costs differ");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            g_map.findPath(at(trip.fromX, trip.fromY), at(trip.toX, trip.toY), trip.maxComplexity, 0));
}
BENCHMARK_CAPTURE(BM_FindPath, open, OpenTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindPath, maze, MazeTrip)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindPath, corner, CornerTrip)->Unit(benchmark::kMillisecond);

void BM_BoostAstar(benchmark::State& state, Trip trip)
{
    BoostGrid& reference = const_cast<BoostGrid&>(boostGrid(trip.grid));
    for (auto _ : state)
        benchmark::DoNotOptimize(boostSearch(reference, trip));
}
BENCHMARK_CAPTURE(BM_BoostAstar, open, OpenTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoostAstar, maze, MazeTrip)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoostAstar, corner, CornerTrip)->Unit(benchmark::kMillisecond);

using SteadyClock = std::chrono::steady_clock;

double microsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
}

// Drives PathSearch by hand: begin once, then pass until no current node is left. The bytes are
// read at the end, while the search still holds its storage.
void printMemory()
{
    recordGrid(CornerTrip.grid);
    PathSearch search(at(CornerTrip.fromX, CornerTrip.fromY), at(CornerTrip.toX, CornerTrip.toY), AllNodes, 0);
    if (!search.begin()) std::abort();
    while (search.hasCurrent())
        search.pass();
    std::printf("memory at 10^6: ours %.1f MB for %d nodes, Boost %.1f MB (graph and its property maps)\n",
                double(search.getReservedBytes()) / 1e6, search.getNodeCount(),
                double(boostGrid(CornerTrip.grid).bytes()) / 1e6);
}

// 128 passes of the search at once: the mean and the longest window
std::pair<double, double> oneShotWindows()
{
    PathSearch search(at(MazeTrip.fromX, MazeTrip.fromY), at(MazeTrip.toX, MazeTrip.toY), MazeTrip.maxComplexity, 0);
    if (!search.begin()) std::abort();
    double total = 0, longest = 0;
    int windows = 0;
    while (search.hasCurrent()) {
        const auto start = SteadyClock::now();
        // The last window may run out before 128 passes, yet it counts as a whole one in the mean.
        for (int i = 0; i < 128 && search.hasCurrent(); ++i)
            search.pass();
        const double took = microsSince(start);
        total += took;
        longest = std::max(longest, took);
        ++windows;
    }
    return {total / windows, longest};
}

void printSlices()
{
    // Both the search at once and the sliced one read the minimap, so the maze must be in place
    // before either starts.
    recordGrid(MazeTrip.grid);
    const auto [mean, longestWindow] = oneShotWindows();
    bool answered = false;
    g_map.findPathAsync(
        at(MazeTrip.fromX, MazeTrip.fromY), at(MazeTrip.toX, MazeTrip.toY), MazeTrip.maxComplexity, 0,
        [&answered](const std::vector<Qrv::Direction>&, Qrv::PathFindResult) { answered = true; }, [] { return true; });
    std::vector<double> slices;
    // Each turn is one frame: move the clock, poll, and time the poll. The number of slices is
    // therefore the latency in frames, and only the callback ends the loop.
    while (!answered) {
        // Multiplying before dividing keeps rounding from adding up: frame 1 is at 16,666
        // microseconds, frame 2 at 33,333 and frame 60 at exactly 1,000,000.
        g_clock.update(int64(slices.size() + 1) * 1000000 / 60);
        const auto start = SteadyClock::now();
        g_dispatcher.poll();
        slices.push_back(microsSince(start));
    }
    std::sort(slices.begin(), slices.end());
    // With an even count this takes the upper of the two middle values, such as the sixth of ten.
    const double longest = slices.back(), median = slices[slices.size() / 2];
    std::printf("slices at 60 frames a second, maze of %d nodes: latency %zu frames; slices %.1f us median, %.1f us "
                "longest; 128 passes at once %.1f us on average, %.1f us at most; ratios: median slice / mean %.2f, "
                "longest slice / longest %.2f\n",
                MazeNodes, slices.size(), median, longest, mean, longestWindow, median / mean, longest / longestWindow);
}

} // namespace

int main(int argc, char** argv)
{
    printMemory();
    printSlices();
    // Names must match the registered function and case exactly; ours stands first in each pair,
    // Boost's second.
    return bench::runWithRatios(argc, argv,
                                {{"BM_FindPath/open", "BM_BoostAstar/open"},
                                 {"BM_FindPath/maze", "BM_BoostAstar/maze"},
                                 {"BM_FindPath/corner", "BM_BoostAstar/corner"}});
}
