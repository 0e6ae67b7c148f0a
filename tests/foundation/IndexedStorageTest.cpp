/*
 * Checks a store that keeps values of mixed types in slots addressed by a small integer key. The
 * length is one past the highest key set so far, and reading or removing beyond it changes
 * nothing. Reading an unset slot gives the default of the requested type, while reading a set slot
 * as a different type throws.
 */
#include "foundation/stdext/indexed_storage.h"

#include "foundation/CountedRecord.h"
#include "foundation/Position.h"

#include <gtest/gtest.h>

#include <string>

TEST(IndexedStorage, GrowsToOnePastTheHighestKey)
{
    stdext::indexed_storage storage;
    storage.set<uint16>(20, 300);
    EXPECT_EQ(storage.size(), 21u);
    EXPECT_FALSE(storage.has(25));
    EXPECT_EQ(storage.get<uint16>(25), 0);
    // Asked again after the reads, because looking up key 25 must not create slots.
    EXPECT_EQ(storage.size(), 21u);
    EXPECT_EQ(storage.get<uint16>(20), 300);
}

TEST(IndexedStorage, UnsetKeysGiveTheDefaultOfTheType)
{
    stdext::indexed_storage storage;
    storage.set<bool>(10, true);
    EXPECT_FALSE(storage.has(4));
    // A default Position is not zero, so the default has to come from the type and not from
    // cleared memory.
    EXPECT_EQ(storage.get<Position>(4), Position(65535, 65535, 255));
    EXPECT_EQ(storage.get<std::string>(4), "");
    EXPECT_EQ(storage.get<int>(4), 0);
    EXPECT_FALSE(storage.get<bool>(4));
    EXPECT_EQ(storage.get<CountedRecord>(200).name, "");
    EXPECT_TRUE(storage.get<bool>(10));
}

TEST(IndexedStorage, ALowerKeyNeitherGrowsNorShrinks)
{
    stdext::indexed_storage storage;
    storage.set<int>(20, 1);
    storage.set<std::string>(3, "name");
    EXPECT_EQ(storage.size(), 21u);
    EXPECT_EQ(storage.get<std::string>(3), "name");
    EXPECT_EQ(storage.get<int>(20), 1);
}

TEST(IndexedStorage, SettingAKeyTwiceKeepsOneHolder)
{
    // The counter is shared by the whole program, so it is reset before the storage exists and
    // read again after the storage is gone.
    CountedRecord::alive = 0;
    {
        stdext::indexed_storage storage;
        storage.set(3, CountedRecord("first"));
        storage.set(3, CountedRecord("second"));
        EXPECT_EQ(CountedRecord::alive, 1);
        EXPECT_EQ(storage.get<CountedRecord>(3).name, "second");
        // growing moves the slots without copying their holders
        storage.set<int>(200, 1);
        EXPECT_EQ(CountedRecord::alive, 1);
    }
    EXPECT_EQ(CountedRecord::alive, 0);
}

TEST(IndexedStorage, RemoveEmptiesTheSlotAndKeepsTheLength)
{
    stdext::indexed_storage storage;
    storage.set<std::string>(7, "gone");
    storage.remove(7);
    // Beyond the 8 slots that exist, so this must do nothing.
    storage.remove(100);
    EXPECT_FALSE(storage.has(7));
    EXPECT_EQ(storage.get<std::string>(7), "");
    EXPECT_EQ(storage.size(), 8u);
}

TEST(IndexedStorage, TheHighestKeyIsUsable)
{
    stdext::indexed_storage storage;
    storage.set<std::string>(255, "last");
    // 256 does not fit in a byte, so the length needs a wider type than the largest key does.
    EXPECT_EQ(storage.size(), 256u);
    EXPECT_EQ(storage.get<std::string>(255), "last");
}

TEST(IndexedStorage, ReadingAsAnotherTypeIsRefused)
{
    stdext::indexed_storage storage;
    storage.set<int>(1, 5);
    try {
        storage.get<uint16>(1);
        FAIL() << "no exception";
    } catch (const stdext::exception& e) {
        // The value stays typed as it was set: int is not converted to uint16, even though 5 would
        // fit.
        EXPECT_STREQ(e.what(), "failed to read a value of type 'int' as type 'unsigned short'");
    }
}
