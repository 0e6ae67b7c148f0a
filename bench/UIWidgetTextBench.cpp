// A frame of 1,000 labels whose text and rects did not change, against the frame after every label
// moved: the glyph quads of an unchanged label are kept, so its frame is one buffer draw a label,
// while a moved label lays its text out again. The painter only counts, so what is measured is
// the widgets' work, not the driver's. Needs an X display (xvfb-run): the glyph sheet is a
// texture. The font is the sample font the build draws.
#include "BenchRatio.h"
#include "api/framework/UiApi.h"
#include "foundation/ApplicationIdentity.h"
#include "foundation/EventDispatcher.h"
#include "foundation/ResourceManager.h"
#include "graphics/FontManager.h"
#include "graphics/Graphics.h"
#include "platform/PlatformWindow.h"
#include "platform/sdl/SDLWindow.h"
#include "script/LuaInterface.h"
#include "support/RecordingPainter.h"
#include "ui/UIWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int Labels = 1000;

struct Scene {
    std::vector<UIWidgetPtr> labels;

    Scene()
    {
        // The window and graphics come up once: the rounds of both benchmarks interleave, and a
        // window brought up again does not always get its context back.
        static const bool graphicsUp = [] {
            g_appIdentity.setCompactName("Vorlan Client");
            g_window = std::make_unique<SDLWindow>();
            g_window->init();
            g_resources.init(nullptr);
            g_resources.addSearchPath(QRV_SAMPLE_DIR);
            g_graphics.init();
            g_graphics.resize(g_window->getSize());
            g_fonts.importFont("/fonts/sans-mono-14");
            return true;
        }();
        (void)graphicsUp;
        g_lua.init();
        registerUIWidgetClass();
        for (int i = 0; i < Labels; ++i) {
            const UIWidgetPtr label(new UIWidget);
            label->setRect(Rect(Point(i % 10 * 120, i / 10 * 10), Size(120, 20)));
            label->setText("Label number " + std::to_string(i));
            labels.push_back(label);
        }
        g_dispatcher.poll();
    }
    ~Scene()
    {
        for (const UIWidgetPtr& label : labels)
            label->destroy();
        labels.clear();
        g_dispatcher.poll();
        g_lua.terminate();
    }

    void drawFrame()
    {
        for (const UIWidgetPtr& label : labels)
            label->draw(label->getRect(), Fw::ForegroundPane);
    }

    // by one pixel and back, so the labels stay where they were
    void moveAll(int step)
    {
        for (const UIWidgetPtr& label : labels)
            label->move(label->getX() + step, label->getY());
        g_dispatcher.poll();
    }
};

void BM_UnchangedTextFrame(benchmark::State& state)
{
    Scene labels;
    RecordingPainter painter(false);
    labels.drawFrame();
    for (auto _ : state)
        labels.drawFrame();
    benchmark::DoNotOptimize(painter.getCallCount());
}
BENCHMARK(BM_UnchangedTextFrame)->Unit(benchmark::kMicrosecond);

void BM_MovedTextFrame(benchmark::State& state)
{
    Scene labels;
    RecordingPainter painter(false);
    int step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        labels.moveAll(step);
        step = -step;
        state.ResumeTiming();
        labels.drawFrame();
    }
    benchmark::DoNotOptimize(painter.getCallCount());
}
BENCHMARK(BM_MovedTextFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, {{"BM_UnchangedTextFrame", "BM_MovedTextFrame"}});
}
