/*
 * Pins down, byte by byte, what the string helpers return: splitting, trimming, case changes, path
 * joining, conversions between Latin-1, UTF-8 and UTF-16, hex numbers, log excerpts and the date
 * stamp. Many tests run a local table of cases through one helper in a loop, so a new edge case is
 * a new row. The tests share no state. Bytes and characters outside ASCII are written as escapes,
 * so what is tested does not depend on the encoding of the source.
 */
#include "foundation/stdext/string.h"

#include <gtest/gtest.h>

#include <cctype>

#include "foundation/stdext/exception.h"

namespace
{

using Pieces = std::vector<std::string>;

// A text given and the text expected back.
struct TextCase {
    std::string in;
    std::string out;
};

// Takes the text by value, so a helper that edits in place works on a copy and its result can
// stand inside a comparison while the case stays unchanged.
std::string changed(void (*change)(std::string&), std::string text)
{
    change(text);
    return text;
}

TEST(String, SplitKeepsEveryPiece)
{
    struct Case {
        const char* text;
        const char* separators;
        Pieces pieces;
    };
    // The separators are a set of single characters, not one string: " ;" splits "a b;c" at both.
    // Neighbouring, leading and trailing separators yield empty pieces, so n separators give n + 1
    // pieces and an empty text gives one empty piece.
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}}, {",a", ",", {"", "a"}},           {"a,", ",", {"a", ""}},       {"", ",", {""}},
        {"abc", ",", {"abc"}},         {"a b;c", " ;", {"a", "b", "c"}}, {" a ,b", ",", {" a ", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdext::split(c.text, c.separators), c.pieces) << c.text;
}

