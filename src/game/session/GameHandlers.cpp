/*
 * Takes in what the server reports about chat, trade, quests, containers, the vip list and fight
 * modes. Much of it is handed straight to the scripts as g_game events without being kept. Where
 * Game does keep something, as in m_containers, m_vips and the mode fields, it is stored before
 * the scripts are told, so a handler reads the new state. Containers are kept by id: opening puts
 * a new object in the entry, closing leaves it null, and item changes find their container through
 * openContainerOrLog().
 */
#include "game/session/Game.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameValueCasts.h"
#include "game/assets/GameVersions.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Container.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "script/LuaInterface.h"

namespace
{

// Arguments reach the script in the order given here, so reordering them in a handler below breaks
// the scripts listening for that event.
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
    // The mode is cast to int here, so scripts receive the plain number.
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

// The list is passed on whole, and an empty one still raises the event.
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

// The two sides of a trade arrive separately, this one and processCounterTrade(), each with its
// own name and items; neither is stored here.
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
    // The 64-bit amount goes to the script as a double, which is exact up to 9007199254740992 (2
    // to the power of 53).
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
    // The earlier value returns, so a call made while protection was already lowered does not
    // raise it.
    m_botProtection = protection;
}

// Protection is left as it is here, unlike in processQuestLog().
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

// Slots from 0 up to and including LastInventorySlot are accepted; others are logged and dropped.
// A null item is still passed to the player, which is how a slot is emptied.
void Game::processInventoryChange(int slot, const ItemPtr& item)
{
    // told here: a slot past the player's is no slot at all
    if (slot < 0 || slot > Qrv::LastInventorySlot) {
        g_logger.logWithTraceback(Fw::LogError, "invalid slot", __PRETTY_FUNCTION__);
        return;
    }
    // The slot is written into y, so slot 3 gives (SlotX, 3, 0). Requests such as move() read this
    // position back from the item, so it has to be set whenever the item changes slot.
    if (item) item->setPosition(Position(Container::SlotX, slot, 0));
    if (m_localPlayer) m_localPlayer->setInventoryItem(Qrv::InventorySlot(slot), item);
}

// Splits the current outfit into two previews: the player's look with the mount taken off, and the
// mount as a creature of its own. Without the mounts feature the mount argument is null, but it
// keeps its place in the event.
void Game::processOpenOutfitWindow(const Outfit& currentOutfit, const std::vector<OutfitOffer>& outfits,
                                   const std::vector<IdName>& mounts)
{
    // Worked on as a copy, because currentOutfit is still needed below for the mount's id.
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

// An id already in use means its container is replaced, as when open() was given a previous
// container. The old object must be fetched before the entry is overwritten, since onOpen() and
// the later onClose() both need it.
void Game::processOpenContainer(int containerId, const ItemPtr& containerItem, const std::string& name, int capacity,
                                bool hasParent, const std::vector<ItemPtr>& items, bool isUnlocked, bool hasPages,
                                int containerSize, int firstIndex)
{
    const ContainerPtr previous = getContainer(containerId);
    const ContainerPtr container(new Container(containerId, capacity, name, containerItem, hasParent, isUnlocked,
                                               hasPages, containerSize, firstIndex));
    m_containers[containerId] = container;
    // Filled before onOpen(), so the scripts that build the window already find the items.
    container->onAddItems(items);
    // the scripts opening the window may act freely
    m_botProtection = false;
    container->onOpen(previous);
    m_botProtection = true;
    // after the new one opened, so that its window can take the old one's place
    if (previous) previous->onClose();
}

// A second close for the same id finds null and does nothing. The entry is cleared before
// onClose(), so getContainer() gives null for this id while the closing scripts run, and
// firstFreeContainerId() may hand the id out again.
void Game::processCloseContainer(int containerId)
{
    const ContainerPtr container = getContainer(containerId);
    if (!container) return;
    // the entry stays: later messages for the id are no longer errors
    m_containers[containerId] = nullptr;
    container->onClose();
}

// Gives the open container or null. A null entry belongs to a closed container and stays silent;
// an id with no entry is logged, but only while online. The signature names the calling handler in
// the log instead of this function.
ContainerPtr Game::openContainerOrLog(int containerId, const char* signature) const
{
    const ContainerPtr container = getContainer(containerId);
    if (!container && m_online && !m_containers.contains(containerId))
        g_logger.logWithTraceback(Fw::LogError, stdext::format("unknown open container id %d", containerId), signature);
    return container;
}

// As in the two handlers below, a message for a closed container is dropped by the null check.
void Game::processContainerAddItem(int containerId, const ItemPtr& item, int slot)
{
    const ContainerPtr container = openContainerOrLog(containerId, __PRETTY_FUNCTION__);
    if (container) container->onAddItem(item, slot);
}

void Game::processContainerUpdateItem(int containerId, int slot, const ItemPtr& item)
{
    const ContainerPtr container = openContainerOrLog(containerId, __PRETTY_FUNCTION__);
    if (container) container->onUpdateItem(slot, item);
}

void Game::processContainerRemoveItem(int containerId, int slot, const ItemPtr& lastItem)
{
    const ContainerPtr container = openContainerOrLog(containerId, __PRETTY_FUNCTION__);
    if (container) container->onRemoveItem(slot, lastItem);
}

void Game::processVipAdd(uint32 id, const std::string& name, uint32 status, const std::string& description, int iconId,
                         bool notifyLogin)
{
    // Replaces the whole entry when the id is already listed, whereas processVipStateChange()
    // touches only the status and keeps name, description and icon.
    m_vips[int(id)] = Vip{name, status, description, iconId, notifyLogin};
    raise("onAddVip", id, name, status, description, iconId, notifyLogin);
}

void Game::processVipStateChange(uint32 id, uint32 status)
{
    m_vips[int(id)].status = status;
    raise("onVipStateChange", id, status);
}

void Game::processGMActions(const std::vector<uint8>& actions)
{
    // The list replaces the old one completely, so an empty one takes away the actions granted
    // before.
    m_gmActions = actions;
    raise("onGMActions", actions);
}

// Writes the fields directly instead of through changeMode(), so the server's own modes are not
// sent back to it.
void Game::processPlayerModes(int fightMode, int chaseMode, bool safeFight, int pvpMode)
{
    m_fightMode = fightMode;
    m_chaseMode = chaseMode;
    m_safeFight = safeFight;
    m_pvpMode = pvpMode;
    // The events start only after all four fields are set. A handler that answers by setting the
    // same mode again then finds it unchanged in changeMode(), and no message goes out.
    raise("onFightModeChange", fightMode);
    raise("onChaseModeChange", chaseMode);
    raise("onSafeFightChange", safeFight);
    raise("onPVPModeChange", pvpMode);
}
