/*
 * Turns the server's container and item messages into calls on g_game and, for item details, on
 * the scripts, and reads past four messages whose content is not used. Fields are taken in the
 * order they are sent; parsers that depend on paging ask hasContainerPages which fields are
 * present or how wide the slot is, so a wrong answer there would shift the rest of the message.
 * Item lists have their count checked against the message before memory is reserved for them.
 */
#include "game/session/ProtocolGame.h"

#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/world/Item.h"
#include "script/LuaInterface.h"

#include <tuple>
#include <vector>

namespace
{

// an item record is at least its id
constexpr int SmallestItem = 2;
// id, count-or-subtype and an empty description
constexpr int SmallestItemInfo = 2 + 1 + 2;

bool hasContainerPages()
{
    return g_versions.getFeature(Qrv::GameContainerPages);
}

} // namespace

void ProtocolGame::checkListCount(const InputMessagePtr& msg, int count, int smallestEntry)
{
    // For 200 items of at least 2 bytes this asks for 400 bytes. It is a lower bound, so passing
    // it does not prove the list complete.
    msg->checkRead(uint32(count) * uint32(smallestEntry));
}

std::vector<ItemPtr> ProtocolGame::getItems(const InputMessagePtr& msg, int count)
{
    checkListCount(msg, count, SmallestItem);
    std::vector<ItemPtr> items;
    items.reserve(count);
    // An id of 0 leaves getItem to read the id itself; parseContainerRemoveItem passes one it has
    // already read.
    for (int i = 0; i < count; ++i)
        items.push_back(getItem(msg, 0));
    return items;
}

void ProtocolGame::parseOpenContainer(const InputMessagePtr& msg)
{
    const int containerId = msg->getU8();
    const ItemPtr containerItem = getItem(msg, 0);
    const std::string name = msg->getString();
    const int capacity = msg->getU8();
    const bool hasParent = msg->getU8() != 0;
    // Without pages these values are passed on as they are: unlocked, no pages, and a size and
    // first index of 0.
    bool isUnlocked = true;
    bool hasPages = false;
    int containerSize = 0;
    int firstIndex = 0;
    if (hasContainerPages()) {
        isUnlocked = msg->getU8() != 0;
        hasPages = msg->getU8() != 0;
        containerSize = msg->getU16();
        firstIndex = msg->getU16();
    }
    const std::vector<ItemPtr> items = getItems(msg, msg->getU8());
    g_game.processOpenContainer(containerId, containerItem, name, capacity, hasParent, items, isUnlocked, hasPages,
                                containerSize, firstIndex);
}

void ProtocolGame::parseCloseContainer(const InputMessagePtr& msg)
{
    g_game.processCloseContainer(msg->getU8());
}

void ProtocolGame::parseContainerAddItem(const InputMessagePtr& msg)
{
    const int containerId = msg->getU8();
    // Without pages no slot is read, and 0 is passed on.
    const int slot = hasContainerPages() ? msg->getU16() : 0;
    const ItemPtr item = getItem(msg, 0);
    g_game.processContainerAddItem(containerId, item, slot);
}

void ProtocolGame::parseContainerUpdateItem(const InputMessagePtr& msg)
{
    const int containerId = msg->getU8();
    // Here the slot is read either way; paging only widens it from one byte to two.
    const int slot = hasContainerPages() ? msg->getU16() : msg->getU8();
    const ItemPtr item = getItem(msg, 0);
    g_game.processContainerUpdateItem(containerId, slot, item);
}

void ProtocolGame::parseContainerRemoveItem(const InputMessagePtr& msg)
{
    const int containerId = msg->getU8();
    ItemPtr lastItem;
    int slot;
    if (hasContainerPages()) {
        slot = msg->getU16();
        // the item that moves into view at the page's end, when there is one
        const int lastItemId = msg->getU16();
        if (lastItemId != 0) lastItem = getItem(msg, lastItemId);
    } else {
        slot = msg->getU8();
    }
    // lastItem is null unless paging is on and a non-zero id was sent.
    g_game.processContainerRemoveItem(containerId, slot, lastItem);
}

void ProtocolGame::parseItemInfo(const InputMessagePtr& msg)
{
    const int count = msg->getU8();
    // The count is one byte, so at most 255 * 5 = 1275 bytes are asked for.
    checkListCount(msg, count, SmallestItemInfo);
    std::vector<std::tuple<ItemPtr, std::string>> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        // an id past the item list becomes 0: nothing is looked up outside it
        const ItemPtr item = Item::create(msg->getU16());
        item->setCount(msg->getU8());
        list.emplace_back(item, msg->getString());
    }
    g_lua.callGlobalField("g_game", "onItemInfo", list);
}

void ProtocolGame::skipOpcode149(const InputMessagePtr& msg)
{
    msg->getU32();
    msg->getU8();
}

void ProtocolGame::skipOpcode158(const InputMessagePtr& msg)
{
    // The first byte is the length of the block to skip; with 4 there, 1 + 4 + 1 bytes are
    // consumed in all.
    msg->skipBytes(msg->getU8());
    msg->getU8();
}

void ProtocolGame::skipOpcode243(const InputMessagePtr& msg)
{
    msg->getU16();
    // The formatted name is discarded; reading the string is what moves the message on by its
    // varying length.
    Game::formatCreatureName(msg->getString());
    msg->getU8();
}

void ProtocolGame::skipOpcode245(const InputMessagePtr& msg)
{
    const int count = msg->getU16();
    // Three entries take 15 bytes; the largest count, 65535, takes 327675, well within uint32.
    msg->skipBytes(uint32(count) * (2 + 1 + 2));
}
