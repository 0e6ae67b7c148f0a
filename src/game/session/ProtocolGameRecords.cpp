/*
 * Turns the records that many messages share into game objects: positions, outfits, items, static
 * texts and references to things already on the map. getThing reads a u16 marker and lets its
 * value choose the static text, creature or item reader. Outfits and items are read through an
 * InputMessageCursor over the message. An unknown look is logged and replaced by 0, whereas an
 * unusable item id throws, because the item's type decides how many bytes follow it.
 * getMappedThing creates nothing: it looks things up in g_map and may return null.
 */
#include "game/session/ProtocolGame.h"

#include "foundation/Logger.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/StaticText.h"
#include "net/InputMessageCursor.h"

namespace
{

// a look the thing types lack is logged and shown as nothing
int checkedLook(int id, ThingCategory category, const char* what, const char* reader)
{
    // The ids passed in were read as a u8 or u16, so the cast loses nothing.
    if (g_things.isValidDatId(uint16(id), category)) return id;
    g_logger.logWithTraceback(Fw::LogError, stdext::format(what, id), reader);
    return 0;
}

// out of the way of the item reader, which makes thousands a message
[[noreturn, gnu::cold, gnu::noinline]] void throwInvalidItem(int clientId)
{
    throw stdext::exception(stdext::format("unable to create item with invalid id %d", clientId));
}

} // namespace

Position ProtocolGame::getPosition(const InputMessagePtr& msg)
{
    const uint16 x = msg->getU16();
    const uint16 y = msg->getU16();
    const uint8 z = msg->getU8();
    return Position(x, y, z);
}

Outfit ProtocolGame::getOutfit(const InputMessagePtr& msg)
{
    InputMessageCursor in(*msg);
    return readOutfit(in);
}

Outfit ProtocolGame::readOutfit(InputMessageCursor& in)
{
    Outfit outfit;
    // The raw value, not the checked one, decides which fields follow, so an unknown look still
    // has its colours and addons read and the message stays in step.
    const int lookType = g_versions.getFeature(Qrv::GameLookTypeU16) ? in.getU16() : in.getU8();
    if (lookType != 0) {
        outfit.setCategory(ThingCategoryCreature);
        outfit.setHead(in.getU8());
        outfit.setBody(in.getU8());
        outfit.setLegs(in.getU8());
        outfit.setFeet(in.getU8());
        if (g_versions.getFeature(Qrv::GameAddons)) outfit.setAddons(in.getU8());
        outfit.setId(checkedLook(lookType, ThingCategoryCreature, "invalid outfit looktype %d", __PRETTY_FUNCTION__));
    } else {
        // Look type 0 brings no colours but a second u16: 0 there makes an effect outfit, while
        // 100 makes an item outfit with aux id 100 if the thing types know that item.
        outfit.setId(0);
        const int lookTypeEx = in.getU16();
        if (lookTypeEx == 0) {
            outfit.setCategory(ThingCategoryEffect);
            outfit.setAuxId(EffectOutfitAuxId);
        } else {
            outfit.setCategory(ThingCategoryItem);
            outfit.setAuxId(
                checkedLook(lookTypeEx, ThingCategoryItem, "invalid outfit looktypeex %d", __PRETTY_FUNCTION__));
        }
    }
    // The mount follows either form of outfit. A 0 means none and skips the check, which would
    // otherwise have to look up id 0.
    if (g_versions.getFeature(Qrv::GameMounts)) {
        const int mount = in.getU16();
        outfit.setMount(
            mount == 0 ? 0 : checkedLook(mount, ThingCategoryCreature, "invalid outfit mount %d", __PRETTY_FUNCTION__));
    }
    return outfit;
}

ItemPtr ProtocolGame::getItem(const InputMessagePtr& msg, int clientId)
{
    // the cursor's position stays in a register between the fields
    InputMessageCursor in(*msg);
    // A caller that has already read the id passes it in; 0 asks for it to be read here.
    if (clientId == 0) clientId = in.getU16();
    const ItemPtr item = Item::create(clientId);
    // a plain Item, made just now: no virtual lookups for a message of thousands
    if (item->Item::getId() == 0) throwInvalidItem(clientId);

    // the mark is the server's own
    if (g_versions.getFeature(Qrv::GameThingMarks)) in.getU8();
    // The type fixes the width of the count: a u16 for stackables, a byte for fluids, splashes and
    // chargeables, and nothing for the rest.
    const ThingType* type = item->Item::getThingTypeRaw();
    if (type->isStackable()) {
        item->setCount(in.getU16());
    } else if (type->isFluidContainer() || type->isSplash() || type->isChargeable()) {
        item->setCount(in.getU8());
    }
    // the server's phase is not followed: items animate in step
    if (g_versions.getFeature(Qrv::GameItemPhaseByte) && type->getAnimationPhases() > 1) in.getU8();
    return item;
}

ThingPtr ProtocolGame::getThing(const InputMessagePtr& msg)
{
    const int marker = msg->getU16();
    // Zero must be refused here, since getItem would take it as a request to read another id.
    if (marker == 0) throw stdext::exception("invalid thing id");
    if (marker == StaticTextMarker) return getStaticText(msg);
    if (marker >= UnknownCreatureMarker && marker <= CreatureTurnMarker) return getCreature(msg, marker);
    return getItem(msg, marker);
}

ThingPtr ProtocolGame::getStaticText(const InputMessagePtr& msg)
{
    const StaticTextPtr text = StaticText::create();
    text->setColor(Color::fromPaletteIndex(msg->getU8()));
    text->setFont(msg->getString());
    text->setText(msg->getString());
    return text;
}

ThingPtr ProtocolGame::getMappedThing(const InputMessagePtr& msg, Position* pos, int* stackPos)
{
    const uint16 x = msg->getU16();
    // The first u16 is either a marker or the x coordinate. After the marker comes only a creature
    // id, and pos and stackPos are left untouched.
    if (x == CreatureReference) {
        const uint32 id = msg->getU32();
        const CreaturePtr creature = g_map.getCreatureById(id);
        if (!creature)
            g_logger.logWithTraceback(Fw::LogError, stdext::format("no creature with id %u", id), __PRETTY_FUNCTION__);
        return creature;
    }
    const uint16 y = msg->getU16();
    const uint8 z = msg->getU8();
    const int stack = msg->getU8();
    const Position position(x, y, z);
    // Both outputs are optional and are set before the lookup, so the caller gets the place even
    // when the result is null.
    if (pos) *pos = position;
    if (stackPos) *stackPos = stack;
    const ThingPtr thing = g_map.getThing(position, stack);
    // what lies outside the known area is not missing
    if (!thing && g_map.isAwareOfPosition(position))
        g_logger.logWithTraceback(Fw::LogError,
                                  stdext::format("no thing at pos:%s, stackpos:%d", stdext::to_string(position), stack),
                                  __PRETTY_FUNCTION__);
    return thing;
}
