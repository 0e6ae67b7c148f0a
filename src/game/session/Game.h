#pragma once

#include "foundation/Position.h"
#include "foundation/ScheduledEvent.h"
#include "foundation/Timer.h"
#include "game/assets/GameConst.h"
#include "game/assets/Outfit.h"
#include "game/session/SessionDeclarations.h"
#include "game/world/Container.h"
#include "game/world/LocalPlayer.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace boost::system
{
class error_code;
}

// The session of one player in one game world: its protocol, whether it is logging in or online,
// the player's modes, the open containers, the VIP list and the ping figures, the versions and
// features it speaks (kept in g_versions), and the operations the protocol reports the server's
// messages through, each raised as an event on "g_game". Main thread only.
class Game
{
public:
    // what the login packet reports as the operating system
    enum { OsLinux = 11, OsMac = 12, OsWindows = 26, CustomOsWindows = 20 };
    // the server's beat until its login message tells it, and in place of a beat of 0
    enum { DefaultServerBeat = 50 };
    // the silence after which the connection is reported failing, and how often that is checked
    enum { ConnectionSilenceLimit = 5000, ConnectionCheckInterval = 1000 };
    // what a text message with this text in these modes means: the server ends the session
    enum { CastLogoutMode = 19, CastLogoutModeAlt = 28 };

    // the initial modes of a session
    enum { DefaultFightMode = 2, DefaultChaseMode = 0, DefaultPvpMode = 0 };

    // One player of the VIP list; text, number and flag are the server's and handed on unchanged.
    struct Vip {
        std::string name;
        uint32 status = 0;
        std::string text;
        int number = 0;
        bool flag = false;
    };
    using ContainerMap = std::map<int, ContainerPtr>;
    using VipMap = std::map<int, Vip>;

    Game();

    // Installs the session as the world's and as the versions' online check.
    void init();
    void terminate();
    // Everything of a session back to its start; names, versions, features, the ping delay, the
    // custom OS, the last walk direction and the connection-failing verdict stay.
    void resetSession();

    // Starts a session; throws stdext::exception, with nothing changed, while one is logging in
    // or online, or without a protocol version.
    void loginWorld(const std::string& account, const std::string& password, const std::string& worldName,
                    const std::string& worldHost, int worldPort, const std::string& characterName);
    void cancelLogin();
    // both only while online; the safe one leaves ending the session to the server
    void forceLogout();
    void safeLogout();

    // Sends a ping unless one is outstanding or there is no connection.
    void ping();
    void setPingDelay(int delay) { m_pingDelay = delay; }
    // -1 before the first answer; otherwise the last round trip, or the time since the last ping
    // went out when that is longer
    int getPing() const;

    // Whether what a script asks now may reach the server: always, unless the game is online, a
    // bound native function runs for a script and no input event is being handled. A refusal is
    // logged with the script's traceback.
    bool checkBotProtection() const;
    // online, with a living player, connected, and allowed by the bot protection
    bool canPerformGameAction() const;

    // -1: the platform's
    void setCustomOs(int os) { m_customOs = os; }
    int getOs() const;

    // A name the server sent, each word capitalised when the server's names are.
    static std::string formatCreatureName(const std::string& name);

    bool isOnline() const { return m_online; }
    bool isLogging() const { return !m_online && m_protocolGame; }
    bool isDead() const { return m_dead; }
    // false without a protocol; true unless its connection has been silent for too long
    bool isConnectionOk() const;
    int getServerBeat() const { return m_serverBeat; }
    // A beat of 0 is logged and taken as the default.
    void setServerBeat(int beat);
    bool canReportBugs() const { return m_canReportBugs; }
    void setCanReportBugs(bool canReportBugs) { m_canReportBugs = canReportBugs; }
    const LocalPlayerPtr& getLocalPlayer() const { return m_localPlayer; }
    void setLocalPlayer(const LocalPlayerPtr& player) { m_localPlayer = player; }
    ProtocolGamePtr getProtocolGame() const { return m_protocolGame; }
    std::string getCharacterName() const { return m_characterName; }
    std::string getWorldName() const { return m_worldName; }
    std::vector<uint8> getGMActions() const { return m_gmActions; }
    bool isGM() const { return !m_gmActions.empty(); }

    void setProtocolVersion(int version);
    int getProtocolVersion() const;
    void setClientVersion(int version);
    int getClientVersion() const;
    bool getFeature(int feature) const;
    void setFeature(int feature, bool on);
    void enableFeature(int feature);
    void disableFeature(int feature);

