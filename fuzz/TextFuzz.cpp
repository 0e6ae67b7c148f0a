// Outside text (markup values, key text, file names) through the conversions: nothing may crash,
// and the encodings must agree with each other.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Color.h"
#include "foundation/Rect.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"

namespace
{

// The trap ends the process, which the fuzzer reports as a crash of the current input. Unlike
// assert, it also works in builds that define NDEBUG.
void check(bool condition)
{
    if (!condition) __builtin_trap();
}

template <typename T> void try_all(const std::string& text)
{
    T value{};
    // Most input is refused here, which is fine; a value that was read must also survive being
    // written, and its text is not compared.
    if (stdext::try_cast(text, value)) (void)stdext::to_string(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    try_all<int>(text);
    try_all<double>(text);
    try_all<unsigned short>(text);
    try_all<uint8>(text);
    try_all<Color>(text);
    try_all<TRect<int>>(text);
    (void)stdext::from_hex(text);

    const std::u16string wide = stdext::utf8_to_utf16(text);
    check(wide.size() < 4096);
    // Broken UTF-8, a NUL or an empty result excuses the text from the round trip, as the bytes
    // need not come back then.
    if (stdext::is_valid_utf8(text) && text.find('\0') == std::string::npos && !wide.empty())
        check(stdext::utf16_to_utf8(wide) == text);
    const std::string latin1 = stdext::utf8_to_latin1(text);
    check(latin1.size() <= text.size());
    (void)stdext::latin1_to_utf16(latin1);

    std::string upper = text;
    stdext::to_upper(upper);
    stdext::ucwords(upper);
    stdext::trim(upper);
    check(stdext::split(text, ",; ").size() >= 1);

    try {
        (void)stdext::resolve_path(text, text);
    } catch (const stdext::exception&) {
        // a source without a directory is refused, by design
    }

    const std::string formatted = stdext::format("%s", text);
    // "%s" stops at the first NUL: "ab\0c" gives "ab". Without one, find returns npos and substr
    // keeps the whole text.
    check(formatted == text.substr(0, text.find('\0')));
    return 0;
}
