// The common records of server messages, as a message hands them over: the first byte picks the
// reader (bits 0-1: position, item, outfit), the client version (bit 2: 860 or 1051) and the
// features that change the records (bits 3-7: thing marks, item phases, 16-bit look types,
// addons, mounts); the rest is the record. Each reads inside the message, or fails with the
// message's error; what it reads names only things the assets have.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SmallDatFuzzing.h"
#include "foundation/stdext/exception.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Item.h"

namespace
{

using fuzzsupport::check;

void readRecord(ProtocolGame& protocol, int reader, const InputMessagePtr& msg)
{
    if (reader == 0) {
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
    static const bool ready = (fuzzsupport::startThings(), true);
    static const ProtocolGamePtr protocol(new ProtocolGame);
    (void)ready;
    if (size == 0) return 0;

    const uint8_t choice = data[0];
    fuzzsupport::useSmallDat(choice & 4 ? 1051 : 860);
    g_versions.setFeature(Qrv::GameThingMarks, choice & 8);
    g_versions.setFeature(Qrv::GameItemPhaseByte, choice & 16);
    g_versions.setFeature(Qrv::GameLookTypeU16, choice & 32);
    g_versions.setFeature(Qrv::GameAddons, choice & 64);
    g_versions.setFeature(Qrv::GameMounts, choice & 128);

    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        readRecord(*protocol, choice & 3, msg);
    } catch (const stdext::exception&) {
        // the message's end, or an item id without a thing type
    }
    check(msg->getReadSize() <= msg->getMessageSize());
    return 0;
}
