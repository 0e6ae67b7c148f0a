/*
 * Pins down how a colour's channels, packed integers, text and palette indexes convert into one
 * another. Most tests build a colour by one route and pass it to expectBytes, so exact bytes
 * rather than floats are the usual measure. One table of named constants serves two tests, first
 * against the constants themselves and then through text, which keeps names and values in step.
 * Text goes through the stdext casts and the stream operators, with good words and with words that
 * must be refused.
 */
#include "foundation/Color.h"

#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>

#include "foundation/stdext/cast.h"

namespace
{

// Holds ints so that a loop counter can be braced in, as the test over all byte values does; with
// uint8 members that would be a narrowing error.
struct Bytes {
    int r, g, b, a;
};

void expectBytes(const Color& color, Bytes expected)
{
    EXPECT_EQ(color.r(), expected.r);
    EXPECT_EQ(color.g(), expected.g);
    EXPECT_EQ(color.b(), expected.b);
    EXPECT_EQ(color.a(), expected.a);
}

struct NamedCase {
    const char* name;
    // Bound by reference, so the constant is read when a test runs and not while the globals of
    // separate source files are still being set up in no fixed order.
    const Color& constant;
    Bytes bytes;
};

// The dark colours hold 128, not 127, so a constant built from the float 0.5 would fail here: that
// channel truncates to 127.
const NamedCase namedCases[] = {
    {"alpha", Color::alpha, {0, 0, 0, 0}},
    {"white", Color::white, {255, 255, 255, 255}},
    {"black", Color::black, {0, 0, 0, 255}},
    {"red", Color::red, {255, 0, 0, 255}},
    {"darkRed", Color::darkRed, {128, 0, 0, 255}},
    {"green", Color::green, {0, 255, 0, 255}},
    {"darkGreen", Color::darkGreen, {0, 128, 0, 255}},
    {"blue", Color::blue, {0, 0, 255, 255}},
    {"darkBlue", Color::darkBlue, {0, 0, 128, 255}},
    {"pink", Color::pink, {255, 0, 255, 255}},
    {"darkPink", Color::darkPink, {128, 0, 128, 255}},
    {"yellow", Color::yellow, {255, 255, 0, 255}},
    {"darkYellow", Color::darkYellow, {128, 128, 0, 255}},
    {"teal", Color::teal, {0, 255, 255, 255}},
    {"darkTeal", Color::darkTeal, {0, 128, 128, 255}},
    {"gray", Color::gray, {160, 160, 160, 255}},
    {"darkGray", Color::darkGray, {128, 128, 128, 255}},
    {"lightGray", Color::lightGray, {192, 192, 192, 255}},
    {"orange", Color::orange, {0, 140, 255, 255}},
};

} // namespace

TEST(Color, DefaultIsOpaqueWhite)
{
    Color color;
    expectBytes(color, {255, 255, 255, 255});
    EXPECT_FLOAT_EQ(color.aF(), 1.0f);
}

TEST(Color, NamedConstantsHaveTheirBytes)
{
    for (const NamedCase& c : namedCases) {
        SCOPED_TRACE(c.name);
        expectBytes(c.constant, c.bytes);
    }
}

TEST(Color, NamesReadAsTheirConstants)
{
    for (const NamedCase& c : namedCases) {
        SCOPED_TRACE(c.name);
        Color color = stdext::cast<Color>(c.name);
        EXPECT_EQ(color, c.constant);
        // Comparing bytes as well keeps this test from resting on operator== alone.
        expectBytes(color, c.bytes);
    }
}

TEST(Color, SetRgbaReadsRedFromTheLowByteAndRgbaPutsItHigh)
{
    struct Case {
        uint32 pixel;
        Bytes bytes;
        uint32 rgba;
    };
    // The first row reads the same in both byte orders, so the third is the telling one:
    // 0x44332211 gives red 0x11 up to alpha 0x44, and rgba() then returns 0x11223344. Passing
    // rgba() back to setRGBA therefore reverses the channels.
    const Case cases[] = {
        {0xff0000ff, {255, 0, 0, 255}, 0xff0000ff},
        {0xffff0000, {0, 0, 255, 255}, 0x0000ffff},
        {0x44332211, {0x11, 0x22, 0x33, 0x44}, 0x11223344},
        {0x00000000, {0, 0, 0, 0}, 0x00000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel);
        Color color;
        color.setRGBA(c.pixel);
        expectBytes(color, c.bytes);
        EXPECT_EQ(color.rgba(), c.rgba);
    }
}

