/*
 * Pins down how values convert to and from text, and how each entry point reports failure:
 * try_cast returns false, cast throws cast_exception, and from_string prints to standard error and
 * returns its fallback. The signed int and the floating-point types follow strict digit rules,
 * while unsigned types go through stream extraction, so the same text can be accepted by one and
 * refused by another. Tables of texts with expected values cover the number rules. Later tests
 * cover geometry, colours, splitting and the exception class.
 */
#include "foundation/stdext/cast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <optional>

#include "foundation/Color.h"
#include "foundation/Point.h"
#include "foundation/Position.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"

namespace
{

// The message of the exception E that action throws.
template <typename E, typename F> std::string thrown_message(F action)
{
    // An exception of another type is not caught here and fails the calling test.
    try {
        action();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// What a text converts to as T, or nothing when the conversion fails.
template <typename T> std::optional<double> converted(const char* text)
{
    T out{};
    if (!stdext::try_cast(std::string(text), out)) return std::nullopt;
    // A double holds every int, float and unsigned short exactly, so one table type serves all
    // targets.
    return static_cast<double>(out);
}

// An empty value means that the text must be refused.
struct NumberCase {
    const char* text;
    std::optional<double> value;
};

// The rule is an optional minus followed by digits only. Empty text and a lone minus count as 0,
// and a leading zero does not mean octal, so "012" is 12.
const NumberCase intCases[] = {
    {"", 0},
    {"-12", -12},
    {"012", 12},
    {"-", 0},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483648.0},
    // past the 32-bit range the value stops at its ends
    {"2147483648", 2147483647},
    {"-99999999999999999999", -2147483648.0},
    {"1-2", std::nullopt},
    {"--1", std::nullopt},
    {"+3", std::nullopt},
    {" 3", std::nullopt},
    {"3 ", std::nullopt},
    {"1e3", std::nullopt},
    {"1,000", std::nullopt},
    {"1.0", std::nullopt},
    {"abc", std::nullopt},
};

// every value here is exact in a float too
const NumberCase decimalCases[] = {
    {"1.5", 1.5},
    {"-.5", -0.5},
    {"0.5", 0.5},
    {"", 0.0},
    {"-", 0.0},
    {"12", 12.0},
    {"012.25", 12.25},
    {"1.", std::nullopt},
    {".5", std::nullopt},
    {"1.2.3", std::nullopt},
    {"-.", std::nullopt},
    {"1-", std::nullopt},
    {"+1", std::nullopt},
    {"1e3", std::nullopt},
    {" 1", std::nullopt},
    {"1,5", std::nullopt},
    {"nan", std::nullopt},
};

// the unsigned targets keep the standard stream extraction
const NumberCase unsignedShortCases[] = {
    {"65535", 65535},      {"0", 0},           {"65536", std::nullopt}, {"12 ", std::nullopt},
    {"abc", std::nullopt}, {"", std::nullopt},
};

TEST(Cast, IntFollowsTheDigitRule)
{
    for (const NumberCase& c : intCases)
        EXPECT_EQ(converted<int>(c.text), c.value) << c.text;
}

TEST(Cast, DoubleAndFloatFollowTheDecimalRule)
{
    // A point needs a digit after it and something before it, if only a minus: "-.5" passes, while
    // ".5" and "1." do not. Exponents and a comma as decimal mark are refused.
    for (const NumberCase& c : decimalCases) {
        EXPECT_EQ(converted<double>(c.text), c.value) << c.text;
        EXPECT_EQ(converted<float>(c.text), c.value) << c.text;
    }
}

TEST(Cast, FloatRefusesADecimalBeyondItsRange)
{
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, and must be refused in
    // either sign instead of becoming infinity. 1e38 still fits. It is compared with the rounded
    // float, because the nearest float is not the exact decimal.
    const std::string huge = "1" + std::string(39, '0');
    EXPECT_EQ(converted<double>(huge.c_str()), 1e39);
    EXPECT_EQ(converted<float>(huge.c_str()), std::nullopt);
    EXPECT_EQ(converted<float>(("-" + huge).c_str()), std::nullopt);
    EXPECT_EQ(converted<float>(("1" + std::string(38, '0')).c_str()), double(1e38f));
}

TEST(Cast, UnsignedShortReadsTheWholeTextByStream)
{
    // Unlike int, this type refuses empty text, and 65536 fails instead of stopping at 65535.
    for (const NumberCase& c : unsignedShortCases)
        EXPECT_EQ(converted<unsigned short>(c.text), c.value) << c.text;
}

TEST(Cast, DecimalOfMinusPointFiveIsNegative)
{
    // The text has no digit before the point, so a sign taken only from the integer part would be
    // lost.
    EXPECT_TRUE(std::signbit(stdext::cast<double>("-.5")));
}

TEST(Cast, UnsignedIntUsesStreamExtractionOfTheWholeText)
{
    // 4294967295 is the largest 32-bit value; one more, or a single unread character, makes the
    // cast fail.
    EXPECT_EQ(stdext::cast<unsigned int>("4294967295"), 4294967295u);
    EXPECT_THROW(stdext::cast<unsigned int>("4294967296"), stdext::cast_exception);
    EXPECT_THROW(stdext::cast<unsigned int>("7x"), stdext::cast_exception);
}

TEST(Cast, ByteTargetsReadNumbersNotCharacters)
{
    // Streams treat 8-bit integers as characters, so a plain extraction of "5" would give its
    // character code 53. The range must also be checked, or 256 would wrap to 0.
    EXPECT_EQ(stdext::cast<uint8>("5"), 5);
    EXPECT_EQ(stdext::cast<uint8>("255"), 255);
    EXPECT_EQ(stdext::cast<int8>("-128"), -128);
    EXPECT_THROW(stdext::cast<uint8>("256"), stdext::cast_exception);
    EXPECT_THROW(stdext::cast<uint8>("-1"), stdext::cast_exception);
    EXPECT_THROW(stdext::cast<int8>("128"), stdext::cast_exception);
}

TEST(Cast, BooleanTextIsExactlyTrueOrFalse)
{
    EXPECT_TRUE(stdext::cast<bool>("true"));
    EXPECT_FALSE(stdext::cast<bool>("false"));
    // Neither other capitalisation nor a number is accepted.
    EXPECT_THROW(stdext::cast<bool>("True"), stdext::cast_exception);
    EXPECT_THROW(stdext::cast<bool>("1"), stdext::cast_exception);
}

TEST(Cast, ValuesToText)
{
    EXPECT_EQ(stdext::to_string(true), "true");
    EXPECT_EQ(stdext::to_string(false), "false");
    EXPECT_EQ(stdext::to_string(-5), "-5");
    EXPECT_EQ(stdext::to_string(4294967295u), "4294967295");
    EXPECT_EQ(stdext::to_string(static_cast<unsigned long>(1234567)), "1234567");
    EXPECT_EQ(stdext::to_string(static_cast<unsigned short>(65535)), "65535");
    EXPECT_EQ(stdext::to_string(Position(100, 200, 7)), "100 200 7");
    EXPECT_EQ(stdext::to_string(std::string("as is")), "as is");
}

// A locale that groups thousands, as a user's locale may.
struct GroupingPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    // The string holds group sizes as character codes, so "\3" means groups of three and not the
    // digit 3.
    std::string do_grouping() const override { return "\3"; }
    char do_decimal_point() const override { return ','; }
};

TEST(Cast, NumbersIgnoreTheGlobalLocale)
{
    // The new locale owns the facet and deletes it. A stream that followed this locale would write
    // 1,234,567 and 1,5.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    const std::string written = stdext::to_string(1234567);
    const std::string decimal = stdext::to_string(1.5);
    unsigned int read = 0;
    const bool readOk = stdext::try_cast(std::string("1234"), read);
    // The global locale affects the whole process, so it is restored before the checks, and a
    // failing one cannot leave it changed for later tests.
    std::locale::global(previous);

    EXPECT_EQ(written, "1234567");
    EXPECT_EQ(decimal, "1.5");
    EXPECT_TRUE(readOk);
    EXPECT_EQ(read, 1234u);
}

TEST(Cast, FailureThrowsWithSourceAndTargetTypes)
{
    EXPECT_EQ(thrown_message<stdext::cast_exception>([] { stdext::cast<Color>(std::string("no colour")); }),
              "failed to cast value of type 'std::string' to type 'Color'");
}

TEST(Cast, CastExceptionIsCaughtAsStandardException)
{
    // The source type is reported as std::string although a literal is passed.
    EXPECT_EQ(thrown_message<std::exception>([] { stdext::cast<int>("x"); }),
              "failed to cast value of type 'std::string' to type 'int'");
}

TEST(Cast, FromStringFallsBackAndReportsOnStandardError)
{
    testing::internal::CaptureStderr();
    // The bad text must not throw: the fallback comes back and the cast error is printed as one
    // line.
    const TSize<int> size = stdext::from_string<TSize<int>>("abc", TSize<int>(-1, -1));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(size.width(), -1);
    EXPECT_EQ(size.height(), -1);
    EXPECT_EQ(printed, "CAST ERROR: failed to cast value of type 'std::string' to type 'TSize<int>'\n");
}

TEST(Cast, FromStringPrintsNothingOnSuccess)
{
    testing::internal::CaptureStderr();
    const int value = stdext::from_string<int>("42", -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(value, 42);
}

TEST(Cast, SizeMustConsumeTheWholeText)
{
    const TSize<int> size = stdext::cast<TSize<int>>("10 20");
    EXPECT_EQ(size.width(), 10);
    EXPECT_EQ(size.height(), 20);
    // Even a trailing space counts as unread text, and a missing number fails as well.
    EXPECT_THROW(stdext::cast<TSize<int>>("10 20 "), stdext::cast_exception);
    EXPECT_THROW(stdext::cast<TSize<int>>("10"), stdext::cast_exception);
    EXPECT_THROW(stdext::cast<TSize<int>>("10 20 30"), stdext::cast_exception);
}

TEST(Cast, GeometryRoundTripsThroughText)
{
    EXPECT_EQ(stdext::to_string(TPoint<int>(3, -4)), "3 -4");
    EXPECT_EQ(stdext::cast<TPoint<int>>("3 -4"), TPoint<int>(3, -4));
    const TRect<int> rect = stdext::cast<TRect<int>>("1 2 30 40");
    EXPECT_EQ(stdext::to_string(rect), "1 2 30 40");
    EXPECT_THROW(stdext::cast<TRect<int>>("1 2 30"), stdext::cast_exception);
}

TEST(Cast, ColourReadsNamesAndHexAndWritesHex)
{
    EXPECT_EQ(stdext::cast<Color>("orange"), Color::orange);
    // Six hex digits leave the colour opaque. Writing adds the alpha, so "#ff0000" comes back as
    // "#ff0000ff".
    EXPECT_EQ(stdext::cast<Color>("#ff0000"), Color::red);
    EXPECT_EQ(stdext::to_string(Color::red), "#ff0000ff");
    EXPECT_THROW(stdext::cast<Color>("#ff0000 "), stdext::cast_exception);
}

TEST(Cast, SplitConvertsEveryPiece)
{
    EXPECT_EQ(stdext::split<int>("1,-2,3", ","), (std::vector<int>{1, -2, 3}));
    // Empty text still yields one empty piece, which the int rule turns into 0. The gap in "4,,5"
    // becomes 0 the same way, so pieces keep their positions.
    EXPECT_EQ(stdext::split<int>("", ","), std::vector<int>{0});
    EXPECT_EQ(stdext::split<int>("4,,5", ","), (std::vector<int>{4, 0, 5}));
}

TEST(Cast, SplitThrowsForTheFirstBadPiece)
{
    // One bad piece makes the whole call throw; the good ones before it are not returned.
    EXPECT_EQ(thrown_message<stdext::cast_exception>([] { stdext::split<int>("1,2,x", ","); }),
              "failed to cast value of type 'std::string' to type 'int'");
}

TEST(Cast, NumbersConvertBetweenThemselves)
{
    // Between numbers the fraction is dropped without an error.
    EXPECT_EQ(stdext::cast<int>(3.75), 3);
    EXPECT_FLOAT_EQ(stdext::cast<float>(2), 2.0f);
}

TEST(Exception, ThrowExceptionCarriesTheMessage)
{
    EXPECT_EQ(thrown_message<std::exception>([] { stdext::throw_exception("broken file"); }), "broken file");
}

TEST(Exception, CopiesKeepTheMessage)
{
    const stdext::exception original("first");
    // Throwing and catching by value can copy the object, so the text must go along with it.
    const stdext::exception copy(original);
    EXPECT_STREQ(copy.what(), "first");
    EXPECT_STREQ(stdext::exception().what(), "");
}

} // namespace
