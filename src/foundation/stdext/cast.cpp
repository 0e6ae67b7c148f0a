#include "foundation/stdext/cast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace stdext
{

namespace
{

// The numeric rules look only at the characters: digits, and a '-' at the very front.
bool is_decimal_text(const std::string& in, bool allowPoint)
{
    std::size_t points = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '-') {
            if (i != 0) return false;
        } else if (c == '.') {
            if (!allowPoint || i == 0 || i + 1 == in.size() || ++points > 1) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// atol of a 32-bit long: values past the range stop at its ends.
int read_int(const std::string& in)
{
    bool negative = !in.empty() && in[0] == '-';
    long long value = 0;
    const long long limit =
        negative ? -static_cast<long long>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    for (std::size_t i = negative ? 1 : 0; i < in.size() && value < limit; ++i)
        value = std::min(value * 10 + (in[i] - '0'), limit);
    return static_cast<int>(negative ? -value : value);
}

// atof in the classic locale, whatever locale the application installed.
double read_double(const std::string& in)
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(in.c_str(), nullptr, classic);
}

template <typename T> bool read_small_int(const std::string& in, T& out)
{
    int value = 0;
    if (!try_cast(in, value) || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return false;
    out = static_cast<T>(value);
    return true;
}

} // namespace

bool try_cast(bool in, std::string& out)
{
    out = in ? "true" : "false";
    return true;
}

bool try_cast(const std::string& in, bool& out)
{
    if (in != "true" && in != "false") return false;
    out = in == "true";
    return true;
}

bool try_cast(const std::string& in, int& out)
{
    if (!is_decimal_text(in, false)) return false;
    out = read_int(in);
    return true;
}

bool try_cast(const std::string& in, double& out)
{
    if (!is_decimal_text(in, true)) return false;
    out = read_double(in);
    return true;
}

bool try_cast(const std::string& in, float& out)
{
    double value = 0;
    if (!try_cast(in, value)) return false;
    // a decimal beyond the float's range has no float (and converting it would be undefined)
    if (std::abs(value) > double(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(value);
    return true;
}

bool try_cast(const std::string& in, signed char& out)
{
    return read_small_int(in, out);
}
bool try_cast(const std::string& in, unsigned char& out)
{
    return read_small_int(in, out);
}

} // namespace stdext
