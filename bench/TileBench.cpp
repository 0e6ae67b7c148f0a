// A floor of 1000 × 1000 tiles, each given a ground and two items and emptied again, against
// the same floor whose tiles keep their lists in plain std::vectors and follow the same rules:
// the heap bytes a tile costs, and the time to fill the floor and empty it. Goals: at most the
// bytes of the vector tiles, at most 1.5 times their time.
#include "BenchRatio.h"
#include "SmallGame.h"
#include "game/assets/GameVersions.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

constexpr int Side = 1000;
constexpr int Floor = 7;
using bench::CoinsId;
using bench::GroundId;
using bench::WallId;

// A tile as it would be with plain vectors: the same fields, the same stack order.
class VectorTile : public LuaObject
{
public:
    explicit VectorTile(const Position& position) : m_position(position) {}

    // the rules of Tile::addThing and Tile::removeThing over vectors
    void addThing(const ThingPtr& thing)
    {
        if (thing->isEffect()) {
            m_effects.push_back(thing);
        } else {
            const int priority = thing->getStackPriority();
            const bool afterEquals = priority <= 3 || (priority == 4 && g_versions.getClientVersion() > 853);
            const auto at = std::find_if(m_things.begin(), m_things.end(), [&](const ThingPtr& other) {
                const int otherPriority = other->getStackPriority();
                return afterEquals ? otherPriority > priority : otherPriority >= priority;
            });
            m_things.insert(at, thing);
            if (thing->isCreature()) ++m_creatureCount;
            if (m_things.size() > Tile::MaxThings) {
                const ThingPtr pushedOut = m_things[Tile::MaxThings];
                removeThing(pushedOut);
                if (pushedOut == thing) return;
            }
        }
        thing->setPosition(m_position);
        thing->onAppear();
        // the floor holds nothing translucent: the light check costs its test only
        if (thing->isTranslucent()) std::abort();
    }
    bool removeThing(const ThingPtr& thing)
    {
        const ThingPtr held = thing;
        bool found = false;
        if (held->isEffect()) {
            const auto it = std::find(m_effects.begin(), m_effects.end(), held);
            found = it != m_effects.end();
            if (found) m_effects.erase(it);
        } else {
            const auto it = std::find(m_things.begin(), m_things.end(), held);
            found = it != m_things.end();
            if (found) {
                if (held->isCreature()) --m_creatureCount;
                m_things.erase(it);
            }
        }
        held->onDisappear();
        if (held->isTranslucent()) std::abort();
        return found;
    }

private:
    std::vector<CreaturePtr> m_walkingCreatures;
    std::vector<ThingPtr> m_effects;
    std::vector<ThingPtr> m_things;
    Position m_position;
    uint8 m_drawElevation = 0;
    uint8 m_minimapColor = 0;
    uint8 m_creatureCount = 0;
    uint16 m_lavaVisualId = 0;
    int64 m_lavaVisualEnd = 0;
    uint32 m_flags = 0;
    uint32 m_houseId = 0;
    bool m_selected = false;
};
using VectorTilePtr = stdext::shared_object_ptr<VectorTile>;

// the floor of vector tiles, kept as the map keeps its own
class VectorFloor
{
public:
    VectorTilePtr& at(const Position& pos) { return m_blocks[TileBlock::keyOf(pos)][TileBlock::indexOf(pos)]; }
    void clear() { m_blocks.clear(); }

private:
    std::unordered_map<uint32, std::array<VectorTilePtr, TileBlock::Size>> m_blocks;
};

VectorFloor referenceFloor;
// shared by every tile: the bytes measured are the tiles' own
ItemPtr ground, wall, coins;

bool setUp()
{
    bench::setUpSmallGame();
    ground = Item::create(GroundId);
    wall = Item::create(WallId);
    coins = Item::create(CoinsId);
    return true;
}

void ensureSetUp()
{
    static const bool ready = setUp();
    (void)ready;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

template <class Place> void eachPosition(Place&& place)
{
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            place(Position(x, y, Floor));
}

void buildOurs()
{
    eachPosition([](const Position& pos) {
        const TilePtr tile = g_map.createTile(pos);
        tile->addThing(ground, Tile::StackByPriority);
        tile->addThing(wall, Tile::StackByPriority);
        tile->addThing(coins, Tile::StackByPriority);
    });
}

void buildReference()
{
    eachPosition([](const Position& pos) {
        VectorTilePtr& tile = referenceFloor.at(pos);
        tile = VectorTilePtr(new VectorTile(pos));
        tile->addThing(ground);
        tile->addThing(wall);
        tile->addThing(coins);
    });
}

// the heap bytes per tile of a floor built and kept until measured
template <class Build, class Drop> double bytesPerTile(Build&& build, Drop&& drop)
{
    const size_t before = heapInUse();
    build();
    const double bytes = double(heapInUse() - before) / (double(Side) * Side);
    drop();
    return bytes;
}

void reportBytes()
{
    ensureSetUp();
    const double ours = bytesPerTile(buildOurs, [] { g_map.terminate(); });
    const double reference = bytesPerTile(buildReference, [] { referenceFloor.clear(); });
    std::printf("bytes per tile: %.1f, with vectors %.1f, ratio %.2f\n", ours, reference, ours / reference);
    std::fflush(stdout);
}

void emptyOurs()
{
    eachPosition([](const Position& pos) {
        const TilePtr& tile = g_map.getTile(pos);
        tile->removeThing(coins);
        tile->removeThing(wall);
        tile->removeThing(ground);
    });
    g_map.terminate();
}

void emptyReference()
{
    eachPosition([](const Position& pos) {
        const VectorTilePtr& tile = referenceFloor.at(pos);
        tile->removeThing(coins);
        tile->removeThing(wall);
        tile->removeThing(ground);
    });
    referenceFloor.clear();
}

void BM_TileFloor(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state) {
        buildOurs();
        emptyOurs();
    }
    state.SetItemsProcessed(int64(state.iterations()) * Side * Side);
}
BENCHMARK(BM_TileFloor)->Unit(benchmark::kMillisecond);

void BM_VectorTileFloor(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state) {
        buildReference();
        emptyReference();
    }
    state.SetItemsProcessed(int64(state.iterations()) * Side * Side);
}
BENCHMARK(BM_VectorTileFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    reportBytes();
    return bench::runWithRatios(argc, argv, {{"BM_TileFloor", "BM_VectorTileFloor"}});
}
