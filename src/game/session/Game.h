#pragma once

#include "foundation/Position.h"
#include "game/assets/GameConst.h"
#include "game/assets/Outfit.h"
#include "game/session/SessionDeclarations.h"
#include "game/world/LocalPlayer.h"

#include <string>
#include <tuple>
#include <vector>

namespace boost::system
{
class error_code;
}

// The session of one player in one game world: its protocol, whether it is logging in or online,
// the versions and features it speaks (kept in g_versions), and the operations the protocol
// reports the login and its end through, each raised as an event on "g_game". Main thread only.
class Game
{
public:
    // what the login packet reports as the operating system
    enum { OsLinux = 11, OsMac = 12, OsWindows = 26, CustomOsWindows = 20 };

    void init();
    void terminate();
    // Everything of a session back to its start; names, versions, features and the custom OS stay.
    void resetSession();

    // Starts a session; throws stdext::exception, with nothing changed, while one is logging in
    // or online, or without a protocol version.
    void loginWorld(const std::string& account, const std::string& password, const std::string& worldName,
                    const std::string& worldHost, int worldPort, const std::string& characterName);

    // Whether what a script asks now may reach the server: always, unless the game is online, a
    // bound native function runs for a script and no input event is being handled. A refusal is
    // logged with the script's traceback.
    bool checkBotProtection();

    // -1: the platform's
    void setCustomOs(int os) { m_customOs = os; }
    int getOs();

    // A name the server sent, each word capitalised when the server's names are.
    static std::string formatCreatureName(const std::string& name);

    bool isOnline() const { return m_online; }
    bool isLogging() const { return !m_online && m_protocolGame; }
    ProtocolGamePtr getProtocolGame() const { return m_protocolGame; }
    const LocalPlayerPtr& getLocalPlayer() const { return m_localPlayer; }
    void setLocalPlayer(const LocalPlayerPtr& player) { m_localPlayer = player; }
    std::string getCharacterName() const { return m_characterName; }
    std::string getWorldName() const { return m_worldName; }

    void setProtocolVersion(int version);
    int getProtocolVersion() const;
    void setClientVersion(int version);
    int getClientVersion() const;
    bool getFeature(int feature) const;
    void setFeature(int feature, bool on);
    void enableFeature(int feature);
    void disableFeature(int feature);

    // what the protocol reports
    void processConnectionError(const boost::system::error_code& error);
    void processDisconnect();
    void processLoginError(const std::string& error);
    void processGameStart();
    void processGameEnd();

    // What the server's messages about chat, containers, the inventory, VIPs, trades, quests,
    // the outfit window, dialogs and the player's modes hand on: most only raise their event on
    // "g_game"; containers, the inventory, VIPs, GM actions and modes keep their state as well.
    using IdName = std::tuple<int, std::string>;
    // (look type, name, addons)
    using OutfitOffer = std::tuple<int, std::string, int>;
    // (item, name, three numbers in the server's order)
    using NpcOffer = std::tuple<ItemPtr, std::string, uint32, uint32, uint32>;
    // (item, amount)
    using Goods = std::tuple<ItemPtr, int>;
    // (id, name, completed)
    using Quest = std::tuple<int, std::string, bool>;
    using QuestEntry = std::tuple<std::string, std::string>;
    void processTalk(const std::string& name, int level, Qrv::MessageMode mode, const std::string& text, int channelId,
                     const Position& pos);
    void processOpenChannel(int channelId, const std::string& name);
    void processOpenPrivateChannel(const std::string& name);
    void processOpenOwnPrivateChannel(int channelId, const std::string& name);
    void processCloseChannel(int channelId);
    void processChannelList(const std::vector<IdName>& channels);
    void processRuleViolationChannel(int channelId);
    void processRuleViolationRemove(const std::string& name);
    void processRuleViolationCancel(const std::string& name);
    void processRuleViolationLock();
    void processEditText(uint32 id, int itemId, int maxLength, const std::string& text, const std::string& writer,
                         const std::string& date);
    void processEditList(uint32 id, int doorId, const std::string& text);
    void processOwnTrade(const std::string& name, const std::vector<ItemPtr>& items);
    void processCounterTrade(const std::string& name, const std::vector<ItemPtr>& items);
    void processCloseTrade();
    void processOpenNpcTrade(const std::vector<NpcOffer>& items);
    void processPlayerGoods(uint64 money, const std::vector<Goods>& goods);
    void processCloseNpcTrade();
    void processQuestLog(const std::vector<Quest>& quests);
    void processQuestLine(int questId, const std::vector<QuestEntry>& entries);
    void processModalDialog(uint32 id, const std::string& title, const std::string& message,
                            const std::vector<IdName>& buttons, int enterButton, int escapeButton,
                            const std::vector<IdName>& choices, bool priority);
    void processTutorialHint(int id);
    void processAddAutomapFlag(const Position& pos, int icon, const std::string& description);
    void processRemoveAutomapFlag(const Position& pos, int icon, const std::string& description);
    void processPlayerHelpers(int helpers);
    // A new container under the id, told of the one it replaces, which closes after it opened.
    void processOpenContainer(int containerId, const ItemPtr& containerItem, const std::string& name, int capacity,
                              bool hasParent, const std::vector<ItemPtr>& items, bool isUnlocked, bool hasPages,
                              int containerSize, int firstIndex);
    void processCloseContainer(int containerId);
    // An id never opened is logged while online; one closed since is ignored.
    void processContainerAddItem(int containerId, const ItemPtr& item, int slot);
    void processContainerUpdateItem(int containerId, int slot, const ItemPtr& item);
    void processContainerRemoveItem(int containerId, int slot, const ItemPtr& lastItem);
    // a null item empties the slot
    void processInventoryChange(int slot, const ItemPtr& item);
    void processVipAdd(uint32 id, const std::string& name, uint32 status, const std::string& description, int iconId,
                       bool notifyLogin);
    // an id not in the list gets an entry
    void processVipStateChange(uint32 id, uint32 status);
    void processGMActions(const std::vector<uint8>& actions);
    // The window's previews are creatures of their own, off the map; the mount's only with mounts.
    void processOpenOutfitWindow(const Outfit& currentOutfit, const std::vector<OutfitOffer>& outfits,
                                 const std::vector<IdName>& mounts);
    // stored as they come, each raised even when unchanged
    void processPlayerModes(int fightMode, int chaseMode, bool safeFight, int pvpMode);
    void processWalkCancel(Qrv::Direction direction);

private:
    ProtocolGamePtr m_protocolGame;
    LocalPlayerPtr m_localPlayer;
    bool m_online = false;
    bool m_botProtection = false;
    std::string m_characterName;
    std::string m_worldName;
    int m_customOs = -1;
};

extern Game g_game;
