// Text forms of colours, rectangles, sizes and points, as markup and scripts hand them over:
// any text either fails cleanly or gives a value whose written form reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Color.h"
#include "foundation/Rect.h"
#include "foundation/stdext/cast.h"

namespace
{

template <class T> void checkRoundTrip(const std::string& text)
{
    T value;
    if (!stdext::try_cast(text, value)) return;
    std::string written;
    stdext::try_cast(value, written);
    T again;
    if (!stdext::try_cast(written, again) || !(again == value)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkRoundTrip<Color>(text);
    checkRoundTrip<Rect>(text);
    checkRoundTrip<Size>(text);
    checkRoundTrip<Point>(text);
    PointF point;
    stdext::try_cast(text, point);
    return 0;
}
