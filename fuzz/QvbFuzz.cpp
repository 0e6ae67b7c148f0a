// Item binary trees as a work directory hands them over, under each fuzzed client version (the
// input's first byte): any bytes load or fail with one logged error, and the lists keep their
// shape either way.
#include "ItemFileFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (itemfilefuzzing::start(), true);
    (void)ready;
    if (size == 0) return 0;

    itemfilefuzzing::startRun(data, size, "/fuzz.qvb");
    g_things.loadQvb("/fuzz.qvb");
    // one slot a node at most, beside the ids below the highest
    fuzzsupport::check(g_things.getItemTypes().size() <= size + 65536);
    itemfilefuzzing::checkServerList();
    return 0;
}
