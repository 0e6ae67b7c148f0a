// PNG and APNG data as files and inline server images hand it over: any bytes either fail
// cleanly or give a result whose slots fit its pixel block; small results survive a write and a
// second read unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "foundation/PngCodec.h"

namespace
{

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ApngData result;
    if (loadApng(std::span<const uint8>(data, size), result) != 0) {
        check(result.pixels.empty() && result.delays.empty());
        return 0;
    }
    size_t slot = size_t(result.width) * result.height * 4;
    check(result.width >= 1 && result.width <= ApngMaxSide && result.height >= 1 && result.height <= ApngMaxSide);
    check(result.pixels.size() % slot == 0);
    size_t slots = result.pixels.size() / slot;
    check(slots == 1 || slots == size_t(result.frameCount) + 1);
    check(result.lastFrame < slots && result.firstFrame <= 1 && result.firstFrame <= result.lastFrame);
    check(result.delays.size() == (slots == 1 ? 0 : result.lastFrame));

    if (slot <= 64 * 1024) {
        std::ostringstream out;
        const uint8* first = result.pixels.data() + size_t(result.firstFrame) * slot;
        savePng(out, result.width, result.height, 4, first);
        std::string bytes = out.str();
        ApngData again;
        check(loadApng(std::span<const uint8>(reinterpret_cast<const uint8*>(bytes.data()), bytes.size()), again) == 0);
        check(again.width == result.width && again.height == result.height);
        check(std::equal(again.pixels.begin(), again.pixels.end(), first));
    }
    return 0;
}