    // what the protocol reports of the session
    void processLogin();
    void processPendingGame();
    void processEnterGame();
    void processGameStart();
    void processGameEnd();
    void processDisconnect();
    void processConnectionError(const boost::system::error_code& error);
    void processLoginError(const std::string& error);
    void processLoginAdvice(const std::string& message);
    void processLoginWait(const std::string& message, int time);
    void processUpdateNeeded(const std::string& signature);
    void processPing();
    void processPingBack();
    void processDeath(int penalty);
    void processTextMessage(Qrv::MessageMode mode, const std::string& text);

    // The player's actions. Unless said otherwise each does nothing, and says nothing, unless
    // canPerformGameAction allows it, and nothing for a null thing or an empty text it needs.
    // A step: false when none was sent. A direction the player cannot walk yet is tried again
    // once the current step ends, unless it is the last one sent.
    bool walk(Qrv::Direction direction);
    // a step that does not wait for the current one to end, at most one in its duration less the ping
    bool dashWalk(Qrv::Direction direction);
    // At most 127 directions; more are refused with an error.
    void autoWalk(const std::vector<Qrv::Direction>& directions);
    // sends the step, nothing else
    void forceWalk(Qrv::Direction direction);
    void turn(Qrv::Direction direction);
    void stop();
    void look(const ThingPtr& thing);
    // a count below 1 moves one
    void move(const ThingPtr& thing, const Position& toPos, int count);
    void moveToParentContainer(const ThingPtr& thing, int count);
    void rotate(const ThingPtr& thing);
    void use(const ThingPtr& thing);
    void useWith(const ItemPtr& item, const ThingPtr& toThing);
    void useInventoryItem(int itemId);
    void useInventoryItemWith(int itemId, const ThingPtr& toThing);
    // the first in the open containers by id; no session check
    ItemPtr findItemInContainers(uint32 itemId, int subType);
    // The id the container will open under; -1 when nothing was sent.
    int open(const ItemPtr& item, const ContainerPtr& previousContainer);
    void openParent(const ContainerPtr& container);
    void close(const ContainerPtr& container);
    void refreshContainer(const ContainerPtr& container);
    // the creature attacked (followed) already, or null, cancels
    void attack(CreaturePtr creature);
    void cancelAttack();
    void follow(CreaturePtr creature);
    void cancelFollow();
    void cancelAttackAndFollow();
    void talk(const std::string& message);
    void talkChannel(Qrv::MessageMode mode, int channelId, const std::string& message);
    void talkPrivate(Qrv::MessageMode mode, const std::string& receiver, const std::string& message);
    // The advertisement of the trade channel, at most once in 120 s and not refused by the bot
    // protection; true when sent.
    bool autoTradeSend(const std::string& message);
    void openPrivateChannel(const std::string& receiver);
    void requestChannels();
    void joinChannel(int channelId);
    void leaveChannel(int channelId);
    void closeNpcChannel();
    void openOwnChannel();
    void inviteToOwnChannel(const std::string& name);
    void excludeFromOwnChannel(const std::string& name);
    void partyInvite(int creatureId);
    void partyJoin(int creatureId);
    void partyRevokeInvitation(int creatureId);
    void partyPassLeadership(int creatureId);
    void partyLeave();
    void partyShareExperience(bool active);
    void requestOutfit();
    void changeOutfit(const Outfit& outfit);
    void addVip(const std::string& name);
    void removeVip(int playerId);
    // stored; sent only where the server keeps VIP details
    void editVip(int playerId, const std::string& description, int iconId, bool notifyLogin);
    // each stored and sent only when it changes; the PvP mode only where the server has one
    void setChaseMode(int mode);
    void setFightMode(int mode);
    void setPVPMode(int mode);
    void setSafeFight(bool on);
    int getChaseMode() const { return m_chaseMode; }
    int getFightMode() const { return m_fightMode; }
    int getPVPMode() const { return m_pvpMode; }
    bool isSafeFight() const { return m_safeFight; }
    void inspectNpcTrade(const ItemPtr& item);
    void buyItem(const ItemPtr& item, int amount, bool ignoreCapacity, bool buyWithBackpack);
    void sellItem(const ItemPtr& item, int amount, bool ignoreEquipped);
    void closeNpcTrade();
    void requestTrade(const ItemPtr& item, const CreaturePtr& creature);
    void inspectTrade(bool counterOffer, int index);
    void acceptTrade();
    void rejectTrade();
    void openRuleViolation(const std::string& reporter);
    void closeRuleViolation(const std::string& reporter);
    void cancelRuleViolation();
    void reportBug(const std::string& comment);
    void reportRuleViolation(const std::string& target, int reason, int action, const std::string& comment,
                             const std::string& statement, int statementId, bool ipBanishment);
    // sent whenever there is a protocol
    void debugReport(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
    void editText(uint32 id, const std::string& text);
    void editList(uint32 id, int doorId, const std::string& text);
    void requestQuestLog();
    void requestQuestLine(int questId);
    void equipItem(const ItemPtr& item);
    void mount(bool mount);
    void requestItemInfo(const ItemPtr& item, int index);
    void changeMapAwareRange(int xrange, int yrange);
    void answerModalDialog(uint32 dialog, int button, int choice);
    void browseField(const Position& position);
    void seekInContainer(int containerId, int index);
    // The helpers act for the player without the bot protection's refusal.
    // Says the words of a known spell; the two aimed at the player name its square and id.
    void helperCastSpell(const std::string& words);
    // one of the potions, used on the player
    void helperUsePotion(int itemId);
    // a living monster on the player's floor within 7 squares
    void helperAttack(const CreaturePtr& creature);

    // attacked (followed), and still on the map
    bool isAttacking() const;
    bool isFollowing() const;
    CreaturePtr getAttackingCreature() const { return m_attackingCreature; }
    CreaturePtr getFollowingCreature() const { return m_followingCreature; }
    Qrv::Direction getLastWalkDir() const { return m_lastWalkDir; }
    // null when no container is open under the id
    ContainerPtr getContainer(int containerId) const;
    ContainerMap getContainers() const { return m_containers; }
    VipMap getVips() const { return m_vips; }

    // The server ends an attack: one it numbered 0 or the latest one; older ones are ignored.
    void processAttackCancel(uint32 seq);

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
    friend class SessionLink;

    // the open container of the id; an id that never had one is logged while online, as the
    // operation of the signature given
    ContainerPtr openContainerOrLog(int containerId, const char* signature) const;
    // the connection watch's tick
    void checkConnection();
    void schedulePing();

    // what the actions share
    void setAttackingCreature(const CreaturePtr& creature);
    void setFollowingCreature(const CreaturePtr& creature);
    // the number the next attack or follow request carries
    void advanceSequence(const CreaturePtr& creature);
    // A step the client cannot take on screen still goes to the server where the server may
    // know the way: off the known map, onto an empty square, down or up a high stack.
    bool maySendBlindStep(const Position& destination, const TilePtr& tile) const;
    // a step of the player's own gives chasing up
    void stopChasing();
    void scheduleWalkRetry(Qrv::Direction direction);
    int firstFreeContainerId() const;
    // the call with the bot protection off, then put back as it was
    template <typename Call> void withoutBotProtection(const Call& call);
    template <typename Mode> void changeMode(Mode& mode, Mode value, const std::string& event);
    // the one message of a plain action, when the session may act
    template <typename... Params, typename... Args>
    void request(void (ProtocolGame::*send)(Params...), const Args&... args);

    int64 m_nextAutoTradeTime = 0;
    LocalPlayerPtr m_localPlayer;
    CreaturePtr m_attackingCreature;
    CreaturePtr m_followingCreature;
    ProtocolGamePtr m_protocolGame;
    // an entry may hold null after its container closed
    ContainerMap m_containers;
    VipMap m_vips;
    bool m_online = false;
    bool m_botProtection = false;
    bool m_dead = false;
    int m_serverBeat = DefaultServerBeat;
    int64 m_ping = -1;
    int m_pingsSent = 0;
    int m_pingsReceived = 0;
    // micros of the last ping sent
    int64 m_pingStart;
    // the last step of a dash walk
    Timer m_dashTimer;
    // numbers the attack and follow requests
    int m_seq = 0;
    int m_pingDelay = 1000;
    int m_fightMode = DefaultFightMode;
    int m_chaseMode = DefaultChaseMode;
    int m_pvpMode = DefaultPvpMode;
    Qrv::Direction m_lastWalkDir = Qrv::North;
    bool m_safeFight = true;
    bool m_canReportBugs = false;
    std::vector<uint8> m_gmActions;
    std::string m_characterName;
    std::string m_worldName;
    ScheduledEventPtr m_pingEvent;
    ScheduledEventPtr m_walkEvent;
    ScheduledEventPtr m_checkConnectionEvent;
    bool m_connectionFailing = false;
    int m_customOs = -1;
};

extern Game g_game;
