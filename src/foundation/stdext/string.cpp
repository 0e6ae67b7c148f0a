/*
 * Converts text between Latin-1, UTF-8 and UTF-16 and supplies small helpers for case, trimming,
 * splitting, paths, hexadecimal, log quoting and dates. UTF-8 is the hub: the conversions between
 * Latin-1 and UTF-16 run two steps through it and so inherit the limits and losses of both.
 * utf8_to_utf16 and is_valid_utf8 share one strict decoder, while utf8_to_latin1 steps by the lead
 * byte alone. No function here keeps state between calls, but trim and white_space read the
 * process-wide locale.
 */
#include "foundation/stdext/string.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <locale>

#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"

namespace stdext
{

namespace
{

// The window system's wide text is limited to this many units, terminator included.
constexpr std::size_t wideBufferSize = 4096;
constexpr char32_t replacementCharacter = 0xFFFD;

// The length is at least 1 even for a malformed sequence, so a loop that adds it to its position
// always advances. When valid is false, codePoint already holds the replacement character and can
// be written as it is.
struct Utf8Step {
    char32_t codePoint;
    std::size_t length;
    bool valid;
};

// One character of UTF-8 at pos. A malformed sequence is reported with the length of its longest
// well-formed start (at least one byte), so a decoder skips it as one bad character.
Utf8Step decode_utf8(std::string_view text, std::size_t pos)
{
    // The caller must pass a pos inside the text. The unsigned cast matters because a signed char
    // would make every byte from 0x80 up negative.
    const auto lead = static_cast<uint8>(text[pos]);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t length = 0;
    char32_t codePoint = 0;
    // Bounds for the next continuation byte; only the first one is ever narrowed. After 0xE0 and
    // 0xF0 the higher low bound refuses overlong forms, after 0xED the lower high bound refuses
    // surrogates, and after 0xF4 it refuses values above 0x10FFFF.
    uint8 low = 0x80;
    uint8 high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {replacementCharacter, 1, false};
    }

    for (std::size_t i = 1; i < length; ++i) {
        // The length i leaves out the byte that did not fit, so it is decoded afresh: E2 41 gives
        // one bad character of length 1, then 'A'.
        if (pos + i >= text.size()) return {replacementCharacter, i, false};
        const auto next = static_cast<uint8>(text[pos + i]);
        if (next < low || next > high) return {replacementCharacter, i, false};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, length, true};
}

// Does not check its input: a surrogate would be encoded like any other value, so the caller must
// replace it first.
void append_utf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool is_plain_text_byte(uint8 b)
{
    return b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7F);
}

} // namespace

char char_to_upper(char c)
{
    // As a signed char, an accented letter would be negative and miss the range test. Upper and
    // lower case lie 32 apart, so 0xE9 becomes 0xC9.
    const auto b = static_cast<uint8>(c);
    if ((b >= 'a' && b <= 'z') || b >= 0xE0) return static_cast<char>(b - 32);
    return c;
}

char char_to_lower(char c)
{
    const auto b = static_cast<uint8>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<char>(b + 32);
    return c;
}

void to_upper(std::string& text)
{
    for (char& c : text)
        c = char_to_upper(c);
}

void to_lower(std::string& text)
{
    for (char& c : text)
        c = char_to_lower(c);
}

void ucwords(std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a space starts a word, not a tab or line end, and the other letters keep their
        // case: "hELLO world" becomes "HELLO World".
        if (i == 0 || text[i - 1] == ' ') text[i] = char_to_upper(text[i]);
    }
}

void trim(std::string& text)
{
    // the facet looked up once, not for every character
    const std::locale locale;
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    const std::string_view kept = trim_view(text, [&](char c) { return ctype.is(std::ctype_base::space, c); });
    // The kept part is a view into text itself, so its offset is taken before anything is erased.
    // The tail goes first because erasing the front would shift it: "  ab " has begin 2, is cut at
    // 4, then loses its first 2 bytes.
    const auto begin = static_cast<std::size_t>(kept.data() - text.data());
    text.erase(begin + kept.size());
    text.erase(0, begin);
}

white_space::white_space()
{
    const std::locale locale;
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    // The index is the byte value that contains() looks up, so bytes from 0x80 up find the answer
    // for the same char.
    for (std::size_t i = 0; i < m_space.size(); ++i)
        m_space[i] = ctype.is(std::ctype_base::space, static_cast<char>(i));
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.starts_with(prefix);
}

bool ends_with(std::string_view text, std::string_view suffix)
{
    return text.ends_with(suffix);
}

std::vector<std::string> split(const std::string& text, const std::string& separators)
{
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    for (;;) {
        // There is always one piece more than there are separators found: "a,;b" cut at ",;" gives
        // "a", "" and "b", and an empty text gives one empty piece.
        const std::size_t end = text.find_first_of(separators, begin);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(begin));
            return pieces;
        }
        pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::string resolve_path(const std::string& fileName, const std::string& sourcePath)
{
    if (fileName.starts_with('/')) return fileName;
    const std::size_t slash = sourcePath.rfind('/');
    if (slash == std::string::npos)
        throw exception(format("invalid source path '%s', for file '%s'", sourcePath, fileName));
    // Everything after the last slash is dropped, a trailing line number included: "x.png" from
    // "/ui/styles/base.qvui:12" becomes "/ui/styles/x.png". Parts such as ".." are not resolved.
    return sourcePath.substr(0, slash + 1) + fileName;
}

