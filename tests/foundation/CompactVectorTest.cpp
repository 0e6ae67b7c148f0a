/*
 * Checks a vector of counted pointers for the order of its elements and for the references it
 * holds after each change. Two helpers turn plain ints into a list and back, so order is compared
 * as numbers. Ownership is watched in two ways: through the reference count of a pointer the test
 * still holds, and through a counter that an element raises as it is destroyed. A missing release
 * leaves either figure off.
 */
#include "foundation/stdext/compact_vector.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The counter is optional and is not owned, so it must outlive the object that points to it.
class Thing : public stdext::shared_object
{
public:
    explicit Thing(int id_, int* deaths_ = nullptr) : id(id_), deaths(deaths_) {}
    ~Thing() override
    {
        if (deaths) ++*deaths;
    }

    int id;
    // Can be changed later, which lets a test attach a counter to an element that listOf made
    // without one.
    int* deaths;
};

using ThingPtr = stdext::shared_object_ptr<Thing>;
using ThingList = stdext::compact_vector<ThingPtr>;

std::vector<int> ids(const ThingList& list)
{
    std::vector<int> out;
    for (const ThingPtr& thing : list)
        out.push_back(thing->id);
    return out;
}

ThingList listOf(std::initializer_list<int> values)
{
    ThingList list;
    // The temporary pointer is gone after each call, so the list ends up as the only owner of its
    // elements.
    for (int id : values)
        list.push_back(ThingPtr(new Thing(id)));
    return list;
}

TEST(CompactVector, PushBackOnEmptyHoldsOneReference)
{
    ThingList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    ThingPtr thing(new Thing(1));
    list.push_back(thing);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(list[0], thing);
    EXPECT_EQ(list.end() - list.begin(), 1);
    // One reference belongs to the local pointer and one to the list.
    EXPECT_EQ(thing->ref_count(), 2);
}

TEST(CompactVector, PushBackAppendsInOrder)
{
    EXPECT_EQ(ids(listOf({4, 5, 6})), (std::vector<int>{4, 5, 6}));
}

TEST(CompactVector, ErasingTheOnlyElementReleasesIt)
{
    int deaths = 0;
    ThingList list;
    list.push_back(ThingPtr(new Thing(1, &deaths)));
    auto next = list.erase(list.begin());
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(next, list.end());
    EXPECT_EQ(deaths, 1);
}

TEST(CompactVector, InsertAtBeginShiftsTheOthers)
{
    ThingList list = listOf({1, 2, 3});
    auto inserted = list.insert(list.begin(), ThingPtr(new Thing(0)));
    EXPECT_EQ(inserted, list.begin());
    EXPECT_EQ((*inserted)->id, 0);
    EXPECT_EQ(ids(list), (std::vector<int>{0, 1, 2, 3}));
}

struct InsertCase {
    int index;
    std::vector<int> expected;
};

TEST(CompactVector, InsertPutsTheValueBeforeThePosition)
{
    // Index 3 is the end position, where inserting amounts to appending.
    const InsertCase cases[] = {
        {0, {9, 1, 2, 3}},
        {1, {1, 9, 2, 3}},
        {2, {1, 2, 9, 3}},
        {3, {1, 2, 3, 9}},
    };
    for (const InsertCase& c : cases) {
        ThingList list = listOf({1, 2, 3});
        auto inserted = list.insert(list.begin() + c.index, ThingPtr(new Thing(9)));
        EXPECT_EQ(inserted - list.begin(), c.index);
        EXPECT_EQ(ids(list), c.expected) << "at " << c.index;
    }
}

struct EraseCase {
    int index;
    std::vector<int> expected;
};

