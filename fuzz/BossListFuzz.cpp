// The work directory's boss list: any text reads as a list or fails with one logged error that
// leaves no bosses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/world/BossList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzzsupport::mountScratchDirectory(), true);
    (void)ready;

    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzsupport::check(g_resources.writeFileContents(BossList::File, text));
    BossList list;
    if (!list.load(BossList::File)) {
        for (const char* name : {"P", "A", "B", "Grim Warden", ""})
            fuzzsupport::check(!list.isBoss(name));
    }
    return 0;
}
