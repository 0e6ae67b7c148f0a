#include "game/session/Game.h"

#include "foundation/Logger.h"
#include "game/assets/GameValueCasts.h"
#include "game/assets/GameVersions.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Container.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "script/LuaInterface.h"

namespace
{

template <typename... T> void raise(const std::string& event, const T&... args)
{
    g_lua.callGlobalField("g_game", event, args...);
}

// a preview of the outfit window: a creature off the map, facing the viewer
CreaturePtr previewOf(const Outfit& outfit)
{
    const CreaturePtr creature = Creature::create();
    creature->setDirection(Qrv::South);
    creature->setOutfit(outfit);
    return creature;
}

} // namespace

void Game::processTalk(const std::string& name, int level, Qrv::MessageMode mode, const std::string& text,
                       int channelId, const Position& pos)
{
    raise("onTalk", name, level, int(mode), text, channelId, pos);
}

void Game::processOpenChannel(int channelId, const std::string& name)
{
    raise("onOpenChannel", channelId, name);
}

void Game::processOpenPrivateChannel(const std::string& name)
{
    raise("onOpenPrivateChannel", name);
}

void Game::processOpenOwnPrivateChannel(int channelId, const std::string& name)
{
    raise("onOpenOwnPrivateChannel", channelId, name);
}

void Game::processCloseChannel(int channelId)
{
    raise("onCloseChannel", channelId);
}

void Game::processChannelList(const std::vector<IdName>& channels)
{
    raise("onChannelList", channels);
}

void Game::processRuleViolationChannel(int channelId)
{
    raise("onRuleViolationChannel", channelId);
}

void Game::processRuleViolationRemove(const std::string& name)
{
    raise("onRuleViolationRemove", name);
}

void Game::processRuleViolationCancel(const std::string& name)
{
    raise("onRuleViolationCancel", name);
}

void Game::processRuleViolationLock()
{
    raise("onRuleViolationLock");
}

void Game::processEditText(uint32 id, int itemId, int maxLength, const std::string& text, const std::string& writer,
                           const std::string& date)
{
    raise("onEditText", id, itemId, maxLength, text, writer, date);
}

void Game::processEditList(uint32 id, int doorId, const std::string& text)
{
    raise("onEditList", id, doorId, text);
}

void Game::processOwnTrade(const std::string& name, const std::vector<ItemPtr>& items)
{
    raise("onOwnTrade", name, items);
}

void Game::processCounterTrade(const std::string& name, const std::vector<ItemPtr>& items)
{
    raise("onCounterTrade", name, items);
}

void Game::processCloseTrade()
{
    raise("onCloseTrade");
}

void Game::processOpenNpcTrade(const std::vector<NpcOffer>& items)
{
    raise("onOpenNpcTrade", items);
}

void Game::processPlayerGoods(uint64 money, const std::vector<Goods>& goods)
{
    raise("onPlayerGoods", double(money), goods);
}

void Game::processCloseNpcTrade()
{
    raise("onCloseNpcTrade");
}

void Game::processQuestLog(const std::vector<Quest>& quests)
{
    // a script may ask for a quest's line from here
    const bool protection = m_botProtection;
    m_botProtection = false;
    raise("onQuestLog", quests);
    m_botProtection = protection;
}

void Game::processQuestLine(int questId, const std::vector<QuestEntry>& entries)
{
    raise("onQuestLine", questId, entries);
}

void Game::processModalDialog(uint32 id, const std::string& title, const std::string& message,
                              const std::vector<IdName>& buttons, int enterButton, int escapeButton,
                              const std::vector<IdName>& choices, bool priority)
{
    raise("onModalDialog", id, title, message, buttons, enterButton, escapeButton, choices, priority);
}

void Game::processTutorialHint(int id)
{
    raise("onTutorialHint", id);
}

void Game::processAddAutomapFlag(const Position& pos, int icon, const std::string& description)
{
    raise("onAddAutomapFlag", pos, icon, description);
}

void Game::processRemoveAutomapFlag(const Position& pos, int icon, const std::string& description)
{
    raise("onRemoveAutomapFlag", pos, icon, description);
}

void Game::processPlayerHelpers(int helpers)
{
    raise("onPlayerHelpersUpdate", helpers);
}

void Game::processInventoryChange(int slot, const ItemPtr& item)
{
    // told here: a slot past the player's is no slot at all
    if (slot < 0 || slot > Qrv::LastInventorySlot) {
        g_logger.logWithTraceback(Fw::LogError, "invalid slot", __PRETTY_FUNCTION__);
        return;
    }
    if (item) item->setPosition(Position(Container::SlotX, slot, 0));
    if (m_localPlayer) m_localPlayer->setInventoryItem(Qrv::InventorySlot(slot), item);
}

void Game::processOpenOutfitWindow(const Outfit& currentOutfit, const std::vector<OutfitOffer>& outfits,
                                   const std::vector<IdName>& mounts)
{
    Outfit worn = currentOutfit;
    worn.setMount(0);
    CreaturePtr mount;
    if (g_versions.getFeature(Qrv::GameMounts)) {
        // on foot the mount's preview shows nothing
        Outfit mountOutfit;
        mountOutfit.setId(currentOutfit.getMount());
        mount = previewOf(mountOutfit);
    }
    raise("onOpenOutfitWindow", previewOf(worn), outfits, mount, mounts);
}

void Game::processWalkCancel(Qrv::Direction direction)
{
    if (m_localPlayer) m_localPlayer->cancelWalk(direction);
}
