#pragma once

#include <string>
#include <string_view>

namespace stdext
{

// The standard alphabet, padded with "=".
std::string base64_encode(std::string_view data);
// Stops without an error at the end, the first "=" or the first byte outside the alphabet.
std::string base64_decode(std::string_view text);

} // namespace stdext
