/*
 * Calls getPosition, getItem and getOutfit directly on hand-built bytes, without an opcode or the
 * parse loop around them. Most tests compare the result and then require the message to be at its
 * end, since one byte too many or too few would shift whatever follows the record in a real
 * message. The cases switch features on top of version 860 with mounts, because the features
 * decide which fields a record has. The last test makes the same calls from Lua.
 */
#include "game/session/SessionFixture.h"
#include "game/world/Item.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The common records of server messages, each read to its end whatever it names.
namespace
{

class ProtocolGameRecords : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        useVersion(860);
        // Every outfit record therefore ends with a two-byte mount, unless its case switches the
        // feature off.
        g_game.enableFeature(Qrv::GameMounts);
    }

    // Takes on or off for each feature, as some cases have to remove one that the set-up left on.
    // It has to run before the record is read.
    static void useFeatures(const std::vector<std::pair<Qrv::GameFeature, bool>>& features)
    {
        for (const auto& [feature, on] : features)
            g_game.setFeature(feature, on);
    }

    const ProtocolGamePtr m_protocol{new ProtocolGame};
};

TEST_F(ProtocolGameRecords, APositionIsTwoWordsAndAFloor)
{
    // The bytes are 34 12 FF FF 07 in hex, the low byte of each word first. 0xFFFF has to come out
    // as 65535 and not as -1.
    const InputMessagePtr msg = messageOf(le16(0x1234) + le16(0xFFFF) + "\x07");
    EXPECT_EQ(m_protocol->getPosition(msg), Position(0x1234, 0xFFFF, 7));
    EXPECT_TRUE(msg->eof());
}

struct ItemCase {
    std::string name;
    std::vector<std::pair<Qrv::GameFeature, bool>> features;
    // 0: the record starts with its id
    int givenId;
    std::string record;
    int id;
    // The count of a stackable item, otherwise its subtype, which is 1 for an item that reads
    // nothing more.
    int countOrSubType;
};

std::ostream& operator<<(std::ostream& out, const ItemCase& c)
{
    return out << c.name;
}

// The count takes two bytes, so 300 fits, while fluids and splashes carry one byte for their kind.
// With an id given by the caller the record starts at the count. The mark and the phase are read
// but do not change the result: item 108 still reports 1 after a phase byte of 2.
const ItemCase ItemCases[] = {
    {"stack_of_300", {}, 0, le16(104) + le16(300), 104, 300},
    {"fluid_kind", {}, 0, le16(105) + "\x07", 105, 7},
    {"splash_kind", {}, 0, le16(106) + "\x02", 106, 2},
    {"plain_item_reads_nothing_more", {}, 0, le16(100), 100, 1},
    {"id_given_by_the_caller", {}, 104, le16(12), 104, 12},
    {"mark_before_the_count", {{Qrv::GameThingMarks, true}}, 0, le16(104) + "\xFF" + le16(5), 104, 5},
    {"phase_of_an_animated_item", {{Qrv::GameItemPhaseByte, true}}, 0, le16(108) + "\x02", 108, 1},
    {"no_phase_without_the_feature", {{Qrv::GameItemPhaseByte, false}}, 0, le16(108), 108, 1},
    {"no_phase_of_a_still_item", {{Qrv::GameItemPhaseByte, true}}, 0, le16(100), 100, 1},
};

class ItemRecord : public ProtocolGameRecords, public testing::WithParamInterface<ItemCase>
{
};

TEST_P(ItemRecord, ReadsWhatTheItemsTypeCarries)
{
    const ItemCase& c = GetParam();
    useFeatures(c.features);
    const InputMessagePtr msg = messageOf(c.record);
    const ItemPtr item = m_protocol->getItem(msg, c.givenId);
    EXPECT_EQ(int(item->getId()), c.id);
    // The test asks the item which of the two values applies, as the case has a single field for
    // both.
    EXPECT_EQ(item->isStackable() ? item->getCount() : item->getSubType(), c.countOrSubType);
    EXPECT_TRUE(msg->eof()) << msg->getUnreadSize() << " bytes left";
}

INSTANTIATE_TEST_SUITE_P(Items, ItemRecord, testing::ValuesIn(ItemCases), CaseByName());

TEST_F(ProtocolGameRecords, AnItemIdWithoutAThingTypeEndsTheMessage)
{
    // past the last item
    for (const int id : {0, 9999}) {
        const InputMessagePtr msg = messageOf(le16(uint16(id)) + le16(1));
        // The exception is caught here and its text compared; inside parseMessage an exception
        // like this ends the message with a logged line.
        EXPECT_EQ(thrownBy([&] { m_protocol->getItem(msg, 0); }),
                  "unable to create item with invalid id " + std::to_string(id));
    }
}

// The bytes of an outfit record and every field expected from it.
struct OutfitCase {
    std::string name;
    std::vector<std::pair<Qrv::GameFeature, bool>> features;
    std::string record;
    ThingCategory category;
    int lookType;
    // The item or effect shown in place of a creature, and 0 for a creature.
    int auxId;
    // Head, body, legs and feet, in the order in which the record sends them.
    std::vector<int> clothes;
    int addons;
    int mount;
    // The start of the error after its prefix. Empty means that nothing may be logged.
    std::string log;
};

