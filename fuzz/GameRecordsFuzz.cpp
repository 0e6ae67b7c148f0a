// The common records of server messages, as a message hands them over: the first byte picks the
// reader (bits 0-1: position, item, outfit, or one of the world's), the client version (bit 2:
// 860 or 1051) and the features that change the records (bits 3-7: thing marks, item phases,
// 16-bit look types, addons, mounts). For the world's readers a second byte picks the reader
// (bits 0-1: thing, creature, thing reference), the client version of the creatures' bytes (bit
// 2: 853 or as before) and more features (bits 3-5: emblems, icons, capitalised names). The rest is
// the record. Each reads inside the message, or fails with the message's error; what it reads
// names only things the assets have, and every creature it makes or finds is one the map knows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SmallDatFuzzing.h"
#include "foundation/stdext/exception.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/Map.h"

namespace
{

using fuzzsupport::check;

// what a reference can name: coins at the centre and a creature by id
constexpr uint32 KnownCreatureId = 55;
const Position Centre(100, 100, 7);

void resetMap()
{
    g_map.clean();
    g_map.setCentralPosition(Centre);
    // the small file's first item, a ground
    g_map.addThing(Item::create(100), Centre, -1);
    const CreaturePtr creature(new Npc);
    creature->setId(KnownCreatureId);
    g_map.addCreature(creature);
}

void checkCreature(const CreaturePtr& creature)
{
    if (!creature) return;
    check(g_map.getCreatureById(creature->getId()) == creature);
    const uint32 id = creature->getId();
    if (id >= 0x10000000 && id < 0x40000000) {
        check(creature->isPlayer());
    } else if (id >= 0x40000000 && id <= 0x7FFFFFFF) {
        check(creature->isMonster());
    } else if (id != KnownCreatureId) {
        check(creature->isNpc());
    }
    check(creature->getDirection() <= Qrv::InvalidDirection);
}

void readWorldRecord(ProtocolGame& protocol, uint8 choice, const InputMessagePtr& msg)
{
    g_versions.setFeature(Qrv::GameCreatureEmblems, choice & 8);
    g_versions.setFeature(Qrv::GameCreatureIcons, choice & 16);
    g_versions.setFeature(Qrv::GameCapitalizedNames, choice & 32);
    const int reader = choice & 3;
    if (reader == 1) {
        checkCreature(protocol.getCreature(msg, 0));
    } else if (reader == 2) {
        Position pos;
        int stackPos = -1;
        const ThingPtr thing = protocol.getMappedThing(msg, &pos, &stackPos);
        // only what resetMap put there can be found
        if (thing && thing->isCreature()) check(thing->getId() == KnownCreatureId);
        if (thing && thing->isItem()) check(pos == Centre && stackPos == 0);
    } else {
        const ThingPtr thing = protocol.getThing(msg);
        if (thing && thing->isCreature()) checkCreature(thing->self_static_cast<Creature>());
        if (thing && thing->isItem()) check(thing->getId() != 0);
    }
}

void readRecord(ProtocolGame& protocol, int reader, const InputMessagePtr& msg)
{
    if (reader == 3) {
        readWorldRecord(protocol, msg->getU8(), msg);
    } else if (reader == 0) {
        protocol.getPosition(msg);
    } else if (reader == 1) {
        const ItemPtr item = protocol.getItem(msg, 0);
        check(item->getId() != 0);
    } else {
        const Outfit outfit = protocol.getOutfit(msg);
        if (outfit.getCategory() == ThingCategoryEffect) {
            check(outfit.getId() == 0 && outfit.getAuxId() == ProtocolGame::EffectOutfitAuxId);
        } else {
            const int look = outfit.getCategory() == ThingCategoryCreature ? outfit.getId() : outfit.getAuxId();
            check(look == 0 || g_things.isValidDatId(uint16(look), outfit.getCategory()));
        }
        check(outfit.getMount() == 0 || g_things.isValidDatId(uint16(outfit.getMount()), ThingCategoryCreature));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzzsupport::startThings(), g_map.init(), true);
    static const ProtocolGamePtr protocol(new ProtocolGame);
    (void)ready;
    if (size == 0) return 0;

    const uint8_t choice = data[0];
    const bool world = (choice & 3) == 3;
    const bool oldCreatures = world && size > 1 && (data[1] & 4);
    fuzzsupport::useSmallDat(oldCreatures ? 853 : choice & 4 ? 1051 : 860);
    g_versions.setFeature(Qrv::GameThingMarks, choice & 8);
    g_versions.setFeature(Qrv::GameItemPhaseByte, choice & 16);
    g_versions.setFeature(Qrv::GameLookTypeU16, choice & 32);
    g_versions.setFeature(Qrv::GameAddons, choice & 64);
    g_versions.setFeature(Qrv::GameMounts, choice & 128);

    resetMap();

    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        readRecord(*protocol, choice & 3, msg);
    } catch (const stdext::exception&) {
        // the message's end, an item id without a thing type or a marker of nothing
    }
    check(msg->getReadSize() <= msg->getMessageSize());
    return 0;
}