TEST(CompactVector, EraseReturnsTheFollowingElement)
{
    const EraseCase cases[] = {
        {0, {2, 3}},
        {1, {1, 3}},
        {2, {1, 2}},
    };
    for (const EraseCase& c : cases) {
        int deaths = 0;
        ThingList list = listOf({1, 2, 3});
        // This extra reference keeps the object alive through the erase, so its count can still be
        // read. It must then be 1, and dropping it destroys the object.
        ThingPtr erased = list[c.index];
        erased->deaths = &deaths;
        auto next = list.erase(list.begin() + c.index);
        // The following element has moved into the erased slot, so the index stays the same; for
        // the last element it is the end.
        EXPECT_EQ(next - list.begin(), c.index);
        EXPECT_EQ(ids(list), c.expected) << "at " << c.index;
        EXPECT_EQ(erased->ref_count(), 1);
        erased.reset();
        EXPECT_EQ(deaths, 1);
    }
}

TEST(CompactVector, InsertingOneOfItsOwnElementsWorks)
{
    ThingList list = listOf({1, 2});
    // The value comes out of the list being changed, so it must survive any shifting of elements.
    // The list goes from 1, 2 to 1, 2, 1 and then to 1, 1, 2, 1, with one object held three times.
    list.push_back(list[0]);
    list.insert(list.begin(), list[2]);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 1, 2, 1}));
    EXPECT_EQ(list[0]->ref_count(), 3);
}

TEST(CompactVector, DestructionAndClearReleaseEveryElement)
{
    int deaths = 0;
    {
        ThingList list;
        for (int i = 0; i < 5; ++i)
            list.push_back(ThingPtr(new Thing(i, &deaths)));
        list.clear();
        EXPECT_EQ(list.size(), 0);
        EXPECT_EQ(deaths, 5);
        for (int i = 0; i < 3; ++i)
            list.push_back(ThingPtr(new Thing(i, &deaths)));
    }
    // Five objects went with clear() and three more when the list left its scope, so the list was
    // usable again after clearing.
    EXPECT_EQ(deaths, 8);
}

TEST(CompactVector, CopyTakesItsOwnReferences)
{
    ThingList original = listOf({1, 2});
    ThingList copy(original);
    EXPECT_EQ(original[0]->ref_count(), 2);
    original.erase(original.begin());
    EXPECT_EQ(ids(copy), (std::vector<int>{1, 2}));
    // The original gave up its reference in the erase, leaving the copy as sole owner.
    EXPECT_EQ(copy[0]->ref_count(), 1);
    copy = original;
    EXPECT_EQ(ids(copy), (std::vector<int>{2}));
}

// An object released by the vector may look back at it from its destructor.
TEST(CompactVector, ReleasedElementsSeeTheVectorAlreadyChanged)
{
    // Holds a reference to the list, so the list must still exist when the watcher is destroyed.
    struct Watcher : Thing {
        Watcher(const ThingList& list_, int& seen_) : Thing(0), list(list_), seen(seen_) {}
        ~Watcher() override { seen = list.size(); }
        const ThingList& list;
        int& seen;
    };
    int seen = -1;
    ThingList list = listOf({1, 2});
    list.insert(list.begin() + 1, ThingPtr(new Watcher(list, seen)));
    list.erase(list.begin() + 1);
    // The list had three elements before the erase. Reading 3 would mean the release came before
    // the size was updated, and -1 that the watcher was never destroyed.
    EXPECT_EQ(seen, 2);
}

TEST(CompactVector, ErasingAtTheEndIsRefused)
{
    ThingList list = listOf({1, 2});
    EXPECT_THROW(list.erase(list.end()), stdext::exception);
    ThingList empty;
    // In an empty list begin() is the end position, so this is refused for the same reason.
    EXPECT_THROW(empty.erase(empty.begin()), stdext::exception);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2}));
}

TEST(CompactVector, TheTwoHundredFiftySixthElementIsRefused)
{
    ThingList list;
    ThingPtr thing(new Thing(1));
    // The same pointer is stored each time, which makes its count a measure of the references
    // held.
    for (int i = 0; i < 255; ++i)
        list.push_back(thing);
    try {
        list.push_back(thing);
        FAIL() << "no exception";
    } catch (const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "compact vector is full");
    }
    EXPECT_EQ(list.size(), 255);
    // That is 255 in the list and one in the local pointer: the refused call left no reference
    // behind.
    EXPECT_EQ(thing->ref_count(), 256);
}

} // namespace
