/*
 * Checks a value holder that keeps small integers directly in its word and puts other types in a
 * separately held copy. Reads go through cast, which gives the value back, gives zero for an empty
 * holder read as int, or throws an exception that names the types. CountedRecord's alive counter
 * shows how many held records exist, so the tests that use it set it to 0 first. The last two
 * tests strain the handling of holders, one by freeing and reusing many, the other by building on
 * two threads.
 */
#include "foundation/stdext/packed_any.h"

#include "foundation/CountedRecord.h"
#include "foundation/Position.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(PackedAny, IntegersRoundTripThroughTheWord)
{
    EXPECT_EQ(stdext::packed_any(uint8(200)).cast<uint8>(), 200);
    EXPECT_EQ(stdext::packed_any(uint16(65000)).cast<uint16>(), 65000);
    EXPECT_EQ(stdext::packed_any(-5).cast<int>(), -5);
    EXPECT_EQ(stdext::packed_any(2147483647).cast<int>(), 2147483647);
    EXPECT_EQ(stdext::packed_any(int(-2147483647 - 1)).cast<int>(), -2147483647 - 1);
}

TEST(PackedAny, UnsignedValuesAreZeroExtended)
{
    // Sign extension would give -1 here.
    EXPECT_EQ(stdext::packed_any(uint8(0xFF)).cast<int>(), 0xFF);
    EXPECT_EQ(stdext::packed_any(uint16(0xFFFF)).cast<int>(), 0xFFFF);
}

TEST(PackedAny, HeapValuesRoundTrip)
{
    EXPECT_EQ(stdext::packed_any(std::string("a sign reads")).cast<std::string>(), "a sign reads");
    EXPECT_EQ(stdext::packed_any(Position(32000, 31000, 7)).cast<Position>(), Position(32000, 31000, 7));
    EXPECT_EQ(stdext::packed_any_cast<std::string>(stdext::packed_any(std::string())), "");
}

TEST(PackedAny, CopyOfAStringIsIndependent)
{
    stdext::packed_any original(std::string("first"));
    stdext::packed_any copy(original);
    original = stdext::packed_any(std::string("second"));
    EXPECT_EQ(copy.cast<std::string>(), "first");
    EXPECT_EQ(original.cast<std::string>(), "second");
}

TEST(PackedAny, CopyClonesHolderAndDestructionFreesIt)
{
    CountedRecord::alive = 0;
    {
        stdext::packed_any original(CountedRecord("door"));
        stdext::packed_any copy(original);
        // One record in each holder; the temporary it was built from is gone by now, and the
        // integers below add none.
        EXPECT_EQ(CountedRecord::alive, 2);
        stdext::packed_any integer(7);
        stdext::packed_any integerCopy(integer);
        EXPECT_EQ(integerCopy.cast<int>(), 7);
        EXPECT_EQ(CountedRecord::alive, 2);
    }
    EXPECT_EQ(CountedRecord::alive, 0);
}

TEST(PackedAny, AssignmentFreesTheOldHolder)
{
    CountedRecord::alive = 0;
    stdext::packed_any value(CountedRecord("old"));
    value = stdext::packed_any(CountedRecord("new"));
    EXPECT_EQ(CountedRecord::alive, 1);
    EXPECT_EQ(value.cast<CountedRecord>().name, "new");
    value = stdext::packed_any(3);
    EXPECT_EQ(CountedRecord::alive, 0);
    EXPECT_EQ(value.cast<int>(), 3);
}

TEST(PackedAny, MoveLeavesTheSourceEmpty)
{
    stdext::packed_any source(std::string("moved"));
    stdext::packed_any target(std::move(source));
    // The moved-from value is read on purpose: being empty is part of the contract, not just a
    // valid unspecified state.
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(target.cast<std::string>(), "moved");
}

TEST(PackedAny, EmptyReadsAsZero)
{
    stdext::packed_any value;
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(value.cast<int>(), 0);
}

TEST(PackedAny, WrongReadsAreRefusedWithTheTypes)
{
    struct Case {
        stdext::packed_any value;
        // A plain function pointer hides the type being read, so one loop covers all cases; the
        // lambdas below convert to it because they capture nothing.
        std::string (*read)(const stdext::packed_any&);
        const char* message;
    };
    auto readText = [](const stdext::packed_any& v) { return v.cast<std::string>(); };
    auto readInt = [](const stdext::packed_any& v) { return std::to_string(v.cast<int>()); };
    auto readPosition = [](const stdext::packed_any& v) { return std::to_string(v.cast<Position>().x); };
    const Case cases[] = {
        {stdext::packed_any(5), readText, "failed to read an integer value as type 'std::string'"},
        {stdext::packed_any(), readText, "failed to read an empty value as type 'std::string'"},
        {stdext::packed_any(std::string("x")), readInt, "failed to read a value of type 'std::string' as type 'int'"},
        {stdext::packed_any(std::string("x")), readPosition,
         "failed to read a value of type 'std::string' as type 'Position'"},
    };
    for (const Case& c : cases) {
        try {
            c.read(c.value);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const stdext::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Values sit at five-byte strides, so words are unaligned; freed handles are reused.
TEST(PackedAny, ManyValuesKeepTheirOwnContent)
{
    std::vector<stdext::packed_any> values;
    for (int i = 0; i < 300; ++i)
        values.emplace_back(std::string("value ") + std::to_string(i));
    // Frees the strings at the 150 even positions, so that the positions added next can take over
    // their handles while the odd strings must stay intact.
    for (int i = 0; i < 300; i += 2)
        values[i] = stdext::packed_any(i);
    for (int i = 0; i < 300; ++i)
        values.emplace_back(Position(i, i + 1, 7));

    for (int i = 0; i < 300; ++i) {
        if (i % 2 == 0)
            EXPECT_EQ(values[i].cast<int>(), i);
        else
            EXPECT_EQ(values[i].cast<std::string>(), "value " + std::to_string(i));
        EXPECT_EQ(values[300 + i].cast<Position>(), Position(i, i + 1, 7));
    }
}

TEST(PackedAny, ValuesCanBeBuiltOnTwoThreadsAtOnce)
{
    constexpr int count = 2000;
    auto build = [](const std::string& prefix, std::vector<stdext::packed_any>& out) {
        for (int i = 0; i < count; ++i) {
            out.emplace_back(prefix + std::to_string(i));
            // Dropping every third value mixes frees with allocations on both threads.
            if (i % 3 == 0) out.pop_back();
        }
    };
    std::vector<stdext::packed_any> mine;
    std::vector<stdext::packed_any> theirs;
    // std::thread copies its arguments, so the output vector needs std::ref to be filled in place.
    std::thread worker(build, "worker ", std::ref(theirs));
    build("main ", mine);
    // theirs may be read only after the join.
    worker.join();

    ASSERT_EQ(mine.size(), theirs.size());
    // Counts the values that were kept: i = 1, 2, 4 map to index 0, 1, 2. Of 2000 values, 667 were
    // dropped and 1333 remain.
    std::size_t index = 0;
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0) continue;
        EXPECT_EQ(mine[index].cast<std::string>(), "main " + std::to_string(i));
        EXPECT_EQ(theirs[index].cast<std::string>(), "worker " + std::to_string(i));
        ++index;
    }
}
