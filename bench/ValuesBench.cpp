/*
 * Times small value containers in isolation: typed reads and a copy of a packed attribute map,
 * filling and draining a compact vector of shared pointers, and refilling a growable buffer next
 * to std::vector. Each benchmark builds its input before the timed loop and passes its result to
 * DoNotOptimize, so the compiler can't drop the work. They share no state and can run in any
 * order.
 */
#include "foundation/GrowableBuffer.h"
#include "foundation/Position.h"
#include "foundation/stdext/compact_vector.h"
#include "foundation/stdext/packed_attribute_map.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

enum Attr : uint8 { AttrCount = 1, AttrActionId, AttrText, AttrDestination };

// Reading an integer attribute: a linear search and the word itself.
void BM_PackedMapGetInt(benchmark::State& state)
{
    stdext::packed_attribute_map<Attr> map;
    map.set<uint8>(AttrCount, 5);
    map.set<uint16>(AttrActionId, 1000);
    map.set<std::string>(AttrText, "text");
    for (auto _ : state)
        benchmark::DoNotOptimize(map.get<uint16>(AttrActionId));
}
BENCHMARK(BM_PackedMapGetInt);

// Reading a text attribute goes through the holder table.
void BM_PackedMapGetString(benchmark::State& state)
{
    stdext::packed_attribute_map<Attr> map;
    map.set<uint8>(AttrCount, 5);
    map.set<std::string>(AttrText, "a text long enough to live on the heap");
    for (auto _ : state)
        benchmark::DoNotOptimize(map.get<std::string>(AttrText));
}
BENCHMARK(BM_PackedMapGetString);

// Copying an item's attributes, as cloning an item does.
void BM_PackedMapCopy(benchmark::State& state)
{
    stdext::packed_attribute_map<Attr> map;
    map.set<uint8>(AttrCount, 5);
    map.set<std::string>(AttrText, "a text long enough to live on the heap");
    map.set(AttrDestination, Position(100, 100, 7));
    for (auto _ : state) {
        // The copy dies at the end of each pass, so the time covers its destruction as well.
        stdext::packed_attribute_map<Attr> copy(map);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_PackedMapCopy);

void BM_CompactVectorPushAndErase(benchmark::State& state)
{
    using Ptr = stdext::shared_object_ptr<stdext::shared_object>;
    // One object made outside the loop fills all ten entries, so no object's allocation is timed.
    Ptr object(new stdext::shared_object);
    for (auto _ : state) {
        // A new list each pass, so growth from empty is part of the time.
        stdext::compact_vector<Ptr> list;
        for (int i = 0; i < 10; ++i)
            list.push_back(object);
        // Erasing from the front is the long way: 9, then 8, down to 0 elements follow the erased
        // one, 45 a pass.
        while (!list.empty())
            list.erase(list.begin());
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_CompactVectorPushAndErase);

// A painter's frame: refilling a buffer whose capacity was reached before.
void BM_GrowableBufferRefill(benchmark::State& state)
{
    GrowableBuffer<float> buffer;
    for (auto _ : state) {
        // Without this, each pass would append another 4096 floats instead of refilling.
        buffer.reset();
        for (int i = 0; i < 4096; ++i)
            buffer.add(float(i));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_GrowableBufferRefill);

// The baseline for BM_GrowableBufferRefill, with the same count and values; clear keeps the
// capacity, so only the first pass reallocates.
void BM_VectorRefill(benchmark::State& state)
{
    std::vector<float> buffer;
    for (auto _ : state) {
        buffer.clear();
        for (int i = 0; i < 4096; ++i)
            buffer.push_back(float(i));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_VectorRefill);

} // namespace
