// What the render profile costs the main loop: the processor time of 300 frames of the sample's
// login window (its init.lua in the build's work directory, with the game's script names as the
// program has them, on the window under the X server, with the foreground cached as the sample
// asks) with VORLAN_RENDER_PROFILE present against the same frames without it. The background
// limit is lifted, so that the loop draws frame after frame and its sleeps do not blur the
// measure. Run under Xvfb: xvfb-run -a build/bench/bench_render_profile
#include "BenchRatio.h"
#include "SampleProgram.h"
#include "ui/GraphicalApplication.h"
#include "ui/UIWidget.h"

#include <cstdlib>

namespace
{

enum { FramesPerRun = 300 };

// Counts the frames drawn, ending the loop at the last one: the runs hold the same frames on
// both sides, whatever the time each takes.
class FrameEnd : public UIWidget
{
public:
    void drawSelf(Fw::DrawPane drawPane) override
    {
        if ((drawPane & Fw::BackgroundPane) && ++m_frames == FramesPerRun) g_app.exit();
    }
    void restart() { m_frames = 0; }

private:
    int m_frames = 0;
};

stdext::shared_object_ptr<FrameEnd> g_frameEnd;

void BM_SampleWindowFrames(benchmark::State& state)
{
    const bool profiling = state.range(0) != 0;
    for (auto _ : state) {
        if (profiling)
            setenv("VORLAN_RENDER_PROFILE", "1", 1);
        else
            unsetenv("VORLAN_RENDER_PROFILE");
        g_frameEnd->restart();
        g_app.run();
    }
    unsetenv("VORLAN_RENDER_PROFILE");
}
BENCHMARK(BM_SampleWindowFrames)->ArgName("profiling")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    unsetenv("VORLAN_RENDER_PROFILE");
    if (!bench::startSample<FrameEnd>(argv[0])) return 1;
    g_frameEnd = stdext::shared_object_ptr<FrameEnd>(new FrameEnd);
    bench::drawEveryFrame(g_frameEnd);

    const int result = bench::runWithRatios(
        argc, argv,
        {{"BM_SampleWindowFrames/profiling:1/iterations:1", "BM_SampleWindowFrames/profiling:0/iterations:1"}});
    g_frameEnd = nullptr;
    bench::endSample();
    return result;
}
