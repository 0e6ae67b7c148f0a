#include "game/world/KnownCreatureTable.h"
#include "game/world/Creature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>

// The map's creatures by id: every lookup after any run of additions and removals finds what a
// plain hash map would, whatever ids share their probe chains.
namespace
{

TEST(KnownCreatureTable, FindsWhatWasAddedUnderItsIdOnly)
{
    KnownCreatureTable table;
    const CreaturePtr first = Creature::create();
    const CreaturePtr second = Creature::create();
    EXPECT_FALSE(table.find(7));
    table.insert(0, first);
    table.insert(7, second);
    EXPECT_EQ(table.find(0), first);
    EXPECT_EQ(table.find(7), second);
    EXPECT_FALSE(table.find(8));

    // a new one of a known id takes its place
    table.insert(7, first);
    EXPECT_EQ(table.find(7), first);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(second->ref_count(), 1);

    EXPECT_TRUE(table.erase(0));
    EXPECT_FALSE(table.erase(0));
    EXPECT_FALSE(table.find(0));
    EXPECT_EQ(table.size(), 1u);
    // null forgets the id
    table.insert(7, nullptr);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(first->ref_count(), 1);
}

TEST(KnownCreatureTable, KeepsAHashMapsContentThroughAnyAdditionsAndRemovals)
{
    KnownCreatureTable table;
    std::unordered_map<uint32, CreaturePtr> model;
    std::mt19937 random(44);
    // few ids, many of them near each other: long probe chains that removals cut into
    std::uniform_int_distribution<uint32> pickId(0, 300);
    std::uniform_int_distribution<int> pickOperation(0, 2);
    const CreatureVector creatures = {Creature::create(), Creature::create(), Creature::create()};
    for (int step = 0; step < 20000; ++step) {
        const uint32 id = step % 7 == 0 ? 0x40000000 + pickId(random) : pickId(random);
        if (pickOperation(random) == 0) {
            ASSERT_EQ(table.erase(id), model.erase(id) == 1) << "step " << step;
        } else {
            const CreaturePtr& creature = creatures[step % creatures.size()];
            table.insert(id, creature);
            model[id] = creature;
        }
        ASSERT_EQ(table.size(), model.size()) << "step " << step;
        for (const auto& [known, creature] : model)
            ASSERT_EQ(table.find(known), creature) << "step " << step << ", id " << known;
    }
    CreatureVector listed = table.getCreatures();
    EXPECT_EQ(listed.size(), model.size());
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_TRUE(table.getCreatures().empty());
    EXPECT_FALSE(table.find(model.begin()->first));
    listed.clear();
    model.clear();
    // what the table held it holds no more
    for (const CreaturePtr& creature : creatures)
        EXPECT_EQ(creature->ref_count(), 1);
}

} // namespace
