// A message of 10,000 item records (stacks of coins) and one of 1,000 unknown-creature records read
// by the protocol's readers, which make the items and creatures and put the creatures into the
// map, against bare InputMessage reads of the same fields. Goal: at most 3 times the bare reads.
#include "BenchRatio.h"
#include "SmallGame.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/Map.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

constexpr int ItemCount = 10000;
constexpr int CreatureCount = 1000;
// the small file's one outfit
constexpr int LookType = 1;
constexpr uint32 FirstMonster = 0x40000000;

// the two messages: the records would not fit into one
std::string itemRecords, creatureRecords;

void add8(std::string& out, int value)
{
    out += char(uint8(value));
}

void add16(std::string& out, int value)
{
    add8(out, value);
    add8(out, value >> 8);
}

void add32(std::string& out, uint32 value)
{
    add16(out, int(value & 0xFFFF));
    add16(out, int(value >> 16));
}

std::string makeItemRecords()
{
    std::string out;
    for (int i = 0; i < ItemCount; ++i) {
        add16(out, bench::CoinsId);
        add16(out, 1 + i % 100);
    }
    return out;
}

// Health, direction, outfit (a byte look type and four colours), light, speed, skull, shield,
// vocation emblem, aura flags and the unpassable byte: the record at 860 without those features.
std::string makeCreatureRecords()
{
    std::string out;
    for (int i = 0; i < CreatureCount; ++i) {
        add16(out, ProtocolGame::UnknownCreatureMarker);
        // each forgets the one of its id read before, so the map holds a thousand at most
        add32(out, FirstMonster + uint32(i));
        add32(out, FirstMonster + uint32(i));
        const std::string name = "Monster " + std::to_string(i);
        add16(out, int(name.size()));
        out += name;
        for (const int value : {100, 2, LookType, 10, 20, 30, 40, 5, 215})
            add8(out, value);
        add16(out, 220);
        for (int field = 0; field < 5; ++field)
            add8(out, 0);
    }
    return out;
}

bool setUp()
{
    bench::setUpSmallGame();
    g_map.init();
    for (const Qrv::GameFeature feature :
         {Qrv::GameThingMarks, Qrv::GameItemPhaseByte, Qrv::GameLookTypeU16, Qrv::GameAddons, Qrv::GameMounts,
          Qrv::GameCreatureEmblems, Qrv::GameCreatureIcons, Qrv::GameCapitalizedNames})
        g_versions.setFeature(feature, false);
    itemRecords = makeItemRecords();
    creatureRecords = makeCreatureRecords();
    return true;
}

void ensureSetUp()
{
    static const bool ready = setUp();
    (void)ready;
}

InputMessagePtr message(const std::string& records)
{
    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(records);
    return msg;
}

// the items alone, the creatures alone, or both
enum Part { Items = 1, Creatures = 2, Both = 3 };

void readOurs(ProtocolGame& protocol, int part)
{
    if (part & Items) {
        const InputMessagePtr items = message(itemRecords);
        for (int i = 0; i < ItemCount; ++i)
            benchmark::DoNotOptimize(protocol.getItem(items, 0).get());
        if (!items->eof()) std::abort();
    }
    if (part & Creatures) {
        const InputMessagePtr creatures = message(creatureRecords);
        for (int i = 0; i < CreatureCount; ++i)
            benchmark::DoNotOptimize(protocol.getCreature(creatures, 0).get());
        if (!creatures->eof()) std::abort();
    }
}

void readBare(int part)
{
    uint64 sum = 0;
    if (part & Items) {
        const InputMessagePtr items = message(itemRecords);
        for (int i = 0; i < ItemCount; ++i)
            sum += items->getU16() + items->getU16();
        if (!items->eof()) std::abort();
    }
    if (part & Creatures) {
        const InputMessagePtr creatures = message(creatureRecords);
        for (int i = 0; i < CreatureCount; ++i) {
            sum += creatures->getU16() + creatures->getU32() + creatures->getU32();
            sum += creatures->getString().size();
            for (int field = 0; field < 9; ++field)
                sum += creatures->getU8();
            sum += creatures->getU16();
            for (int field = 0; field < 5; ++field)
                sum += creatures->getU8();
        }
        if (!creatures->eof()) std::abort();
    }
    benchmark::DoNotOptimize(sum);
}

int recordsOf(int part)
{
    return (part & Items ? ItemCount : 0) + (part & Creatures ? CreatureCount : 0);
}

void BM_Records(benchmark::State& state)
{
    ensureSetUp();
    const ProtocolGamePtr protocol(new ProtocolGame);
    const int part = int(state.range(0));
    for (auto _ : state)
        readOurs(*protocol, part);
    g_map.clean();
    state.SetItemsProcessed(int64(state.iterations()) * recordsOf(part));
}
BENCHMARK(BM_Records)->Arg(Items)->Arg(Creatures)->Arg(Both)->Unit(benchmark::kMicrosecond);

void BM_BareReads(benchmark::State& state)
{
    ensureSetUp();
    const int part = int(state.range(0));
    for (auto _ : state)
        readBare(part);
    state.SetItemsProcessed(int64(state.iterations()) * recordsOf(part));
}
BENCHMARK(BM_BareReads)->Arg(Items)->Arg(Creatures)->Arg(Both)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(
        argc, argv,
        {{"BM_Records/1", "BM_BareReads/1"}, {"BM_Records/2", "BM_BareReads/2"}, {"BM_Records/3", "BM_BareReads/3"}});
}
