/*
 * Checks how stdext::any owns the value it holds through copying, assigning, moving and
 * destruction, and how it refuses a read as the wrong type. The ownership tests count live objects
 * through the shared CountedRecord::alive, so each sets it to zero before making its first record.
 * Wrong reads run as named cases of one parameterised test.
 */
#include "foundation/stdext/any.h"
#include "foundation/stdext/types.h"

#include "foundation/CountedRecord.h"
#include "foundation/Position.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{

TEST(Any, HoldsACopyOfTheValue)
{
    std::string text = "sword";
    stdext::any value(text);
    // Tells a copy from a reference: a holder that referred to text would now read "shield".
    text = "shield";
    EXPECT_FALSE(value.empty());
    EXPECT_EQ(stdext::any_cast<std::string>(value), "sword");
    EXPECT_EQ(value.type(), typeid(std::string));
}

TEST(Any, DefaultIsEmpty)
{
    stdext::any value;
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(value.type(), typeid(void));
}

TEST(Any, CopyClonesTheHolder)
{
    CountedRecord::alive = 0;
    {
        // The temporary record is gone by the end of this statement, so only the held one counts.
        // The inner scope destroys both holders before the final check for 0.
        stdext::any original(CountedRecord("orc"));
        EXPECT_EQ(CountedRecord::alive, 1);
        stdext::any copy(original);
        EXPECT_EQ(CountedRecord::alive, 2);
        EXPECT_EQ(stdext::any_cast<CountedRecord>(copy).name, "orc");
        EXPECT_NE(&stdext::any_cast<CountedRecord>(copy), &stdext::any_cast<CountedRecord>(original));

        stdext::any empty;
        stdext::any emptyCopy(empty);
        EXPECT_TRUE(emptyCopy.empty());
    }
    EXPECT_EQ(CountedRecord::alive, 0);
}

TEST(Any, AssignmentFreesTheOldHolder)
{
    CountedRecord::alive = 0;
    stdext::any value(CountedRecord("first"));
    stdext::any other(CountedRecord("second"));
    value = other;
    // One record in value and one in other; 3 would mean "first" was never freed.
    EXPECT_EQ(CountedRecord::alive, 2);
    EXPECT_EQ(stdext::any_cast<CountedRecord>(value).name, "second");
    value = stdext::any(Position(1, 2, 7));
    // The record left is the one other still holds.
    EXPECT_EQ(CountedRecord::alive, 1);
    EXPECT_EQ(stdext::any_cast<Position>(value), Position(1, 2, 7));
}

TEST(Any, MoveLeavesTheSourceEmpty)
{
    stdext::any source(42);
    stdext::any target(std::move(source));
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(stdext::any_cast<int>(target), 42);
}

struct WrongReadCase {
    const char* name;
    stdext::any value;
    const char* message;
};

class AnyWrongRead : public testing::TestWithParam<WrongReadCase>
{
};

TEST_P(AnyWrongRead, IsRefusedWithTheTypes)
{
    try {
        GetParam().value.cast<int>();
        FAIL() << "no exception";
    } catch (const stdext::exception& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// The type must match exactly: even a uint16 of 3, which an int could hold, is refused, not
// converted.
INSTANTIATE_TEST_SUITE_P(
    Any, AnyWrongRead,
    testing::Values(WrongReadCase{"Empty", stdext::any(), "failed to read an empty value as type 'int'"},
                    WrongReadCase{"Text", stdext::any(std::string("x")),
                                  "failed to read a value of type 'std::string' as type 'int'"},
                    WrongReadCase{"Short", stdext::any(uint16(3)),
                                  "failed to read a value of type 'unsigned short' as type 'int'"}),
    CaseByName());

} // namespace
