// 1000 creatures walking back and forth for 60 simulated seconds, polled every millisecond,
// against the dispatcher running as many bare events as the walks took. Goals: at most 33 walk
// events a step, at most twice the time of a bare event per update. A step of d ms updated every
// d div 32 ms until d has passed takes ceil(d / (d div 32)) events: 32 for a multiple of 32 ms,
// but 34 for this run's 600 ms (every 18 ms); the count is taken over the steps that ended.
#include "BenchRatio.h"
#include "ScratchResources.h"
#include "api/framework/FrameworkApi.h"
#include "api/game/GameApi.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Tile.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/Seeds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int Walkers = 1000;
constexpr int64 SimulatedMillis = 60 * 1000;
constexpr int GroundId = 100;
constexpr int Speed = 250;

class CountedCreature;
// the walkers whose step ended at the last poll
std::vector<CountedCreature*> g_stepEnded;

// counts the updates of its steps and tells when one ends
class CountedCreature : public Creature
{
public:
    void updateWalk() override
    {
        ++updates;
        ++m_stepUpdates;
        Creature::updateWalk();
    }
    void terminateWalk() override
    {
        Creature::terminateWalk();
        if (counting) {
            ++endedSteps;
            endedStepUpdates += m_stepUpdates;
        }
        m_stepUpdates = 0;
        g_stepEnded.push_back(this);
    }
    static inline int64 updates = 0;
    // the steps that ended on their own while counting, and their updates
    static inline bool counting = false;
    static inline int64 endedSteps = 0;
    static inline int64 endedStepUpdates = 0;

private:
    int64 m_stepUpdates = 0;
};

// the creature's drawn row flips; its tile stays, which is all a step needs
void stepAgain(CountedCreature& c)
{
    const Position& from = c.getPosition();
    c.walk(Position(from.x, from.y == 0 ? 1 : 0, 7), from);
}

int64 g_now = 0;

void setClock(int64 millis)
{
    g_now = millis;
    g_clock.update(millis * 1000);
}

bool setUp()
{
    bench::mountScratchDirectory();
    g_lua.init();
    registerFrameworkApi();
    registerGameApi();
    g_lua.registerClass<CountedCreature, Creature>();
    g_things.init();
    g_versions.setClientVersion(860);
    const std::string file = fixturegen::datFile(fixturegen::smallDat(), fixturegen::Layout::of(860));
    if (!g_resources.writeFileContents("/bench.dat", file) || !g_things.loadDat("/bench.dat")) std::abort();
    // two rows: every creature steps between its two tiles
    for (int x = 0; x < Walkers; ++x)
        for (int y = 0; y < 2; ++y)
            g_map.createTile(Position(x, y, 7))->addThing(Item::create(GroundId), -1);
    return true;
}

void ensureSetUp()
{
    static const bool ready = setUp();
    (void)ready;
}

struct WalkRun {
    int64 updates = 0;
    int64 endedSteps = 0;
    int64 endedStepUpdates = 0;
    int stepMillis = 0;
};

WalkRun walkFor60Seconds()
{
    std::vector<stdext::shared_object_ptr<CountedCreature>> walkers;
    for (int x = 0; x < Walkers; ++x) {
        const stdext::shared_object_ptr<CountedCreature> c(new CountedCreature);
        c->setSpeed(Speed);
        g_map.getTile(Position(x, 0, 7))->addThing(c, -1);
        walkers.push_back(c);
    }
    WalkRun run;
    CountedCreature::updates = 0;
    CountedCreature::endedSteps = 0;
    CountedCreature::endedStepUpdates = 0;
    CountedCreature::counting = true;
    setClock(g_now + 1);
    for (const auto& c : walkers)
        stepAgain(*c);
    const int64 start = g_now;
    std::vector<CountedCreature*> ended;
    for (int64 ms = start; ms < start + SimulatedMillis; ++ms) {
        setClock(ms);
        g_dispatcher.poll();
        ended.swap(g_stepEnded);
        for (CountedCreature* c : ended)
            stepAgain(*c);
        ended.clear();
    }
    CountedCreature::counting = false;
    run.endedSteps = CountedCreature::endedSteps;
    run.endedStepUpdates = CountedCreature::endedStepUpdates;
    run.stepMillis = walkers[0]->getStepDuration();
    for (const auto& c : walkers) {
        c->stopWalk();
        g_map.removeThing(c);
    }
    // the walkers go with this run
    g_stepEnded.clear();
    setClock(g_now + 1000);
    g_dispatcher.poll();
    run.updates = CountedCreature::updates;
    return run;
}

int64 g_bareEvents = 0;
bool g_bareRunning = false;

// a chain of bare events at the walks' pace, as long as the run lasts
void chain(int delay)
{
    ++g_bareEvents;
    if (g_bareRunning) g_dispatcher.scheduleEvent([delay] { chain(delay); }, delay);
}

int64 bareFor60Seconds(int delay)
{
    g_bareEvents = 0;
    g_bareRunning = true;
    for (int i = 0; i < Walkers; ++i)
        g_dispatcher.scheduleEvent([delay] { chain(delay); }, delay);
    const int64 start = g_now;
    for (int64 ms = start; ms < start + SimulatedMillis; ++ms) {
        setClock(ms);
        g_dispatcher.poll();
    }
    g_bareRunning = false;
    const int64 events = g_bareEvents;
    setClock(g_now + 1000);
    g_dispatcher.poll();
    return events;
}

// what a walker's step takes on the rows' ground, the beat at least
int stepMillis()
{
    const int64 duration = int64(g_map.getTile(Position(0, 0, 7))->getGroundSpeed()) * 1000 / Speed;
    return int(std::max<int64>(duration, 50));
}

void BM_Walking(benchmark::State& state)
{
    ensureSetUp();
    WalkRun run;
    for (auto _ : state)
        run = walkFor60Seconds();
    state.counters["updates"] = double(run.updates);
    // the first update of a step runs within walk, the others are its events
    state.counters["events_per_step"] =
        run.endedSteps > 0 ? double(run.endedStepUpdates - run.endedSteps) / double(run.endedSteps) : 0.0;
    // what updates every d div 32 ms until d ms have passed take
    const int slice = std::max(run.stepMillis / 32, 1);
    state.counters["expected_events"] = (run.stepMillis + slice - 1) / slice;
    state.counters["step_ms"] = run.stepMillis;
    state.counters["s_per_event"] =
        benchmark::Counter(double(run.updates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BareEvents(benchmark::State& state)
{
    ensureSetUp();
    const int delay = std::max(stepMillis() / 32, 1);
    int64 events = 0;
    for (auto _ : state)
        events = bareFor60Seconds(delay);
    state.counters["updates"] = double(events);
    state.counters["s_per_event"] =
        benchmark::Counter(double(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Walking)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareEvents)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // the times of runs of about the same number of events: their ratio is that of an event's time
    return bench::runWithRatios(argc, argv, {{"BM_Walking/iterations:1", "BM_BareEvents/iterations:1"}});
}
