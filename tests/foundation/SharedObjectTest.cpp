/*
 * The tests check the reference counting of shared_object and its pointer class shared_object_ptr:
 * when a count rises, when it stays, and when the object is deleted. Small classes report their
 * destruction into a Deaths record owned by the test, so deletion can be seen after the object is
 * gone. Most tests compare ref_count() after copying, moving, casting or assigning pointers, and
 * the last class checks that the pointers bypass functions it hides from its base.
 */
#include "foundation/stdext/shared_object.h"

#include <gtest/gtest.h>

#include <unordered_map>
#include <utility>

namespace
{

// Records which destructors ran, so a test sees deletion through the most derived class.
struct Deaths {
    int base = 0;
    int derived = 0;
};

class Base : public stdext::shared_object
{
public:
    explicit Base(Deaths& deaths) : m_deaths(deaths) {}
    ~Base() override { ++m_deaths.base; }

    // An owning pointer to another object, which lets a test build an object kept alive only by
    // its parent.
    stdext::shared_object_ptr<Base> child;

protected:
    // A reference, so the record must outlive the object. The tests declare it before their
    // pointers, and locals are destroyed in reverse order.
    Deaths& m_deaths;
};

class Derived : public Base
{
public:
    using Base::Base;
    // Base's destructor runs after this one, so deleting a Derived raises both counters.
    ~Derived() override { ++m_deaths.derived; }
};

// Unrelated to Base, so a cast between the two must fail; it is also copyable, having no members
// of its own.
class Other : public stdext::shared_object
{
};

using BasePtr = stdext::shared_object_ptr<Base>;
using DerivedPtr = stdext::shared_object_ptr<Derived>;

} // namespace

TEST(SharedObject, LastReferenceDeletesOnceThroughMostDerivedDestructor)
{
    Deaths deaths;
    {
        stdext::shared_object_ptr<stdext::shared_object> first(new Derived(deaths));
        EXPECT_EQ(first->ref_count(), 1);
        {
            stdext::shared_object_ptr<stdext::shared_object> second = first;
            EXPECT_EQ(first->ref_count(), 2);
        }
        EXPECT_EQ(first->ref_count(), 1);
        EXPECT_EQ(deaths.base, 0);
    }
    EXPECT_EQ(deaths.derived, 1);
    EXPECT_EQ(deaths.base, 1);
}

TEST(SharedObject, SelfAssignmentKeepsTheCount)
{
    Deaths deaths;
    BasePtr ptr(new Base(deaths));
    BasePtr& alias = ptr;
    ptr = alias;
    EXPECT_EQ(ptr->ref_count(), 1);
    // A move normally empties its source, but here source and target are the same pointer, which
    // must still hold its object afterwards.
    ptr = std::move(alias);
    ASSERT_TRUE(ptr);
    EXPECT_EQ(ptr->ref_count(), 1);
    EXPECT_EQ(deaths.base, 0);
}

TEST(SharedObject, MoveLeavesSourceNullAndCountUnchanged)
{
    Deaths deaths;
    BasePtr source(new Base(deaths));
    Base* object = source.get();
    BasePtr target(std::move(source));
    EXPECT_FALSE(source);
    EXPECT_EQ(target.get(), object);
    EXPECT_EQ(object->ref_count(), 1);

    BasePtr assigned;
    assigned = std::move(target);
    EXPECT_FALSE(target);
    EXPECT_EQ(object->ref_count(), 1);
}

TEST(SharedObject, AdoptingARawPointerTakesNoReference)
{
    Deaths deaths;
    auto* object = new Base(deaths);
    // A new object starts uncounted, so this raises the count to 1. The pointer made with false
    // takes over that reference and its destructor gives it back; had it counted again, the object
    // would never be deleted.
    object->add_ref();
    {
        BasePtr adopted(object, false);
        EXPECT_EQ(object->ref_count(), 1);
    }
    EXPECT_EQ(deaths.base, 1);
}

TEST(SharedObject, ExplicitReferencesCountLikePointers)
{
    Deaths deaths;
    BasePtr ptr(new Base(deaths));
    ptr->add_ref();
    EXPECT_EQ(ptr->ref_count(), 2);
    Base* object = ptr.get();
    ptr.reset();
    EXPECT_EQ(deaths.base, 0);
    // Gives back the reference taken by add_ref, the last one left after reset, so object must not
    // be used after this line.
    object->release();
    EXPECT_EQ(deaths.base, 1);
}

// The right-hand side lives inside the object being released. The child goes to 2 first, then the
// parent dies and drops its own reference, leaving 1; in the opposite order the child would be
// deleted before it could be counted.
TEST(SharedObject, AssignmentCountsTheNewObjectBeforeReleasingTheOld)
{
    Deaths deaths;
    BasePtr ptr(new Base(deaths));
    ptr->child = new Derived(deaths);
    // the child is kept alive only by its parent, which this assignment releases
    ptr = ptr->child;
    EXPECT_EQ(deaths.base, 1);
    EXPECT_EQ(deaths.derived, 0);
    ASSERT_TRUE(ptr);
    EXPECT_EQ(ptr->ref_count(), 1);
}

TEST(SharedObject, RawPointerAssignmentCountsNewAndReleasesOld)
{
    Deaths deaths;
    BasePtr ptr(new Base(deaths));
    ptr = new Derived(deaths);
    EXPECT_EQ(deaths.base, 1);
    EXPECT_EQ(ptr->ref_count(), 1);
    ptr = nullptr;
    EXPECT_EQ(deaths.derived, 1);
    EXPECT_TRUE(!ptr);
}

