/*
 * Checks how a growable array manages size, capacity and content. Capacity starts at 64 and
 * doubles when add or grow needs more, while reserve and resize go to exactly the size asked for.
 * Comparing data() before and after a step shows whether the array was reallocated.
 */
#include "foundation/GrowableBuffer.h"

#include <gtest/gtest.h>

namespace
{

TEST(GrowableBuffer, NewBufferHoldsSixtyFourWithoutReallocating)
{
    GrowableBuffer<float> buffer;
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.capacity(), 64u);
    const float* data = buffer.data();
    // These 64 fill the array to the brim, so the next add is the first that has to reallocate.
    for (int i = 0; i < 64; ++i)
        buffer.add(float(i));
    EXPECT_EQ(buffer.data(), data);
    EXPECT_EQ(buffer.capacity(), 64u);

    buffer.add(64.0f);
    EXPECT_EQ(buffer.capacity(), 128u);
    EXPECT_EQ(buffer.size(), 65u);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(buffer[i], float(i));
}

// One buffer is grown to initialSize and then to n; size and capacity are what it must report
// after both calls.
struct GrowCase {
    uint32 initialSize;
    uint32 n;
    uint32 size;
    uint32 capacity;
};

TEST(GrowableBuffer, GrowDoublesUntilTheSizeFits)
{
    // For 200 the capacity goes 64, 128, 256. Growing from 20 to 10 leaves the size at 20, as grow
    // never shrinks.
    const GrowCase cases[] = {
        {0, 200, 200, 256}, {20, 10, 20, 64}, {20, 20, 20, 64},
        {0, 64, 64, 64},    {0, 65, 65, 128}, {10, 1000, 1000, 1024},
    };
    for (const GrowCase& c : cases) {
        GrowableBuffer<uint8> buffer;
        buffer.grow(c.initialSize);
        buffer.grow(c.n);
        EXPECT_EQ(buffer.size(), c.size) << c.initialSize << " then " << c.n;
        EXPECT_EQ(buffer.capacity(), c.capacity) << c.initialSize << " then " << c.n;
    }
}

TEST(GrowableBuffer, GrowKeepsTheElementsInUse)
{
    GrowableBuffer<uint8> buffer;
    for (int i = 0; i < 50; ++i)
        buffer.add(uint8(i));
    buffer.grow(500);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(buffer[i], i);
}

TEST(GrowableBuffer, ResizeBeyondTheCapacityReservesExactlyAndZeroes)
{
    GrowableBuffer<uint8> buffer;
    // Leaves 0xAB in all 64 slots. Reset changes only the size, so the resize has to clear the old
    // slots 1 to 63 as well as the newly reserved ones.
    for (int i = 0; i < 64; ++i)
        buffer.add(0xAB);
    buffer.reset();
    buffer.add(1);
    buffer.resize(100);
    EXPECT_EQ(buffer.size(), 100u);
    EXPECT_EQ(buffer.capacity(), 100u);
    EXPECT_EQ(buffer[0], 1);
    for (int i = 1; i < 100; ++i)
        ASSERT_EQ(buffer[i], 0) << i;
}

TEST(GrowableBuffer, ResizeWithinTheCapacityZeroesOnlyTheNewElements)
{
    GrowableBuffer<float> buffer;
    for (int i = 0; i < 10; ++i)
        buffer.add(5.0f);
    // Shrinking leaves the old 5.0 in slots 4 to 7. Growing back to 8 must zero those and keep
    // slot 3.
    buffer.resize(4);
    EXPECT_EQ(buffer.size(), 4u);
    buffer.resize(8);
    EXPECT_EQ(buffer.capacity(), 64u);
    EXPECT_EQ(buffer[3], 5.0f);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(buffer[i], 0.0f);
}

TEST(GrowableBuffer, ResetKeepsTheArrayForRefilling)
{
    GrowableBuffer<float> buffer;
    // 300 elements push the capacity to 512, and the refill after the reset uses all of it without
    // a new array.
    for (int i = 0; i < 300; ++i)
        buffer.add(1.0f);
    const float* data = buffer.data();
    uint32 capacity = buffer.capacity();
    buffer.reset();
    EXPECT_EQ(buffer.size(), 0u);
    for (uint32 i = 0; i < capacity; ++i)
        buffer.add(2.0f);
    EXPECT_EQ(buffer.data(), data);
    EXPECT_EQ(buffer.capacity(), capacity);
    EXPECT_EQ(buffer[capacity - 1], 2.0f);
}

TEST(GrowableBuffer, ReserveOnlyEverGrows)
{
    GrowableBuffer<uint8> buffer;
    for (int i = 0; i < 40; ++i)
        buffer.add(uint8(i));
    // A request below the capacity does nothing. 70 is reserved as asked, not doubled to 128, and
    // the 40 elements move along.
    buffer.reserve(10);
    EXPECT_EQ(buffer.capacity(), 64u);
    buffer.reserve(70);
    EXPECT_EQ(buffer.capacity(), 70u);
    EXPECT_EQ(buffer.size(), 40u);
    EXPECT_EQ(buffer[39], 39);
}

TEST(GrowableBuffer, ClearFreesTheArray)
{
    GrowableBuffer<uint8> buffer;
    buffer.add(1);
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.capacity(), 0u);
    EXPECT_EQ(buffer.data(), nullptr);
}

// Without this, doubling from a capacity of 0 would never end.
TEST(GrowableBuffer, AClearedBufferWrittenAgainStartsOver)
{
    GrowableBuffer<uint8> buffer;
    buffer.clear();
    buffer.add(7);
    EXPECT_EQ(buffer.capacity(), 64u);
    EXPECT_EQ(buffer[0], 7);
    buffer.clear();
    // Starts again from 64 and doubles once, so 100 elements end up in 128.
    buffer.grow(100);
    EXPECT_EQ(buffer.capacity(), 128u);
}

TEST(GrowableBuffer, AddingOneOfItsOwnElementsWhileGrowingWorks)
{
    GrowableBuffer<float> buffer;
    for (int i = 0; i < 64; ++i)
        buffer.add(float(i) + 0.5f);
    // The array is full, so this add reallocates while its argument may refer into the old array.
    // The value has to be read before that array is released.
    buffer.add(buffer[10]);
    EXPECT_EQ(buffer.capacity(), 128u);
    EXPECT_EQ(buffer[64], 10.5f);
}

TEST(GrowableBuffer, CopyIsIndependent)
{
    GrowableBuffer<uint8> original;
    original.add(1);
    original.add(2);
    GrowableBuffer<uint8> copy(original);
    original[0] = 9;
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0], 1);
    EXPECT_EQ(copy[1], 2);

    // Moving leaves the source empty but usable: a later add starts it over with an array of its
    // own.
    GrowableBuffer<uint8> moved(std::move(copy));
    EXPECT_EQ(moved[1], 2);
    EXPECT_EQ(copy.size(), 0u);
    copy.add(3);
    EXPECT_EQ(copy[0], 3);
}

} // namespace
