#include "game/session/ProtocolGame.h"

#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/world/Item.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{

// from this client version on the offer count is a u16, and above the other the goods' value a u64
constexpr int WideOfferCountVersion = 900;
constexpr int LastNarrowGoodsValueVersion = 972;
// id, subtype, an empty name and three u32
constexpr int SmallestOffer = 2 + 1 + 2 + 3 * 4;
// an id and a byte amount
constexpr int SmallestGoods = 2 + 1;

// the item of an offer or of goods: made from the id as it comes, unchecked
ItemPtr itemOf(int id, int countOrSubType)
{
    const ItemPtr item = Item::create(id);
    item->setCount(countOrSubType);
    return item;
}

} // namespace

void ProtocolGame::parseOpenNpcTrade(const InputMessagePtr& msg)
{
    // the trader's name: the window names no one
    if (g_versions.getFeature(Qrv::GameNpcTradeName)) msg->getString();
    const int count = g_versions.getClientVersion() >= WideOfferCountVersion ? msg->getU16() : msg->getU8();
    checkListCount(msg, count, SmallestOffer);
    std::vector<Game::NpcOffer> offers;
    offers.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int id = msg->getU16();
        const int subType = msg->getU8();
        std::string name = msg->getString();
        const uint32 weight = msg->getU32();
        const uint32 buyPrice = msg->getU32();
        const uint32 sellPrice = msg->getU32();
        offers.emplace_back(itemOf(id, subType), std::move(name), weight, buyPrice, sellPrice);
    }
    g_game.processOpenNpcTrade(offers);
}

void ProtocolGame::parsePlayerGoods(const InputMessagePtr& msg)
{
    // a sum past 32 bits is told as the most 32 bits hold, never as its low bits
    const uint64 value = g_versions.getClientVersion() > LastNarrowGoodsValueVersion ? msg->getU64() : msg->getU32();
    const uint64 money = std::min<uint64>(value, std::numeric_limits<uint32>::max());
    const int count = msg->getU8();
    checkListCount(msg, count, SmallestGoods);
    const bool wideAmount = g_versions.getFeature(Qrv::GameGoodsAmountU16);
    std::vector<Game::Goods> goods;
    goods.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int id = msg->getU16();
        const int amount = wideAmount ? msg->getU16() : msg->getU8();
        goods.emplace_back(Item::create(id), amount);
    }
    g_game.processPlayerGoods(money, goods);
}

void ProtocolGame::parseCloseNpcTrade(const InputMessagePtr&)
{
    g_game.processCloseNpcTrade();
}

void ProtocolGame::readTrade(const InputMessagePtr& msg,
                             void (Game::*process)(const std::string&, const std::vector<ItemPtr>&))
{
    const std::string name = Game::formatCreatureName(msg->getString());
    const std::vector<ItemPtr> items = getItems(msg, msg->getU8());
    (g_game.*process)(name, items);
}

void ProtocolGame::parseOwnTrade(const InputMessagePtr& msg)
{
    readTrade(msg, &Game::processOwnTrade);
}

void ProtocolGame::parseCounterTrade(const InputMessagePtr& msg)
{
    readTrade(msg, &Game::processCounterTrade);
}

void ProtocolGame::parseCloseTrade(const InputMessagePtr&)
{
    g_game.processCloseTrade();
}
