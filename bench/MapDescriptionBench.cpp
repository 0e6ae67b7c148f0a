// A full map description (opcode 100) of the default aware area, 32 x 18 tiles on each of floors
// 7 to 0, with a ground, a wall and a stack of coins on every tile of floor 7 and the rest
// skipped: about 5.8 KB read by ProtocolGame::parseMessage into the map, against a plain memcpy
// of the same bytes. The profiled runs read the render profile's opcode time for each message
// beside the benchmark's own. Goals: under 2 ms a message and at least 2.5 MB/s.
#include "BenchRatio.h"
#include "SmallGame.h"
#include "foundation/EventDispatcher.h"
#include "foundation/RenderProfile.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

constexpr int Width = 32, Height = 18, Floors = 8;
constexpr int CentreX = 1000, CentreY = 1000;
// an end marker counts at most this many empty tiles after its own
constexpr int MaxSkip = 255;

std::string g_description;

void add16(std::string& out, int value)
{
    out += char(uint8(value));
    out += char(uint8(value >> 8));
}

// Floor 7's tiles with their three things, then end markers over the empty floors above, each
// covering itself and the 255 after it.
std::string makeDescription()
{
    std::string out(1, char(ProtocolGame::ServerFullMap));
    add16(out, CentreX);
    add16(out, CentreY);
    out += char(7);
    const int tiles = Width * Height;
    int empty = (Floors - 1) * tiles;
    for (int tile = 0; tile < tiles; ++tile) {
        add16(out, bench::GroundId);
        add16(out, bench::WallId);
        add16(out, bench::CoinsId);
        add16(out, 1 + tile % 100);
        const int skip = tile + 1 < tiles ? 0 : std::min(empty, MaxSkip);
        add16(out, ProtocolGame::TileEndMarker | skip);
    }
    empty -= std::min(empty, MaxSkip);
    while (empty > 0) {
        const int skip = std::min(empty - 1, MaxSkip);
        add16(out, ProtocolGame::TileEndMarker | skip);
        empty -= skip + 1;
    }
    return out;
}

bool setUp()
{
    bench::setUpSmallGame();
    g_map.init();
    g_description = makeDescription();
    return true;
}

void ensureSetUp()
{
    static const bool ready = setUp();
    (void)ready;
}

// one message as it arrives, parsed; the scripts' events of it run
void parseOnce(ProtocolGame& protocol)
{
    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(g_description);
    protocol.parseMessage(msg);
    if (!msg->eof()) std::abort();
    g_dispatcher.poll();
}

void checkMap()
{
    // every tile of floor 7 with its three things, nothing on the floors above
    if (g_map.getTiles(7).size() != std::size_t(Width * Height) || !g_map.getTiles(0).empty()) std::abort();
}

// with the render profile on, its opcode time a message goes beside the benchmark's as a counter
void BM_MapDescription(benchmark::State& state)
{
    ensureSetUp();
    const ProtocolGamePtr protocol(new ProtocolGame);
    const bool profiled = state.range(0) != 0;
    RenderProfile::g_renderProfile.enabled = profiled;
    RenderProfile::resetFrameStats(RenderProfile::g_renderProfile.stats);
    for (auto _ : state)
        parseOnce(*protocol);
    if (profiled) {
        const RenderProfile::Stats& stats = RenderProfile::g_renderProfile.stats;
        if (stats.opcodes != state.iterations()) std::abort();
        state.counters["profile_ms"] = double(stats.opcodeTimeNs) / 1e6 / double(stats.opcodes);
    }
    RenderProfile::g_renderProfile.enabled = false;
    checkMap();
    g_map.clean();
    state.SetBytesProcessed(int64(state.iterations()) * int64(g_description.size()));
}
BENCHMARK(BM_MapDescription)->ArgName("profiled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheBytes(benchmark::State& state)
{
    ensureSetUp();
    std::string copy(g_description.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), g_description.data(), g_description.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64(state.iterations()) * int64(g_description.size()));
}
BENCHMARK(BM_MemcpyOfTheBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ensureSetUp();
    std::printf("full map description: %zu bytes, %d tiles\n", g_description.size(), Width * Height * Floors);
    return bench::runWithRatios(argc, argv, {{"BM_MapDescription/profiled:0", "BM_MemcpyOfTheBytes"}});
}
