// Parsing and emitting markup: throughput beside a bare line split and trim of the same text and
// beside writing the same lines plainly, the heap a parse holds at its peak per byte of text, and
// documents whose siblings share one key, whose cost must grow with their size, not its square.
#include "BenchRatio.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/stdext/string.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// Parses the text in memory, as the resource manager hands a file's bytes, keeping the most heap
// the parse held per byte of text and what the finished tree holds per byte.
void parseCounted(benchmark::State& state, const std::string& text)
{
    double peak = 0;
    double tree = 0;
    for (auto _ : state) {
        const std::size_t before = s_liveBytes;
        s_peakBytes = before;
        QVMLDocumentPtr document = QVMLDocument::parseText(text, "/bench.qvml");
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

// The least a parse of lines does: the text cut at each line feed and each line trimmed of white
// space at both ends. Its loop keeps its place in a cache line however much code comes before
// it: moved by a change elsewhere, it ran up to a quarter slower.
[[gnu::aligned(64)]] void BM_SplitAndTrimLines(benchmark::State& state)
{
    const std::string& text = largeDocument();
    static const std::array<bool, 256> space = [] {
        std::array<bool, 256> table{};
        for (const char c : std::string_view(" \t\n\v\f\r"))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    for (auto _ : state) {
        const std::string_view read = text;
        std::size_t kept = 0;
        for (const char* line = read.data(); line < read.data() + read.size();) {
            const char* end = static_cast<const char*>(std::memchr(line, '\n', read.data() + read.size() - line));
            if (!end) end = read.data() + read.size();
            const char* first = line;
            const char* last = end;
            while (first < last && space[static_cast<unsigned char>(*first)])
                ++first;
            while (last > first && space[static_cast<unsigned char>(last[-1])])
                --last;
            kept += static_cast<std::size_t>(last - first);
            line = end + 1;
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SplitAndTrimLines)->Unit(benchmark::kMillisecond);

// The same read line by line from a stream with the standard library.
void BM_GetlineAndTrim(benchmark::State& state)
{
    const std::string& text = largeDocument();
    const stdext::white_space space;
    for (auto _ : state) {
        std::istringstream in(text);
        std::size_t kept = 0;
        for (std::string line; std::getline(in, line);)
            kept += space.trim(line).size();
        benchmark::DoNotOptimize(kept);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GetlineAndTrim)->Unit(benchmark::kMillisecond);

// One node with a distinct key on every line.
void BM_ParseWideDocument(benchmark::State& state)
{
    std::string text;
    for (int64_t key = 0; key < state.range(0); ++key)
        text += "key" + std::to_string(key) + ": value\n";
    parseCounted(state, text);
}
BENCHMARK(BM_ParseWideDocument)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

// Lines of 14 bytes, line feed included, each a node of its own under a few parents: the nodes
// themselves, not their texts, are most of what the parse holds.
void BM_ParseShortLines(benchmark::State& state)
{
    std::string text;
    for (int64_t line = 0; line < state.range(0); ++line) {
        if (line % 1000 == 0) text += "Group" + std::to_string(100000 + line / 1000).substr(1) + "\n";
        text += "  k" + std::to_string(1000000 + line % 1000000).substr(1) + ": ab\n";
    }
    parseCounted(state, text);
}
BENCHMARK(BM_ParseShortLines)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

// One block that is the whole text, written into its record as it is read: moved to more room as
// it grows, it holds no more heap at its peak than a text gathered apart and copied did.
void BM_ParseOneLongBlock(benchmark::State& state)
{
    std::string text = "t: |\n";
    for (int64_t line = 0; line < state.range(0); ++line)
        text += "  a line of the block\n";
    parseCounted(state, text);
}
BENCHMARK(BM_ParseOneLongBlock)->Arg(400000)->Unit(benchmark::kMillisecond);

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

// The lines of the emitted large document written plainly: indentation, tag, separator and value
// taken as they are, without deciding how any of them must be written.
void BM_WriteLinesPlainly(benchmark::State& state)
{
    struct Line {
        int depth;
        std::string tag;
        std::string separator;
        std::string value;
    };
    std::istringstream in(largeDocument());
    const std::string emitted = QVMLDocument::parse(in, "/bench.qvml")->emit();
    std::vector<Line> lines;
    std::istringstream split(emitted);
    for (std::string text; std::getline(split, text);) {
        const std::size_t blanks = text.find_first_not_of(' ');
        const std::size_t colon = text.find(": ", blanks);
        Line& line = lines.emplace_back();
        line.depth = static_cast<int>(std::min(blanks, text.size()) / 2);
        line.tag =
            text.substr(std::min(blanks, text.size()), colon == std::string::npos ? std::string::npos : colon - blanks);
        if (colon != std::string::npos) {
            line.separator = ": ";
            line.value = text.substr(colon + 2);
        }
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        for (const Line& line : lines) {
            out.append(static_cast<std::size_t>(line.depth) * 2, ' ');
            out += line.tag;
            out += line.separator;
            out += line.value;
            out += '\n';
        }
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteLinesPlainly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The allocator keeps what a round frees for the next one. Otherwise it gives a large
    // document's memory back to the system after each round and the next takes page faults for it
    // again, which costs more than the parse of many siblings and not the same at every size.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // the time of a parse over that of splitting and trimming the lines (4 is a quarter of its
    // throughput), of an emit over that of writing the lines plainly (2 is half), and the ratios of
    // ten times the siblings, linear growth giving 10
    return bench::runWithRatios(argc, argv,
                                {{"BM_ParseLargeDocument", "BM_SplitAndTrimLines"},
                                 {"BM_ParseLargeDocument", "BM_GetlineAndTrim"},
                                 {"BM_EmitLargeDocument", "BM_WriteLinesPlainly"},
                                 {"BM_ParseSharedKey/100000/0", "BM_ParseSharedKey/10000/0"},
                                 {"BM_ParseSharedKey/100000/1", "BM_ParseSharedKey/10000/1"},
                                 {"BM_ParseSharedKey/100000/2", "BM_ParseSharedKey/10000/2"}});
}
