// Typing at the end of a multi-line text edit of 1,000 and of 10,000 characters: each key lays the
// whole text out again, so ten times the text may cost about ten times per key, and a step that
// grows with what came before shows as a ratio far above 10. A key is a typed letter or the
// Backspace that takes it away again, so the text keeps its length. The reference is a plain loop
// doing the least a re-layout must: the string edit and one pass adding up the glyph widths of
// the whole text. Needs an X display (xvfb-run): the glyph sheet is a texture.
#include "BenchFont.h"
#include "BenchRatio.h"

#include "api/framework/FrameworkApi.h"
#include "graphics/BitmapFont.h"
#include "script/LuaInterface.h"
#include "ui/UITextEdit.h"

#include <string>

namespace
{

// The font scene with the script names, which the edit's events need.
struct Scene : bench::FontScene {
    Scene() : FontScene("edit")
    {
        g_lua.init();
        registerFrameworkApi();
    }
    ~Scene() { g_lua.terminate(); }
};

// made by main before the benchmarks run and gone before the process ends
Scene* s_scene = nullptr;
Scene& scene()
{
    return *s_scene;
}

void BM_TypeAtEnd(benchmark::State& state)
{
    Scene& s = scene();
    const UITextEditPtr edit(new UITextEdit);
    edit->setFont(s.font->getName());
    edit->setMultiline(true);
    edit->setRect(Rect(0, 0, Size(400, 300)));
    edit->setText(bench::words(size_t(state.range(0)), 60));
    edit->setCursorPos(-1);
    for (auto _ : state) {
        edit->onKeyText("a");
        edit->onKeyPress(Fw::KeyBackspace, Fw::KeyboardNoModifier, 0);
    }
    state.counters["keys_per_s"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    edit->destroy();
}
BENCHMARK(BM_TypeAtEnd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PlainTypeAtEnd(benchmark::State& state)
{
    const Size* glyphs = scene().font->getGlyphsSize();
    std::string text = bench::words(size_t(state.range(0)), 60);
    const auto relayout = [&] {
        int x = 0;
        for (const char c : text)
            x += glyphs[uint8(c)].width() + 1;
        benchmark::DoNotOptimize(x);
    };
    for (auto _ : state) {
        text += 'a';
        relayout();
        text.pop_back();
        relayout();
    }
    state.counters["keys_per_s"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainTypeAtEnd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    Scene scene;
    s_scene = &scene;
    return bench::runWithRatios(argc, argv,
                                {{"BM_TypeAtEnd/10000", "BM_TypeAtEnd/1000"},
                                 {"BM_TypeAtEnd/1000", "BM_PlainTypeAtEnd/1000"},
                                 {"BM_TypeAtEnd/10000", "BM_PlainTypeAtEnd/10000"}});
}