TEST(String, UcwordsUpperCasesWordStarts)
{
    // Only the start of the text and a space begin a word here; the letter after a tab stays lower
    // case.
    const TextCase cases[] = {
        {"hello big world", "Hello Big World"},
        {"\xE9lan", "\xC9lan"},
        {" lead", " Lead"},
        {"a  b", "A  B"},
        {"tab\tword", "Tab\tword"},
        {"", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(changed(stdext::ucwords, c.in), c.out);
}

TEST(String, CaseChangesAreLatin1ByteArithmetic)
{
    struct Case {
        uint8 byte;
        uint8 upper;
        uint8 lower;
    };
    // Changing case moves a byte by 0x20 within fixed ranges: 0xE9 - 0x20 = 0xC9. The upper range
    // runs through 0xFF without exceptions, so 0xF7 becomes 0xD7 and 0xFF becomes 0xDF, although
    // these are not case pairs in Latin-1. 0xBF and '[' lie just outside the ranges and stay.
    const Case cases[] = {
        {'a', 'A', 'a'},    {'z', 'Z', 'z'},    {'A', 'A', 'a'},    {'Z', 'Z', 'z'},    {'1', '1', '1'},
        {'[', '[', '['},    {0xE9, 0xC9, 0xE9}, {0xC9, 0xC9, 0xE9}, {0xF7, 0xD7, 0xF7}, {0xFF, 0xDF, 0xFF},
        {0xD7, 0xD7, 0xF7}, {0xDF, 0xDF, 0xFF}, {0xBF, 0xBF, 0xBF}, {0xE0, 0xC0, 0xE0}, {0xC0, 0xC0, 0xE0},
    };
    for (const Case& c : cases) {
        // Where char is signed, 0xE9 would compare as -23 and not 233, hence the casts back to
        // uint8. The int in the message prints a number instead of a raw byte.
        EXPECT_EQ(static_cast<uint8>(stdext::char_to_upper(static_cast<char>(c.byte))), c.upper) << int(c.byte);
        EXPECT_EQ(static_cast<uint8>(stdext::char_to_lower(static_cast<char>(c.byte))), c.lower) << int(c.byte);
    }
}

TEST(String, ToUpperAndToLowerChangeTheWholeText)
{
    std::string text = "Mixed \xE9\xF7 Text";
    stdext::to_upper(text);
    EXPECT_EQ(text, "MIXED \xC9\xD7 TEXT");
    stdext::to_lower(text);
    EXPECT_EQ(text, "mixed \xE9\xF7 text");
}

TEST(String, TrimRemovesWhiteSpaceAtBothEndsOnly)
{
    // 0xA0, the no-break space of Latin-1, is not trimmed.
    const TextCase cases[] = {
        {" \t\r\n\v\fword in \t middle \n", "word in \t middle"},
        {"plain", "plain"},
        {"   ", ""},
        {"", ""},
        {"\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(changed(stdext::trim, c.in), c.out);
}

TEST(String, PrefixAndSuffixTests)
{
    EXPECT_TRUE(stdext::starts_with("abc", ""));
    EXPECT_TRUE(stdext::starts_with("abc", "ab"));
    EXPECT_FALSE(stdext::starts_with("abc", "bc"));
    EXPECT_FALSE(stdext::starts_with("ab", "abc"));
    EXPECT_TRUE(stdext::ends_with("abc", ""));
    EXPECT_TRUE(stdext::ends_with("abc", "bc"));
    EXPECT_FALSE(stdext::ends_with("bc", "abc"));
    EXPECT_FALSE(stdext::ends_with("abc", "ab"));
}

TEST(String, ResolvePathAgainstTheSourceDirectory)
{
    struct Case {
        const char* fileName;
        const char* source;
        const char* expected;
    };
    // What follows the last slash of the source is dropped, with any ":3" line suffix, and the
    // file name is put in its place. A name that starts with a slash ignores the source, even one
    // without a directory. "." and ".." are kept as they stand.
    const Case cases[] = {
        {"/data/x.png", "/mods/a/b.qvmod:3", "/data/x.png"},
        {"/data/x.png", "nodir", "/data/x.png"},
        {"x.png", "/mods/a/b.qvmod:3", "/mods/a/x.png"},
        {"x.png", "/mods/a/", "/mods/a/x.png"},
        {"x.png", "/ui/styles/base.qvui:12", "/ui/styles/x.png"},
        {"../y/./x.png", "/mods/a/b.lua", "/mods/a/../y/./x.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdext::resolve_path(c.fileName, c.source), c.expected) << c.fileName << " " << c.source;
}

TEST(String, ResolvePathRefusesASourceWithoutDirectory)
{
    try {
        stdext::resolve_path("x.png", "b.qvml");
        // Reached only when resolve_path returns, so a missing exception cannot pass unnoticed.
        FAIL() << "no exception";
    } catch (const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "invalid source path 'b.qvml', for file 'x.png'");
    }
}

TEST(String, Latin1ToUtf8)
{
    // 0xE9 becomes two bytes: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9. The zero
    // byte needs the count constructor, because a literal "\0" would arrive as an empty string.
    const TextCase cases[] = {
        {"plain \t\r\n~\x7F", "plain \t\r\n~\x7F"},
        {"\xE9", "\xC3\xA9"},
        {"\xB0", "\xC2\xB0"},
        {"\xFF", "\xC3\xBF"},
        {"\xC0", "\xC3\x80"},
        {"\x80", "\xC2\x80"},
        {"\x01", "\xC2\x81"},
        {std::string(1, '\0'), "\xC2\x80"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(stdext::latin1_to_utf8(c.in), c.out);
}

TEST(String, Utf8ToLatin1)
{
    // Characters past U+00FF vanish without a mark, from U+0100 (C4 80) on, and so do stray bytes
    // and a sequence cut off by the end of the text. The literal before "b" is split because a hex
    // escape takes in every hex digit that follows: "\xACb" would be a single escape.
    const TextCase cases[] = {
        {"plain \t\r\n~\x7F", "plain \t\r\n~\x7F"},
        {"\xC3\xA9", "\xE9"},
        {"\xC3\x80", "\xC0"},
        {"\xC3\xBF", "\xFF"},
        {"\xC2\xB0", "\xB0"},
        {"\xC2\xA2", "\xA2"},
        {"\xC2\xBA", "\xBA"},
        {"\xC2\xA1", ""},
        {"\xC2\xBB", ""},
        {"a\xE2\x82\xAC"
         "b",
         "ab"},
        {"\xC4\x80x", "x"},
        {"\xF0\x9F\x98\x80x", "x"},
        {"\x01\x80\xEE\xF5x", "x"},
        {"x\xC3", "x"},
        {"x\xE2\x82", "x"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(stdext::utf8_to_latin1(c.in), c.out);
}

TEST(String, Latin1SurvivesTheRoundTripThroughUtf8)
{
    // Starts at 0xC0 because the bytes below do not all come back: C2 A1, for one, reads as
    // nothing.
    std::string all;
    for (int b = 0xC0; b <= 0xFF; ++b)
        all += static_cast<char>(b);
    all += "ascii";
    EXPECT_EQ(stdext::utf8_to_latin1(stdext::latin1_to_utf8(all)), all);
}

TEST(String, Utf8ToUtf16)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // U+1F600 lies past U+FFFF and takes two UTF-16 units. E2 82 is the cut-off start of one
    // character and gives one replacement, while ED A0 80 would encode a surrogate, which UTF-8
    // forbids, and gives one for each of its three bytes.
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        // malformed sequences become one replacement character each
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xE2\x82"
         "b",
         u"\uFFFDb"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdext::utf8_to_utf16(c.utf8), c.utf16);
}

TEST(String, Utf16ToUtf8)
{
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx"},
        {std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdext::utf16_to_utf8(c.utf16), c.utf8);
}

TEST(String, WideConversionsStopAtTheBufferSize)
{
    // 4095 units and the terminator fit; one more does not
    EXPECT_EQ(stdext::utf8_to_utf16(std::string(4095, 'a')).size(), 4095u);
    EXPECT_TRUE(stdext::utf8_to_utf16(std::string(4096, 'a')).empty());
    // The limit counts units written, not characters: 2048 characters of two units make 4096, one
    // too many. The result is then empty, not cut short.
    std::string pairs;
    for (int i = 0; i < 2048; ++i)
        pairs += "\xF0\x9F\x98\x80";
    EXPECT_TRUE(stdext::utf8_to_utf16(pairs).empty());

    EXPECT_EQ(stdext::utf16_to_utf8(std::u16string(4095, u'a')).size(), 4095u);
    EXPECT_TRUE(stdext::utf16_to_utf8(std::u16string(4096, u'a')).empty());
    // Three bytes for each euro sign: 1366 * 3 = 4098 is over the limit, 1365 * 3 = 4095 just
    // fits.
    EXPECT_TRUE(stdext::utf16_to_utf8(std::u16string(1366, u'\u20AC')).empty());
    EXPECT_EQ(stdext::utf16_to_utf8(std::u16string(1365, u'\u20AC')).size(), 4095u);
}

TEST(String, Latin1AndUtf16)
{
    EXPECT_EQ(stdext::latin1_to_utf16("caf\xE9"), u"caf\u00E9");
    EXPECT_EQ(stdext::utf16_to_latin1(u"caf\u00E9\u20AC"), "caf\xE9");
}

TEST(String, ValidUtf8)
{
    struct Case {
        std::string text;
        bool valid;
    };
    // The rows sit on the borders of the standard's ranges: after E0 the second byte starts at A0
    // and after F0 at 90 (below that is overlong), after ED it ends at 9F (above are surrogates),
    // after F4 at 8F (U+10FFFF). Control bytes other than tab, CR and LF are refused too, and so
    // is 7F.
    const Case cases[] = {
        {"", true},
        {"plain\t\r\n~", true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xED\x9F\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xF0\x90\x80\x80", true},
        {"x\x7F", false},
        {"\x01", false},
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xC2", false},
        {"\xC2\x41", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
        // only the text up to the first zero counts
        {std::string("ok\0\x7F", 4), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdext::is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(String, HexText)
{
    EXPECT_EQ(stdext::to_hex(0), "0");
    EXPECT_EQ(stdext::to_hex(255), "ff");
    EXPECT_EQ(stdext::to_hex(0xDEADBEEF0ULL), "deadbeef0");
    EXPECT_EQ(stdext::to_hex(~0ULL), "ffffffffffffffff");

    struct Case {
        const char* text;
        uint64 value;
    };
    // Leading white space is skipped and reading stops at the first character that is no hex
    // digit, so "0x10" yields the 0 before the x. Without digits the value is 0; more than 64 bits
    // give the largest value.
    const Case cases[] = {
        {"ff", 255},
        {"FF", 255},
        {"  \t1aZ", 0x1a},
        {"0x10", 0},
        {"", 0},
        {"zz", 0},
        {"c8", 200},
        {"ffffffffffffffff", ~0ULL},
        {"1ffffffffffffffff", ~0ULL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdext::from_hex(c.text), c.value) << c.text;
}

TEST(String, LogExcerptQuotesAShortPrefixWithControlBytesShown)
{
    // The explicit length 13 keeps the zero byte and the "junk" behind it. The cut comes after 256
    // bytes, so 256 pass whole and 257 get the note, which gives the full length. Bytes such as
    // 0xE9 are not escaped.
    const TextCase cases[] = {
        {"", ""},
        {"/ui/window.qvui", "/ui/window.qvui"},
        {std::string("init.lua\0junk", 13), "init.lua\\x00junk"},
        {"tab\there\x7f", "tab\\x09here\\x7f"},
        {"\xe9t\xe9", "\xe9t\xe9"},
        {std::string(256, 'A'), std::string(256, 'A')},
        {std::string(257, 'A'), std::string(256, 'A') + "... (257 bytes)"},
        {std::string(10 << 20, 'A'), std::string(256, 'A') + "... (10485760 bytes)"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(stdext::log_excerpt(c.in), c.out) << c.in.size();
}

TEST(String, DateTimeStampHasTheReportForm)
{
    // "Mmm dd yyyy hh:mm:ss": A an upper-case letter, a a lower-case one, 9 a digit
    const std::string shape = "Aaa 99 9999 99:99:99";
    const std::string stamp = stdext::date_time_string();
    // Stops the test on a wrong length, since the loop indexes the stamp by the length of the
    // shape.
    ASSERT_EQ(stamp.size(), shape.size()) << stamp;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // The is... functions of <cctype> are undefined for negative values, which a plain char
        // can hold.
        const auto c = static_cast<unsigned char>(stamp[i]);
        const bool fits = shape[i] == 'A'   ? std::isupper(c)
                          : shape[i] == 'a' ? std::islower(c)
                          : shape[i] == '9' ? std::isdigit(c)
                                            : c == static_cast<unsigned char>(shape[i]);
        EXPECT_TRUE(fits) << stamp << " at " << i;
    }
}

} // namespace
