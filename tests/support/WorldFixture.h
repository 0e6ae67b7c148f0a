/*
 * Fills g_things before each test in two steps: SetUp loads the appearances that items()
 * describes, then ties a server id to each of those client ids. Tests can therefore build an item
 * from either id, or pass it as node bytes through readItemNode and writeItemNode. The client id
 * constants and the list in items() describe the same things and have to change together.
 */
#pragma once

#include "game/world/Item.h"
#include "support/GameApiFixture.h"
#include "support/GameFixture.h"
#include "support/ItemNodes.h"

#include <gtest/gtest.h>

#include <string>

// The world model over the game's script classes and a small item list: the appearances of
// the items named below, loaded at 860, and an item type for each under the server id
// ServerIdOffset above its client id. Base: GameFiles, or the graphics of a GL test.
template <class Base> class WorldFixtureOn : public GameFixtureOn<GameApiFixtureOn<Base>>
{
protected:
    // client ids
    static constexpr int Ground = 100, Border = 101, Bottom = 102, Top = 103, Coins = 104, Flask = 105, Splash = 106,
                         Torch = 107, Sword = 108, Bag = 109, LastItem = Bag;
    static constexpr int ServerIdOffset = 900;

    void SetUp() override
    {
        GameFixtureOn<GameApiFixtureOn<Base>>::SetUp();
        // A failed load leaves SetUp here, so no item types are added, and GoogleTest skips the
        // test body.
        ASSERT_TRUE(this->loadDat(items(), fixturegen::Layout::of(860)));
        for (int id = Ground; id <= LastItem; ++id)
            addItemType(uint16(id + ServerIdOffset), uint16(id), "item " + std::to_string(id));
    }

    static fixturegen::DatFile items()
    {
        using fixturegen::Thing;
        const auto thing = [](std::vector<fixturegen::Attribute> attributes, int x = 1, int y = 1, int z = 1,
                              int phases = 1) {
            Thing made;
            made.attributes = std::move(attributes);
            made.patternX = x;
            made.patternY = y;
            made.patternZ = z;
            made.phases = phases;
            made.withSprites(1);
            return made;
        };
        fixturegen::DatFile file;
        // The place in the list decides the client id: the first entry is 100 (Ground), the tenth
        // 109 (Bag). An entry put in the middle would shift the ones after it away from their
        // constants.
        file.things[0] = {
            thing({{0, {150}}}),
            thing({{1}}),
            thing({{2}}),
            thing({{3}}),
            thing({{5}, {16}}, 4, 2),
            thing({{10}}, 4, 4),
            thing({{11}}, 4, 4),
            thing({{17}}, 3),
            thing({{16}, {32, {6}}, {33, {3, 3264, 3265, 0, 8}, "sword"}}, 2, 3, 2, 3),
            thing({{4}}),
        };
        return file;
    }

    static void addItemType(uint16 serverId, uint16 clientId, const std::string& name)
    {
        ItemTypePtr type(new ItemType);
        type->setServerId(serverId);
        type->setClientId(clientId);
        type->setName(name);
        g_things.addItemType(type);
        g_things.addReverseItemType(type);
    }

    // Bytes that give no item fail the test without stopping it; the caller then gets
    // Item::create(0) in place of the null pointer.
    static ItemPtr readItemNode(const std::string& bytes)
    {
        const ItemPtr item = itemnodes::read(bytes);
        EXPECT_TRUE(item) << "not an item node";
        return item ? item : Item::create(0);
    }
    static std::string writeItemNode(const ItemPtr& item) { return itemnodes::write(item); }
};

using WorldFixture = WorldFixtureOn<GameFiles>;
