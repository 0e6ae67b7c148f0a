#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/stdext/types.h"

namespace stdext
{

// Case changes are arithmetic on Latin-1 bytes: never the C locale, so every machine agrees.
char char_to_upper(char c);
char char_to_lower(char c);
void to_upper(std::string& text);
void to_lower(std::string& text);
// Upper-cases the first byte and every byte after a blank.
void ucwords(std::string& text);

// Removes the white space of the process-wide locale at both ends.
void trim(std::string& text);

// The text without the characters at either end for which is_space holds.
template <typename IsSpace> std::string_view trim_view(std::string_view text, IsSpace is_space)
{
    std::size_t end = text.size();
    while (end > 0 && is_space(text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && is_space(text[begin]))
        ++begin;
    return text.substr(begin, end - begin);
}

// The white space of the process-wide locale as it is when made: for many trims in a row, which
// then need not look the locale up each time.
class white_space
{
public:
    white_space();

    bool contains(char c) const { return m_space[static_cast<uint8>(c)]; }
    // The text without the white space at both ends.
    std::string_view trim(std::string_view text) const
    {
        return trim_view(text, [this](char c) { return contains(c); });
    }

private:
    std::array<bool, 256> m_space;
};
bool starts_with(std::string_view text, std::string_view prefix);
bool ends_with(std::string_view text, std::string_view suffix);
// Cuts at every occurrence of any one of the separator characters; runs give empty pieces.
std::vector<std::string> split(const std::string& text, const std::string& separators);

// A file named by a markup node or a script, relative to the directory of its source
// ("/ui/styles/base.qvui:12" or a script path); absolute names come back unchanged.
std::string resolve_path(const std::string& fileName, const std::string& sourcePath);

std::string latin1_to_utf8(const std::string& text);
std::string utf8_to_latin1(const std::string& text);
// Texts of 4096 units or more, terminator included, do not convert and give the empty result.
std::u16string utf8_to_utf16(const std::string& text);
std::string utf16_to_utf8(const std::u16string& text);
std::u16string latin1_to_utf16(const std::string& text);
std::string utf16_to_latin1(const std::u16string& text);
// Printable ASCII with tab and line ends, and well-formed multi-byte sequences, up to the first zero.
bool is_valid_utf8(std::string_view text);

std::string to_hex(uint64 value);
// The leading hexadecimal digits after optional white space; no digit gives 0.
uint64 from_hex(std::string_view text);

// Outside input as a log line may quote it: at most the first 256 bytes, each control byte as
// "\xNN", and the whole length when it was cut ("AAAA... (104857600 bytes)").
std::string log_excerpt(std::string_view text);

// The local time as "Dec 20 2026 04:53:12".
std::string date_time_string();

} // namespace stdext