std::ostream& operator<<(std::ostream& out, const OutfitCase& c)
{
    return out << c.name;
}

const auto Byte = [](int value) { return std::string(1, char(value)); };

// A look type above 0 is followed by four colours, the addons and the mount. With look type 0 an
// item id comes next, then the mount, with no colours or addons, and item id 0 means effect 13.
// Invalid ids are logged and become 0 while the rest is kept: look type 250 still gives the
// colours 9, 8, 7, 6 and addons 1.
const OutfitCase OutfitCases[] = {
    {"creature", {}, le16(2) + bytes({1, 2, 3, 4, 3}) + le16(0), ThingCategoryCreature, 2, 0, {1, 2, 3, 4}, 3, 0, ""},
    {"creature_on_a_mount",
     {},
     le16(1) + bytes({0, 0, 0, 0, 0}) + le16(3),
     ThingCategoryCreature,
     1,
     0,
     {0, 0, 0, 0},
     0,
     3,
     ""},
    {"byte_look_type_and_no_addons",
     {{Qrv::GameLookTypeU16, false}, {Qrv::GameAddons, false}, {Qrv::GameMounts, false}},
     Byte(3) + bytes({5, 6, 7, 8}),
     ThingCategoryCreature,
     3,
     0,
     {5, 6, 7, 8},
     0,
     0,
     ""},
    {"bad_look_type_keeps_the_clothes",
     {},
     le16(250) + bytes({9, 8, 7, 6, 1}) + le16(0),
     ThingCategoryCreature,
     0,
     0,
     {9, 8, 7, 6},
     1,
     0,
     "invalid outfit looktype 250"},
    {"item_look", {}, le16(0) + le16(104) + le16(0), ThingCategoryItem, 0, 104, {0, 0, 0, 0}, 0, 0, ""},
    {"bad_item_look",
     {},
     le16(0) + le16(9999) + le16(0),
     ThingCategoryItem,
     0,
     0,
     {0, 0, 0, 0},
     0,
     0,
     "invalid outfit looktypeex 9999"},
    {"effect_look", {}, le16(0) + le16(0) + le16(0), ThingCategoryEffect, 0, 13, {0, 0, 0, 0}, 0, 0, ""},
    {"bad_mount",
     {},
     le16(1) + bytes({0, 0, 0, 0, 0}) + le16(65535),
     ThingCategoryCreature,
     1,
     0,
     {0, 0, 0, 0},
     0,
     0,
     "invalid outfit mount 65535"},
};

class OutfitRecord : public ProtocolGameRecords, public testing::WithParamInterface<OutfitCase>
{
};

TEST_P(OutfitRecord, IsACreatureAnItemOrAnEffect)
{
    const OutfitCase& c = GetParam();
    useFeatures(c.features);
    const InputMessagePtr msg = messageOf(c.record);
    const Outfit outfit = m_protocol->getOutfit(msg);
    // Holds for the bad ids too: they are replaced instead of thrown, so the fields behind them
    // are still read.
    EXPECT_TRUE(msg->eof()) << msg->getUnreadSize() << " bytes left";
    EXPECT_EQ(outfit.getCategory(), c.category);
    EXPECT_EQ(outfit.getId(), c.lookType);
    EXPECT_EQ(outfit.getAuxId(), c.auxId);
    EXPECT_EQ((std::vector<int>{outfit.getHead(), outfit.getBody(), outfit.getLegs(), outfit.getFeet()}), c.clothes);
    // The stored colour has to match the index in the record, here the second of the four.
    EXPECT_EQ(outfit.getBodyColor(), Outfit::getColor(c.clothes[1]));
    EXPECT_EQ(outfit.getAddons(), c.addons);
    EXPECT_EQ(outfit.getMount(), c.mount);
    if (c.log.empty()) {
        EXPECT_EQ(logLines(), std::vector<std::string>());
    } else {
        // Only the start of the line is compared, up to the line break after the message.
        EXPECT_THAT(logLines(), testing::ElementsAre(testing::StartsWith("ERROR: " + c.log + "\n")));
    }
}

INSTANTIATE_TEST_SUITE_P(Outfits, OutfitRecord, testing::ValuesIn(OutfitCases), CaseByName());

TEST_F(ProtocolGameRecords, ScriptsReadTheRecordsOfAMessageTheyConsume)
{
    setGlobalObject("protocol", m_protocol);
    // A position of five bytes and an item of four in one message. The two Lua calls have to come
    // in this order, as each goes on where the last one stopped.
    setGlobalObject("msg", messageOf(le16(10) + le16(20) + "\x03" + le16(104) + le16(300)));
    EXPECT_EQ(
        evalString("(function() local p = protocol:getPosition(msg) local item = protocol:getItem(msg, 0) "
                   "return p.x .. ' ' .. p.y .. ' ' .. p.z .. ' ' .. item:getId() .. ' ' .. item:getCount() end)()"),
        "10 20 3 104 300");
    // A nil message is refused with a Lua error that names the method, the expected class and the
    // argument.
    EXPECT_THAT(errorOf("protocol:getPosition(nil)"),
                testing::HasSubstr("'getPosition' needs an object of class InputMessage as argument 1"));
}

} // namespace
