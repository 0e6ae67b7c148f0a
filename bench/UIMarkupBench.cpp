// A window of 1,000 widgets loaded from a .qvui file with loadUI: the file declares a panel and a
// label style, and describes the window with nine panels of 110 labels, each label with its own
// id and place. Reported in widgets per second. The reference reads the same file into markup
// and builds the same tree through the widgets' setters in a plain loop: what loading adds is
// finding the styles, cloning and merging them per widget, and reading their keys.
#include "TenfoldBench.h"
#include "WidgetScripts.h"
#include "foundation/EventDispatcher.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "script/LuaInterface.h"
#include "support/ScratchDir.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

constexpr int Panels = 9;
constexpr int LabelsPerPanel = 110;
constexpr int Widgets = 1 + Panels + Panels * LabelsPerPanel;

std::string windowText()
{
    std::string text = "BenchPanel < UIWidget\n"
                       "  size: 300 200\n"
                       "  background-color: #202020\n"
                       "  border: 1 #808080\n"
                       "  padding: 4\n"
                       "BenchLabel < UIWidget\n"
                       "  size: 60 12\n"
                       "  color: #e0e0e0\n"
                       "  margin: 1\n"
                       "  phantom: true\n"
                       "UIWidget\n"
                       "  id: window\n"
                       "  size: 640 480\n";
    for (int p = 0; p < Panels; ++p) {
        text += "  BenchPanel\n    id: panel" + std::to_string(p) + "\n";
        for (int l = 0; l < LabelsPerPanel; ++l)
            text += "    BenchLabel\n      id: label" + std::to_string(l) +
                    "\n      pos: " + std::to_string(l % 5 * 60) + " " + std::to_string(l / 5 * 12) + "\n";
    }
    return text;
}

void discard(const UIWidgetPtr& window)
{
    if (!window || window->getChildCount() != Panels) std::abort();
    window->destroy();
    g_dispatcher.poll();
}

double loadWindow(const UIWidgetPtr& parent)
{
    UIWidgetPtr window;
    const double millis = bench::millisOf([&] {
        window = g_ui.loadUI("/window", parent);
        // the geometry events and layout passes of the building
        g_dispatcher.poll();
    });
    discard(window);
    return millis;
}

UIWidgetPtr addPlain(const UIWidgetPtr& parent, const std::string& id)
{
    const UIWidgetPtr widget(new UIWidget);
    parent->addChild(widget);
    widget->setId(id);
    return widget;
}

// the same tree as the file describes, from the same markup read by hand
double buildByHand(const UIWidgetPtr& parent)
{
    UIWidgetPtr window;
    const double millis = bench::millisOf([&] {
        const QVMLDocumentPtr document = QVMLDocument::parse("/window.qvui");
        benchmark::DoNotOptimize(document.get());
        window = addPlain(parent, "window");
        window->setSize(Size(640, 480));
        for (int p = 0; p < Panels; ++p) {
            const UIWidgetPtr panel = addPlain(window, "panel" + std::to_string(p));
            panel->setSize(Size(300, 200));
            panel->setBackgroundColor(Color(uint8(0x20), 0x20, 0x20));
            panel->setBorderWidth(1);
            panel->setBorderColor(Color(uint8(0x80), 0x80, 0x80));
            panel->setPadding(4);
            for (int l = 0; l < LabelsPerPanel; ++l) {
                const UIWidgetPtr label = addPlain(panel, "label" + std::to_string(l));
                label->setSize(Size(60, 12));
                label->setColor(Color(uint8(0xe0), 0xe0, 0xe0));
                label->setMargin(1);
                label->setPhantom(true);
                label->setPosition(Point(l % 5 * 60, l / 5 * 12));
            }
        }
        g_dispatcher.poll();
    });
    discard(window);
    return millis;
}

void BM_LoadThousandWidgetWindow(benchmark::State& state)
{
    const ScratchDir dir;
    dir.write("window.qvui", windowText());
    g_resources.init(nullptr);
    if (!g_resources.addSearchPath(dir.path())) std::abort();
    bench::startWidgetScripts();
    const UIWidgetPtr parent(new UIWidget);
    double loaded = 0, plain = 0;
    for (auto _ : state) {
        g_ui.clearStyles();
        loaded += loadWindow(parent);
        plain += buildByHand(parent);
    }
    parent->destroy();
    g_dispatcher.poll();
    g_ui.clearStyles();
    g_lua.terminate();
    g_resources.terminate();
    const double runs = static_cast<double>(state.iterations());
    state.counters["widgets"] = Widgets;
    state.counters["ms_load"] = loaded / runs;
    state.counters["widgets_per_s"] = Widgets * runs / (loaded / 1000.0);
    state.counters["plain_ms"] = plain / runs;
    state.counters["plain_widgets_per_s"] = Widgets * runs / (plain / 1000.0);
    state.counters["ours_per_plain"] = loaded / plain;
}
BENCHMARK(BM_LoadThousandWidgetWindow)->Unit(benchmark::kMillisecond);

} // namespace
