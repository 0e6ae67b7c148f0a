#include "foundation/qvml/QVMLDocument.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace
{

// About 10 MB of style-like markup: modules of panels, each panel with keyed values, a block,
// an inline list, list items and a nested label.
const std::string& largeDocument()
{
    static const std::string text = [] {
        std::string out;
        for (int module = 0; out.size() < 10 * 1024 * 1024; ++module) {
            out += "Module" + std::to_string(module) + "\n  name: module " + std::to_string(module) + "\n";
            for (int panel = 0; panel < 150; ++panel) {
                const std::string id = std::to_string(panel);
                out += "  Panel" + id +
                       " < UIWidget\n"
                       "    id: panel" +
                       id +
                       "\n"
                       "    size: 200 100\n"
                       "    anchors.fill: parent\n"
                       "    text: |\n"
                       "      first line\n"
                       "      second line\n"
                       "    items: [a, \"b, c\", d]\n"
                       "    - first\n"
                       "    - ~\n"
                       "    enabled: true\n"
                       "    Label\n"
                       "      text: \"quoted \\\"text\\\"\"\n"
                       "      color: #ff0000ff\n";
            }
        }
        return out;
    }();
    return text;
}

QVMLDocumentPtr parse(const std::string& text)
{
    std::istringstream in(text);
    return QVMLDocument::parse(in, "/bench.qvml");
}

void BM_ParseLargeDocument(benchmark::State& state)
{
    const std::string& text = largeDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseLargeDocument)->Unit(benchmark::kMillisecond);

// One node with a distinct key on every line: the cost must grow with the size, not its square.
void BM_ParseWideDocument(benchmark::State& state)
{
    std::string text;
    for (int64_t key = 0; key < state.range(0); ++key)
        text += "key" + std::to_string(key) + ": value\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseWideDocument)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

void BM_EmitLargeDocument(benchmark::State& state)
{
    const QVMLDocumentPtr doc = parse(largeDocument());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = doc->emit();
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_EmitLargeDocument)->Unit(benchmark::kMillisecond);

} // namespace