// Since reading a channel truncates, a byte whose stored form fell just short of its value would
// read back one lower. All 256 values are tried because such a slip could hit only a few of them.
TEST(Color, EveryByteSetReadsBackUnchanged)
{
    Color color;
    // The counter is an int because a uint8 would wrap from 255 to 0 and the loop would not end.
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<uint8>(value);
        color.setRed(byte);
        color.setGreen(byte);
        color.setBlue(byte);
        color.setAlpha(byte);
        expectBytes(color, {value, value, value, value});
    }
}

TEST(Color, ByteIsTheChannelTruncated)
{
    // Times 255 the channels are 127.5, 254.745, 0.9945 and 1.02, and the fraction is dropped, not
    // rounded.
    expectBytes(Color(0.5f, 0.999f, 0.0039f, 0.004f), {127, 254, 0, 1});
}

TEST(Color, ColoursEqualWhenTheirBytesAgree)
{
    // 0.5 and 0.501 both land on byte 127, while 0.51 gives 130. Two colours with different floats
    // can thus be equal.
    EXPECT_EQ(Color(0.5f, 0.0f, 0.0f), Color(0.501f, 0.0f, 0.0f));
    EXPECT_NE(Color(0.5f, 0.0f, 0.0f), Color(0.51f, 0.0f, 0.0f));
    EXPECT_NE(Color(0.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(Color, WritesLowerCaseHexOfAllFourBytes)
{
    struct Case {
        Color color;
        const char* text;
    };
    // The uint8 cast on a first argument steers the call to the byte constructor. Bytes 0x0a and
    // 0x03 check that each channel is padded to two digits.
    const Case cases[] = {
        {Color(1.0f, 0.0f, 0.0f, 1.0f), "#ff0000ff"},
        {Color(0.5f, 0.5f, 0.5f, 0.5f), "#7f7f7f7f"},
        {Color(uint8(0x0a), 0xb1, 0x03, 0xc0), "#0ab103c0"},
        {Color::alpha, "#00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stdext::to_string(c.color), c.text);
    }
}

TEST(Color, WritingLeavesTheStreamDecimalWithBlankFill)
{
    std::ostringstream out;
    // The colour has to undo both settings made before it: 26 in a width of three must come out as
    // a blank and 26, where leftover state would give *1a.
    out << std::hex << std::setfill('*') << Color::red << ' ' << std::setw(3) << 26;
    EXPECT_EQ(out.str(), "#ff0000ff  26");
}

TEST(Color, ReadsHexAndNamesAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool ok;
        Bytes bytes;
    };
    // In these rows a hash needs exactly six or eight characters after it, and six mean alpha 255.
    // Hex digits may be upper case, but names must match in case.
    const Case cases[] = {
        {"#00ff00", true, {0, 255, 0, 255}},
        {"#00ff0080", true, {0, 255, 0, 128}},
        {"#3300CC", true, {0x33, 0, 0xcc, 255}},
        {"#zz00ff", true, {0, 0, 255, 255}},  // a pair not starting with a digit is 0
        {"#1z00ff", true, {1, 0, 255, 255}},  // reading stops at the first non-digit
        {"orange", true, {0, 140, 255, 255}}, // the light blue, by name
        {"#00ff0", false, {}},
        {"#00ff000", false, {}},
        {"#00ff00ff0", false, {}},
        {"#", false, {}},
        {"Orange", false, {}},
        {"purple", false, {}},
        {"", false, {}},
        {"#00ff00 ", false, {}}, // nothing may be left over
        {"red green", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Color color;
        EXPECT_EQ(stdext::try_cast(std::string(c.text), color), c.ok);
        // A refused row has no bytes worth comparing, so its empty braces are never looked at.
        if (c.ok) expectBytes(color, c.bytes);
    }
}

TEST(Color, RefusedWordLeavesColourAndStreamAsTheyWere)
{
    for (const char* word : {"#00ff0", "Orange", "#"}) {
        SCOPED_TRACE(word);
        std::istringstream in(std::string(word) + " 7");
        Color color = Color::teal;
        in >> color;
        EXPECT_EQ(color, Color::teal);
        // A refusal does not show in the stream state. The word stays in the stream and is what
        // the next read gets.
        EXPECT_FALSE(in.fail());
        std::string next;
        in >> next;
        EXPECT_EQ(next, word);
    }
}

TEST(Color, ColourFollowedByMoreTextLeavesTheRestToRead)
{
    std::istringstream in("#0000ff80 darkRed 12");
    Color first, second;
    int number = 0;
    in >> first >> second >> number;
    ASSERT_FALSE(in.fail());
    expectBytes(first, {0, 0, 255, 128});
    EXPECT_EQ(second, Color::darkRed);
    EXPECT_EQ(number, 12);
}

TEST(Color, FailedCastNamesTheTypes)
{
    try {
        stdext::cast<Color>("Orange");
        FAIL() << "no exception";
    } catch (const stdext::cast_exception& e) {
        // The text passed in is a literal, yet the message names std::string as the source type.
        EXPECT_STREQ(e.what(), "failed to cast value of type 'std::string' to type 'Color'");
    }
}

TEST(Color, TextRoundTripsThroughCasts)
{
    // The last colour is written as #7f3fbfff, so it comes back with slightly different channel
    // values and matches only because equality goes by bytes.
    for (const Color& color : {Color::orange, Color::alpha, Color(uint8(1), 2, 3, 4), Color(0.5f, 0.25f, 0.75f)}) {
        const std::string text = stdext::cast<std::string>(color);
        SCOPED_TRACE(text);
        EXPECT_EQ(stdext::cast<Color>(text), color);
    }
}

TEST(Color, ConstructsFromLiteralText)
{
    expectBytes(Color("#3300cc"), {0x33, 0, 0xcc, 255});
    expectBytes(Color("darkTeal"), {0, 128, 128, 255});
}

TEST(Color, PaletteIndexGivesSixLevelsPerChannel)
{
    struct Case {
        int index;
        Bytes bytes;
    };
    // An index is red * 36 + green * 6 + blue with levels 0 to 5, each worth 51. Index 100 splits
    // into 2, 4 and 4, giving 102, 204, 204. Indexes outside the range, such as 216 and -1, give
    // opaque black.
    const Case cases[] = {
        {0, {0, 0, 0, 255}},   {1, {0, 0, 51, 255}},    {6, {0, 51, 0, 255}},
        {36, {51, 0, 0, 255}}, {43, {51, 51, 51, 255}}, {215, {255, 255, 255, 255}},
        {216, {0, 0, 0, 255}}, {-1, {0, 0, 0, 255}},    {100, {102, 204, 204, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        expectBytes(Color::fromPaletteIndex(c.index), c.bytes);
    }
}

TEST(Color, PaletteIndexOfAColourRoundsEachChannelDown)
{
    EXPECT_EQ(Color::white.toPaletteIndex(), 215);
    EXPECT_EQ(Color::black.toPaletteIndex(), 0);
    // Dividing by 51 and dropping the rest turns 100, 200 and 255 into levels 1, 3 and 5, so the
    // index is 59.
    EXPECT_EQ(Color(uint8(100), 200, 255).toPaletteIndex(), 1 * 36 + 3 * 6 + 5);
    // Palette colours sit exactly on multiples of 51, so rounding down loses nothing and each
    // index survives the trip.
    for (int index = 1; index <= 215; ++index)
        EXPECT_EQ(Color::fromPaletteIndex(index).toPaletteIndex(), index);
}

TEST(Color, BlendsPerChannel)
{
    // Half of a full channel is 127.5, which is cut to 127.
    expectBytes(Color::red * 0.5f + Color::blue * 0.5f, {127, 0, 127, 255});
    expectBytes(Color::white * 0.0f + Color::green, {0, 255, 0, 255});
}
