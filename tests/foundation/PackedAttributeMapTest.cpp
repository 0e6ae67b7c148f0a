/*
 * Checks a small map from one-byte keys to values of mixed types. A value is written with set and
 * read with get under the same type; a missing key reads as a default instead of failing, so has
 * is the way to tell the two apart. The tests take maps through filling, replacing, removing and
 * copying, and use CountedRecord's alive counter to see that held records are freed on
 * replacement, removal and destruction. The size is limited to 255 entries.
 */
#include "foundation/stdext/packed_attribute_map.h"

#include "foundation/CountedRecord.h"
#include "foundation/Position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

enum Attr : uint8 {
    AttrText = 1,
    AttrActionId = 2,
    AttrDestination = 3,
    AttrCount = 4,
    AttrRecord = 5,
};

using AttrMap = stdext::packed_attribute_map<Attr>;

} // namespace

TEST(PackedAttributeMap, EmptyMapAnswersDefaults)
{
    AttrMap map;
    EXPECT_EQ(map.size(), 0);
    EXPECT_FALSE(map.has(AttrText));
    // A missing Position reads as 65535, 65535, 255 and not as zeros, so it cannot be taken for
    // the place 0, 0, 0.
    EXPECT_EQ(map.get<Position>(AttrDestination), Position(65535, 65535, 255));
    EXPECT_EQ(map.get<std::string>(AttrText), "");
    EXPECT_EQ(map.get<int>(AttrActionId), 0);
    EXPECT_EQ(map.get<uint8>(AttrCount), 0);
}

TEST(PackedAttributeMap, StoresEachTypeUnderItsKey)
{
    AttrMap map;
    map.set<std::string>(AttrText, "a note");
    map.set<uint16>(AttrActionId, 60000);
    map.set(AttrDestination, Position(100, 200, 7));
    map.set<uint8>(AttrCount, 99);
    EXPECT_EQ(map.size(), 4);
    EXPECT_EQ(map.get<std::string>(AttrText), "a note");
    EXPECT_EQ(map.get<uint16>(AttrActionId), 60000);
    EXPECT_EQ(map.get<Position>(AttrDestination), Position(100, 200, 7));
    EXPECT_EQ(map.get<uint8>(AttrCount), 99);
    EXPECT_TRUE(map.has(AttrCount));
    EXPECT_FALSE(map.has(AttrRecord));
}

TEST(PackedAttributeMap, SettingAnExistingKeyReplacesItInPlace)
{
    AttrMap map;
    map.set(AttrActionId, 1);
    map.set<std::string>(AttrText, "old");
    // The two keys are replaced in the opposite order to their insertion, so neither depends on
    // being the last entry.
    map.set<std::string>(AttrText, "new");
    map.set(AttrActionId, 2);
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.get<std::string>(AttrText), "new");
    EXPECT_EQ(map.get<int>(AttrActionId), 2);
}

TEST(PackedAttributeMap, ReplacingAHeapValueFreesTheOldHolder)
{
    CountedRecord::alive = 0;
    {
        AttrMap map;
        map.set(AttrRecord, CountedRecord("first"));
        EXPECT_EQ(CountedRecord::alive, 1);
        map.set(AttrRecord, CountedRecord("second"));
        EXPECT_EQ(CountedRecord::alive, 1);
        // Setting an equal value must still leave exactly one record alive.
        map.set(AttrRecord, CountedRecord("second"));
        EXPECT_EQ(CountedRecord::alive, 1);
        // growing the array keeps the held value and leaves no copy behind
        map.set(AttrCount, 3);
        EXPECT_EQ(CountedRecord::alive, 1);
        EXPECT_EQ(map.get<CountedRecord>(AttrRecord).name, "second");
    }
    EXPECT_EQ(CountedRecord::alive, 0);
}

TEST(PackedAttributeMap, RemovingAnAbsentKeyChangesNothing)
{
    AttrMap map;
    EXPECT_FALSE(map.remove(AttrText));
    map.set(AttrActionId, 5);
    EXPECT_FALSE(map.remove(AttrText));
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(map.get<int>(AttrActionId), 5);
}

TEST(PackedAttributeMap, RemovingTheOnlyKeyLeavesAnEmptyMap)
{
    CountedRecord::alive = 0;
    AttrMap map;
    map.set(AttrRecord, CountedRecord("only"));
    EXPECT_TRUE(map.remove(AttrRecord));
    EXPECT_EQ(map.size(), 0);
    EXPECT_FALSE(map.has(AttrRecord));
    // The map is still in scope, so the record was freed by remove and not by the destructor.
    EXPECT_EQ(CountedRecord::alive, 0);
    map.set(AttrActionId, 8);
    EXPECT_EQ(map.get<int>(AttrActionId), 8);
}

TEST(PackedAttributeMap, RemovingAMiddleKeyKeepsTheOthers)
{
    AttrMap map;
    // The removed key is added between two others, so the entry after it has to survive the
    // closing of the gap.
    map.set<std::string>(AttrText, "kept");
    map.set(AttrActionId, 1000);
    map.set(AttrDestination, Position(1, 2, 3));
    EXPECT_TRUE(map.remove(AttrActionId));
    EXPECT_EQ(map.size(), 2);
    EXPECT_FALSE(map.has(AttrActionId));
    EXPECT_EQ(map.get<std::string>(AttrText), "kept");
    EXPECT_EQ(map.get<Position>(AttrDestination), Position(1, 2, 3));
}

TEST(PackedAttributeMap, CopyIsIndependent)
{
    AttrMap original;
    original.set<std::string>(AttrText, "original");
    original.set(AttrActionId, 4);
    AttrMap copy(original);
    original.set<std::string>(AttrText, "changed");
    original.remove(AttrActionId);
    EXPECT_EQ(copy.size(), 2);
    EXPECT_EQ(copy.get<std::string>(AttrText), "original");
    EXPECT_EQ(copy.get<int>(AttrActionId), 4);

    // Assigning over a filled map has to drop its old entries: two before, one after.
    copy = original;
    EXPECT_EQ(copy.size(), 1);
    EXPECT_EQ(copy.get<std::string>(AttrText), "changed");
}

TEST(PackedAttributeMap, AKeyBeyondTheCountIsRefused)
{
    stdext::packed_attribute_map<uint8> map;
    // Keys 0 to 254 fill all 255 places; key 255 would be the 256th entry.
    for (int key = 0; key < 255; ++key)
        map.set(uint8(key), key);
    try {
        map.set(uint8(255), 255);
        FAIL() << "no exception";
    } catch (const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "packed attribute map is full");
    }
    EXPECT_EQ(map.size(), 255);
    EXPECT_FALSE(map.has(255));
    // Replacing needs no new place, so it has to work on a full map too.
    map.set(uint8(254), -1);
    EXPECT_EQ(map.get<int>(254), -1);
    EXPECT_EQ(map.get<int>(0), 0);
    EXPECT_EQ(map.get<int>(100), 100);
}

// Maps at nine-byte strides keep their pointers unaligned.
TEST(PackedAttributeMap, ManyMapsSideBySideKeepTheirValues)
{
    std::vector<AttrMap> maps(50);
    for (int i = 0; i < 50; ++i) {
        maps[i].set(AttrActionId, i);
        maps[i].set<std::string>(AttrText, std::to_string(i));
    }
    // Read back only after every map is filled, so a write that spills into a neighbour shows up.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(maps[i].get<int>(AttrActionId), i);
        EXPECT_EQ(maps[i].get<std::string>(AttrText), std::to_string(i));
    }
}
