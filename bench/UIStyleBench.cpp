// A button style of 15 keys and two state blocks given to 1,000 and to 10,000 sibling widgets
// with setStyle, then the hover state switched on and off on every one (each switch applies the
// state blocks again). The tenfold set should take about ten times as long: a step that grows
// with the siblings already styled would show as a ratio far above 10. The reference sets the
// same values through the widgets' setters in a plain loop: what styles add is the cloning,
// reading and state matching of markup.
#include "TenfoldBench.h"
#include "WidgetScripts.h"
#include "foundation/EventDispatcher.h"
#include "foundation/qvml/QVMLDocument.h"
#include "script/LuaInterface.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

namespace
{

const char* const ButtonStyle = "BenchButton < UIWidget\n"
                                "  size: 80 20\n"
                                "  color: #dfdfdf\n"
                                "  background-color: #333333\n"
                                "  border: 1 #777777\n"
                                "  margin: 2 4\n"
                                "  padding: 3\n"
                                "  opacity: 0.9\n"
                                "  rotation: 0\n"
                                "  icon-color: #ffffff\n"
                                "  icon-align: left\n"
                                "  icon-offset: 2 0\n"
                                "  background-offset: 1 1\n"
                                "  focusable: true\n"
                                "  phantom: false\n"
                                "  clipping: false\n"
                                "  $hover:\n"
                                "    background-color: #555555\n"
                                "    border-color: #aaaaaa\n"
                                "  $pressed:\n"
                                "    background-color: #222222\n"
                                "    opacity: 1\n";

void importButtonStyle()
{
    std::istringstream in(ButtonStyle);
    g_ui.importStyleFromQVML(QVMLDocument::parse(in, "/bench/button.qvui")->children().at(0));
}

// the siblings are made outside the measured time
std::vector<UIWidgetPtr> makeSiblings(const UIWidgetPtr& parent, int count)
{
    std::vector<UIWidgetPtr> widgets;
    widgets.reserve(count);
    for (int i = 0; i < count; ++i) {
        widgets.emplace_back(new UIWidget);
        parent->addChild(widgets.back());
    }
    g_dispatcher.poll();
    return widgets;
}

void discard(const UIWidgetPtr& parent)
{
    parent->destroy();
    g_dispatcher.poll();
}

double styleAndHover(int count)
{
    const UIWidgetPtr parent(new UIWidget);
    // focus moving from sibling to sibling would be measured as well
    parent->setAutoFocusPolicy(Fw::AutoFocusNone);
    const std::vector<UIWidgetPtr> widgets = makeSiblings(parent, count);
    const double millis = bench::millisOf([&] {
        for (const UIWidgetPtr& widget : widgets)
            widget->setStyle("BenchButton");
        for (bool hovered : {true, false})
            for (const UIWidgetPtr& widget : widgets)
                widget->setState(Fw::HoverState, hovered);
        // the geometry events and the layout pass that the keys asked for
        g_dispatcher.poll();
    });
    benchmark::DoNotOptimize(widgets.back()->getBackgroundColor());
    discard(parent);
    return millis;
}

void setButtonLook(UIWidget& widget, const Color& background, const Color& border, float opacity)
{
    widget.setBackgroundColor(background);
    widget.setBorderColor(border);
    widget.setOpacity(opacity);
}

double plainSetters(int count)
{
    const UIWidgetPtr parent(new UIWidget);
    parent->setAutoFocusPolicy(Fw::AutoFocusNone);
    const std::vector<UIWidgetPtr> widgets = makeSiblings(parent, count);
    const double millis = bench::millisOf([&] {
        for (const UIWidgetPtr& widget : widgets) {
            widget->setSize(Size(80, 20));
            widget->setColor(Color(uint8(0xdf), 0xdf, 0xdf));
            widget->setBorderWidth(1);
            setButtonLook(*widget, Color(uint8(0x33), 0x33, 0x33), Color(uint8(0x77), 0x77, 0x77), 0.9f);
            widget->setMarginVertical(2);
            widget->setMarginHorizontal(4);
            widget->setPadding(3);
            widget->setRotation(0);
            widget->setIconColor(Color::white);
            widget->setIconAlign(Fw::AlignLeftCenter);
            widget->setIconOffset(Point(2, 0));
            widget->setBackgroundOffset(Point(1, 1));
            widget->setFocusable(true);
            widget->setPhantom(false);
            widget->setClipping(false);
        }
        for (const UIWidgetPtr& widget : widgets)
            setButtonLook(*widget, Color(uint8(0x55), 0x55, 0x55), Color(uint8(0xaa), 0xaa, 0xaa), 0.9f);
        // the base has no border colour to go back to
        for (const UIWidgetPtr& widget : widgets)
            widget->setBackgroundColor(Color(uint8(0x33), 0x33, 0x33));
        g_dispatcher.poll();
    });
    benchmark::DoNotOptimize(widgets.back()->getBackgroundColor());
    discard(parent);
    return millis;
}

void BM_StyleAndHoverSiblings(benchmark::State& state)
{
    bench::startWidgetScripts();
    importButtonStyle();
    const bench::TenfoldTimes times = bench::runTenfold(state, styleAndHover, plainSetters);
    g_ui.clearStyles();
    g_lua.terminate();
    // each widget: the style, then the blocks on hover and once more when it ends
    const double applications = 3.0 * (1000 + 10000) * static_cast<double>(state.iterations());
    state.counters["applications_per_s"] = applications / ((times.small + times.large) / 1000.0);
}
BENCHMARK(BM_StyleAndHoverSiblings)->Unit(benchmark::kMillisecond);

} // namespace