std::string latin1_to_utf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<uint8>(c);
        if (is_plain_text_byte(b)) {
            out += c;
        } else {
            // Latin-1 values equal the code points, so two bytes are enough: 0xE9 becomes C3 A9.
            out += static_cast<char>(b < 0xC0 ? 0xC2 : 0xC3);
            out += static_cast<char>(0x80 + (b & 0x3F));
        }
    }
    return out;
}

// Characters without a Latin-1 byte are dropped, not replaced: E2 82 AC is stepped over as three
// bytes and writes nothing.
std::string utf8_to_latin1(const std::string& text)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<uint8>(text[pos]);
        std::size_t advance = 1;
        if (is_plain_text_byte(b)) {
            out += text[pos];
        } else if (b == 0xC2 || b == 0xC3) {
            advance = 2;
            // a lead byte cut off by the end of the text writes nothing
            if (pos + 1 < text.size()) {
                const auto next = static_cast<uint8>(text[pos + 1]);
                // Undoes the C3 half of latin1_to_utf8: A9 + 0x40 gives 0xE9.
                if (b == 0xC3)
                    out += static_cast<char>(next + 0x40);
                else if (next >= 0xA2 && next <= 0xBA)
                    out += static_cast<char>(next);
            }
        } else if (b >= 0xC4 && b <= 0xDF) {
            advance = 2;
        } else if (b >= 0xE0 && b <= 0xED) {
            advance = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            advance = 4;
        }
        // May step past the end when the last sequence is cut off; the loop condition then ends
        // the conversion.
        pos += advance;
    }
    return out;
}

std::u16string utf8_to_utf16(const std::string& text)
{
    std::u16string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Step step = decode_utf8(text, pos);
        pos += step.length;
        if (step.codePoint < 0x10000) {
            out += static_cast<char16_t>(step.codePoint);
        } else {
            // Values above 0xFFFF are split into a surrogate pair of ten bits each: 0x1F600 leaves
            // 0xF600, which gives D83D and DE00.
            const char32_t offset = step.codePoint - 0x10000;
            out += static_cast<char16_t>(0xD800 + (offset >> 10));
            out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        }
        // 4095 units still pass, leaving one for the terminator. The result for a longer text
        // cannot be told from that of an empty one.
        if (out.size() >= wideBufferSize) return {};
    }
    return out;
}

std::string utf16_to_utf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The reverse of the split in utf8_to_utf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600. The extra increment below keeps the low half from being read again as a
            // lone surrogate.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            // a lone surrogate has no UTF-8 form
            codePoint = replacementCharacter;
        }
        append_utf8(out, codePoint);
        // The limit counts UTF-8 bytes here, not characters: 1365 three-byte characters make 4095
        // and pass, one more empties the result.
        if (out.size() >= wideBufferSize) return {};
    }
    return out;
}

std::u16string latin1_to_utf16(const std::string& text)
{
    return utf8_to_utf16(latin1_to_utf8(text));
}

std::string utf16_to_latin1(const std::u16string& text)
{
    // The size limit applies to the UTF-8 in between, where an accented letter takes two bytes, so
    // 2048 of them already give the empty result.
    return utf8_to_latin1(utf16_to_utf8(text));
}

bool is_valid_utf8(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<uint8>(text[pos]);
        if (b < 0x80) {
            // 0x7F needs its own test because is_plain_text_byte accepts it for the conversions.
            if (b == 0x7F || !is_plain_text_byte(b)) return false;
            ++pos;
            continue;
        }
        const Utf8Step step = decode_utf8(text, pos);
        if (!step.valid) return false;
        pos += step.length;
    }
    return true;
}

std::string to_hex(uint64 value)
{
    char buffer[16];
    // Sixteen digits hold the largest uint64, so this cannot run out of room. No terminator is
    // written; result.ptr marks the end.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, 16);
    return std::string(buffer, result.ptr);
}

// Reading stops at the first character that is not a digit, so "1Fz" gives 31 and "0x1F" gives 0,
// as no prefix is understood.
uint64 from_hex(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    uint64 value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        uint64 digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // too many digits stop at the largest value instead of wrapping
        if (value > (std::numeric_limits<uint64>::max() - digit) / 16) return std::numeric_limits<uint64>::max();
        // The test above guarantees that this fits: sixteen f digits are accepted, and a
        // seventeenth returns the maximum.
        value = value * 16 + digit;
    }
    return value;
}

std::string log_excerpt(std::string_view text)
{
    constexpr std::size_t MaxQuoted = 256;
    const std::string_view quoted = text.substr(0, MaxQuoted);
    std::string excerpt;
    excerpt.reserve(quoted.size() + 32);
    for (const char c : quoted) {
        const auto byte = static_cast<uint8>(c);
        // A line break becomes "\x0a", which keeps the excerpt on one log line. Bytes from 0x80 up
        // pass unchanged, so the cut may fall inside a multi-byte character.
        if (byte < 0x20 || byte == 0x7F) {
            constexpr char digits[] = "0123456789abcdef";
            excerpt += "\\x";
            excerpt += digits[byte >> 4];
            excerpt += digits[byte & 0xF];
        } else {
            excerpt += c;
        }
    }
    if (quoted.size() < text.size()) excerpt += "... (" + std::to_string(text.size()) + " bytes)";
    return excerpt;
}

std::string date_time_string()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills our own structure, where localtime would use one shared by all threads.
    localtime_r(&now, &local);
    char buffer[32];
    const std::size_t length = std::strftime(buffer, sizeof(buffer), "%b %d %Y %H:%M:%S", &local);
    return std::string(buffer, length);
}

} // namespace stdext