TEST(SharedObject, ConvertingCopyAndAssignmentAddOneReference)
{
    Deaths deaths;
    DerivedPtr derived(new Derived(deaths));
    BasePtr base(derived);
    EXPECT_EQ(derived->ref_count(), 2);
    BasePtr other;
    other = derived;
    EXPECT_EQ(derived->ref_count(), 3);
    EXPECT_EQ(base.get(), derived.get());
}

TEST(SharedObject, SelfStaticCastAddsOneReference)
{
    Deaths deaths;
    BasePtr base(new Derived(deaths));
    DerivedPtr derived = base->self_static_cast<Derived>();
    EXPECT_EQ(derived.get(), base.get());
    EXPECT_EQ(base->ref_count(), 2);
}

// A failed cast gives a null pointer and the count stays at 1, while a successful one adds a
// reference and makes it 2.
TEST(SharedObject, SelfDynamicCastToAnotherClassIsNullAndTakesNoReference)
{
    Deaths deaths;
    BasePtr plain(new Base(deaths));
    EXPECT_FALSE(plain->self_dynamic_cast<Derived>());
    EXPECT_FALSE(plain->self_dynamic_cast<Other>());
    EXPECT_EQ(plain->ref_count(), 1);

    BasePtr derived(new Derived(deaths));
    DerivedPtr cast = derived->self_dynamic_cast<Derived>();
    EXPECT_EQ(cast.get(), derived.get());
    EXPECT_EQ(derived->ref_count(), 2);
}

// Equality and hash go by the object, not by the pointer's type. Both must agree, or equal
// pointers could land in different buckets of a hash map.
TEST(SharedObject, PointersOfDifferentTypesToOneObjectAreEqualAndHashAlike)
{
    Deaths deaths;
    DerivedPtr derived(new Derived(deaths));
    BasePtr base = derived;
    stdext::shared_object_ptr<stdext::shared_object> root = derived;
    EXPECT_TRUE(base == derived);
    EXPECT_TRUE(root == base);
    EXPECT_FALSE(root != derived);
    EXPECT_EQ(std::hash<BasePtr>()(base), std::hash<DerivedPtr>()(derived));
    EXPECT_EQ(std::hash<BasePtr>()(base), std::hash<decltype(root)>()(root));

    BasePtr another(new Base(deaths));
    EXPECT_TRUE(another != base);
    EXPECT_FALSE(another == nullptr);
    EXPECT_TRUE(BasePtr() == nullptr);
}

TEST(SharedObject, PointersServeAsHashMapKeys)
{
    Deaths deaths;
    BasePtr first(new Base(deaths));
    BasePtr second(new Derived(deaths));
    std::unordered_map<BasePtr, int> values;
    values[first] = 1;
    values[second] = 2;
    // A separate pointer to the same object finds the existing entry, so the value 1 is
    // overwritten and the size stays 2. The count ends at 2: first itself and the key stored in
    // the map.
    values[BasePtr(first)] = 3;
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at(first), 3);
    EXPECT_EQ(first->ref_count(), 2);
}

TEST(SharedObject, NullPointersCountNothing)
{
    Deaths deaths;
    BasePtr empty;
    BasePtr copy = empty;
    copy = empty;
    copy.reset();
    EXPECT_FALSE(copy);
    BasePtr ptr(new Base(deaths));
    empty = ptr;
    EXPECT_EQ(ptr->ref_count(), 2);
    empty = BasePtr();
    EXPECT_EQ(ptr->ref_count(), 1);
    EXPECT_EQ(deaths.base, 0);
}

// The count belongs to the object's holders and not to its contents. The original is held twice,
// yet neither copying nor assigning it passes that 2 on to the copy.
TEST(SharedObject, CopyOfAnObjectStartsUncounted)
{
    using OtherPtr = stdext::shared_object_ptr<Other>;
    OtherPtr original(new Other);
    OtherPtr held = original;
    OtherPtr copy(new Other(*original));
    EXPECT_EQ(copy->ref_count(), 1);
    *copy = *original;
    EXPECT_EQ(copy->ref_count(), 1);
    EXPECT_EQ(original->ref_count(), 2);
}

TEST(SharedObject, SwapExchangesObjectsWithoutCounting)
{
    Deaths deaths;
    BasePtr first(new Base(deaths));
    BasePtr second(new Derived(deaths));
    Base* a = first.get();
    Base* b = second.get();
    first.swap(second);
    EXPECT_EQ(first.get(), b);
    EXPECT_EQ(second.get(), a);
    EXPECT_EQ(a->ref_count(), 1);
    EXPECT_EQ(b->ref_count(), 1);
}

namespace
{

// a class whose own release, like a frame buffer's, means something else
class WithOwnRelease : public stdext::shared_object
{
public:
    explicit WithOwnRelease(Deaths& deaths) : m_deaths(deaths) {}
    ~WithOwnRelease() override { ++m_deaths.derived; }
    void release() { ++released; }
    static void add_ref() {}

    int released = 0;

private:
    Deaths& m_deaths;
};

} // namespace

TEST(SharedObject, PointersCountThroughTheBaseEvenWhenTheClassHasItsOwnRelease)
{
    Deaths deaths;
    {
        stdext::shared_object_ptr<WithOwnRelease> first(new WithOwnRelease(deaths));
        stdext::shared_object_ptr<WithOwnRelease> second = first;
        EXPECT_EQ(first->ref_count(), 2);
        second = nullptr;
        EXPECT_EQ(first->ref_count(), 1);
        EXPECT_EQ(first->released, 0);
    }
    EXPECT_EQ(deaths.derived, 1);
}
