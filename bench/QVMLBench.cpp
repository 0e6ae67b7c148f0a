// Parsing and emitting markup: throughput, the heap a parse holds at its peak per byte of text,
// and documents whose siblings share one key, whose cost must grow with their size, not its square.
#include "BenchRatio.h"
#include "foundation/qvml/QVMLDocument.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

namespace
{

// What the allocator has handed out and not taken back, and the most of it since the last reset.
// The benchmarks run on one thread.
std::size_t s_liveBytes = 0;
std::size_t s_peakBytes = 0;

void* countedAllocation(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    s_liveBytes += malloc_usable_size(block);
    s_peakBytes = std::max(s_peakBytes, s_liveBytes);
    return block;
}

void countedRelease(void* block) noexcept
{
    if (!block) return;
    s_liveBytes -= malloc_usable_size(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
void operator delete(void* block) noexcept
{
    countedRelease(block);
}
void operator delete[](void* block) noexcept
{
    countedRelease(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    countedRelease(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    countedRelease(block);
}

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

// Parses the text, keeping the most heap the parse held beyond its input stream per byte of text
// and what the finished tree holds per byte.
void parseCounted(benchmark::State& state, const std::string& text)
{
    double peak = 0;
    double tree = 0;
    for (auto _ : state) {
        std::istringstream in(text);
        const std::size_t before = s_liveBytes;
        s_peakBytes = before;
        QVMLDocumentPtr document = QVMLDocument::parse(in, "/bench.qvml");
        peak = std::max(peak, double(s_peakBytes - before) / double(text.size()));
        tree = std::max(tree, double(s_liveBytes - before) / double(text.size()));
        benchmark::DoNotOptimize(document.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["peak_heap_per_byte"] = peak;
    state.counters["tree_heap_per_byte"] = tree;
}

void BM_ParseLargeDocument(benchmark::State& state)
{
    parseCounted(state, largeDocument());
}
BENCHMARK(BM_ParseLargeDocument)->Unit(benchmark::kMillisecond);

// One node with a distinct key on every line.
void BM_ParseWideDocument(benchmark::State& state)
{
    std::string text;
    for (int64_t key = 0; key < state.range(0); ++key)
        text += "key" + std::to_string(key) + ": value\n";
    parseCounted(state, text);
}
BENCHMARK(BM_ParseWideDocument)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

// Siblings that share one key, in three shapes: the only key of the document, each line replacing
// the node of the line before (0); on every other line, between siblings with keys of their own, so
// each repeat replaces one node among ever more siblings (1); with an inline list on each line, so
// each repeat merges its item into the list of all those before (2).
void BM_ParseSharedKey(benchmark::State& state)
{
    const int64_t shape = state.range(1);
    std::string text;
    for (int64_t line = 0; line < state.range(0); line += shape == 1 ? 2 : 1) {
        const std::string number = std::to_string(line);
        if (shape == 1) text += "other" + number + ": value\n";
        text += shape == 2 ? "key: [" + number + "]\n" : "key: " + number + "\n";
    }
    parseCounted(state, text);
}
BENCHMARK(BM_ParseSharedKey)->ArgsProduct({{10000, 100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void BM_EmitLargeDocument(benchmark::State& state)
{
    std::istringstream in(largeDocument());
    const QVMLDocumentPtr doc = QVMLDocument::parse(in, "/bench.qvml");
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

int main(int argc, char** argv)
{
    // The allocator keeps what a round frees for the next one. Otherwise it gives a large
    // document's memory back to the system after each round and the next takes page faults for it
    // again, which costs more than the parse of many siblings and not the same at every size.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // the ratios of ten times the siblings, linear growth giving 10
    return bench::runWithRatios(argc, argv,
                                {{"BM_ParseSharedKey/100000/0", "BM_ParseSharedKey/10000/0"},
                                 {"BM_ParseSharedKey/100000/1", "BM_ParseSharedKey/10000/1"},
                                 {"BM_ParseSharedKey/100000/2", "BM_ParseSharedKey/10000/2"}});
}
