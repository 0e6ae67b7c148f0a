// The sample's game in process against the demo server in its load mode (1000 creature moves and
// 200 effects a second): the 95th percentile of the frame time while the player walks to and fro
// beside the same of the idle game, in one run, and how much the resident memory grew from the
// login window to the game. Goals: walking p95 <= 33 ms, growth < 100 MB. Run a Release tree
// under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build-release/bench/bench_demo_game
#include "SampleProgram.h"
#include "foundation/EventDispatcher.h"
#include "game/session/Game.h"
#include "game/session/ProtocolGame.h"
#include "game/world/LocalPlayer.h"
#include "script/LuaInterface.h"
#include "support/GameServerProcess.h"
#include "support/ScratchDir.h"
#include "ui/GraphicalApplication.h"
#include "ui/UIWidget.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

enum { LoginFrames = 60, WarmUpFrames = 60, FramesPerPhase = 1500, MaxWaitFrames = 20000 };

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Times every drawn frame: the login window's first, its resident memory read after them, then
// the login; the idle game, then the player walking east and west, then the loop ends. Before the
// game starts the frames only wait for it; its first frames, which load what the map first shows,
// are not counted.
class FrameClock : public UIWidget
{
public:
    explicit FrameClock(std::function<void()> login) : m_login(std::move(login)) {}

    void drawSelf(Fw::DrawPane drawPane) override
    {
        if (!(drawPane & Fw::BackgroundPane)) return;
        const auto now = std::chrono::steady_clock::now();
        if (++m_loginFrames == LoginFrames) {
            m_loginResident = residentBytes();
            // after the frame: the login makes the game's widgets
            g_dispatcher.addEvent(m_login);
        }
        if (!g_game.isOnline() || m_warmedUp < WarmUpFrames) {
            if (g_game.isOnline()) ++m_warmedUp;
            if (++m_waited == MaxWaitFrames) g_app.exit();
            m_last = now;
            return;
        }
        std::vector<double>& phase = m_idle.size() < FramesPerPhase ? m_idle : m_walking;
        phase.push_back(std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
        if (&phase == &m_walking) walk();
        if (m_walking.size() < FramesPerPhase) return;
        m_gameResident = residentBytes();
        g_app.exit();
    }

    static double p95(std::vector<double> times)
    {
        if (times.empty()) return 0;
        std::sort(times.begin(), times.end());
        return times[times.size() * 95 / 100];
    }

    std::vector<double> m_idle, m_walking;
    long m_loginResident = 0, m_gameResident = 0;
    int m_steps = 0;

private:
    // four steps east, four west, one at a time
    void walk()
    {
        const LocalPlayerPtr player = g_game.getLocalPlayer();
        const Qrv::Direction direction = (m_steps / 4) % 2 ? Qrv::West : Qrv::East;
        if (!player || player->isWalking() || !player->canWalk(direction)) return;
        if (g_game.walk(direction)) ++m_steps;
    }

    std::function<void()> m_login;
    int m_loginFrames = 0;
    int m_waited = 0;
    int m_warmedUp = 0;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

} // namespace

int main(int, char** argv)
{
    ScratchDir scratch;
    GameServerProcess server;
    if (!server.startWith(
            QRV_SOURCE_DIR, scratch / "demo.info",
            {"--demo", "--load", "--manifest", QRV_SAMPLE_DIR "/things/860/things.json", "--run-seconds", "600"})) {
        std::fprintf(stderr, "the demo server did not start: %s\n", server.output().c_str());
        return 1;
    }
    // the sample's settings go to the scratch directory
    setenv("HOME", scratch.path().c_str(), 1);
    if (!bench::startSample<FrameClock>(argv[0])) return 1;
    // The application takes its options from the process's command line, which holds none of
    // the demo's here: the benchmark logs in as init.lua does when it is given them.
    const stdext::shared_object_ptr<FrameClock> clock(new FrameClock([&server] {
        g_lua.callGlobalField("Login", "enterDemo", server.port(), server.info("rsa_n"), server.info("rsa_e"));
    }));
    bench::drawEveryFrame(clock);
    g_app.run();

    const double idle = FrameClock::p95(clock->m_idle), walking = FrameClock::p95(clock->m_walking);
    const bool played = clock->m_walking.size() == FramesPerPhase;
    std::printf("frames: %zu idle, %zu walking (%d steps)\n", clock->m_idle.size(), clock->m_walking.size(),
                clock->m_steps);
    std::printf("frame p95: walking %.2f ms, idle %.2f ms (goal: walking <= 33 ms)\n", walking, idle);
    std::printf("ratio walking / idle = %.2f x\n", idle > 0 ? walking / idle : 0.0);
    std::printf("resident growth from the login window to the game: %.1f MB (goal < 100 MB)\n",
                double(clock->m_gameResident - clock->m_loginResident) / (1024 * 1024));
    clock->destroy();
    bench::endSample();
    return played ? 0 : 1;
}
