#pragma once

#include "foundation/Position.h"
#include "game/assets/GameConst.h"
#include "game/assets/Outfit.h"
#include "game/session/SessionDeclarations.h"
#include "game/world/LocalPlayer.h"
#include "game/world/WorldDeclarations.h"
#include "net/Protocol.h"

#include <array>
#include <string>
#include <vector>

class InputMessageCursor;

// The client side of the game server's protocol over one connection: the login, every received
// message read as a run of opcodes (offered to the script field "onOpcode" first, then parsed by
// the one dispatch table), the common records of the messages, and the gate of g_game's bot
// protection on everything sent. Main thread only.
class ProtocolGame : public Protocol
{
public:
    // client opcodes of the login and the session
    enum {
        ClientLogin = 10,
        ClientEnterGame = 15,
        ClientLogout = 20,
        ClientPing = 29,
        ClientPingBack = 30,
        ClientChangeFightModes = 160
    };
    // server opcodes of the login and the session; the two ping opcodes swap with a feature
    enum {
        ServerLoginOrPendingGame = 10,
        ServerGMActions = 11,
        ServerEnterGame = 15,
        ServerUpdateNeeded = 17,
        ServerLoginError = 20,
        ServerLoginAdvice = 21,
        ServerLoginWait = 22,
        ServerLogin = 23,
        ServerPingBack = 29,
        ServerPing = 30,
        ServerChallenge = 31,
        ServerDeath = 40
    };
    // server opcodes of the local player
    enum {
        ServerAddInventoryItem = 120,
        ServerRemoveInventoryItem = 121,
        ServerPlayerInfo = 159,
        ServerPlayerStats = 160,
        ServerPlayerSkills = 161,
        ServerPlayerState = 162,
        ServerPlayerCancelAttack = 163,
        ServerSpellCooldown = 164,
        ServerSpellGroupCooldown = 165,
        ServerMultiUseCooldown = 166,
        ServerPlayerModes = 167,
        ServerCancelWalk = 181,
        ServerWalkWait = 182,
        ServerOpenOutfitWindow = 200
    };
    // server opcodes of single creatures
    enum {
        ServerCreatureVocationEmblem = 128,
        ServerCreatureMark = 134,
        ServerTrappers = 135,
        ServerCreatureHealth = 140,
        ServerCreatureLight = 141,
        ServerCreatureOutfit = 142,
        ServerCreatureSpeed = 143,
        ServerCreatureSkull = 144,
        ServerCreatureShield = 145,
        ServerCreatureUnpass = 146,
        ServerCreaturesMark = 147,
        ServerPlayerHelpers = 148
    };
    // server opcodes of the map
    enum {
        ServerChangeMapAwareRange = 51,
        ServerFullMap = 100,
        ServerMapTopRow = 101,
        ServerMapRightRow = 102,
        ServerMapBottomRow = 103,
        ServerMapLeftRow = 104,
        ServerUpdateTile = 105,
        ServerCreateOnMap = 106,
        ServerChangeOnMap = 107,
        ServerDeleteOnMap = 108,
        ServerMoveCreature = 109,
        ServerWorldLight = 130,
        ServerMagicEffect = 131,
        ServerAnimatedText = 132,
        ServerDistanceMissile = 133,
        ServerFloorChangeUp = 190,
        ServerFloorChangeDown = 191
    };
    // the low byte of a u16 from here on ends a tile and counts the empty tiles after it
    enum { TileEndMarker = 0xFF00 };
    // the effect that marks the creature up and left of it as the player's target
    enum { TargetMarkerEffect = 1049 };
    // server opcodes of containers, trade, chat, texts, dialogs and the rest
    enum {
        ServerExtendedOpcode = 50,
        ServerOpenContainer = 110,
        ServerCloseContainer = 111,
        ServerContainerAddItem = 112,
        ServerContainerUpdateItem = 113,
        ServerContainerRemoveItem = 114,
        ServerOpenNpcTrade = 122,
        ServerPlayerGoods = 123,
        ServerCloseNpcTrade = 124,
        ServerOwnTrade = 125,
        ServerCounterTrade = 126,
        ServerCloseTrade = 127,
        ServerSkipped149 = 149,
        ServerEditText = 150,
        ServerEditList = 151,
        ServerSkipped158 = 158,
        ServerTalk = 170,
        ServerChannelList = 171,
        ServerOpenChannel = 172,
        ServerOpenPrivateChannel = 173,
        ServerRuleViolationChannel = 174,
        ServerRuleViolationRemove = 175,
        ServerRuleViolationCancel = 176,
        ServerRuleViolationLock = 177,
        ServerOpenOwnPrivateChannel = 178,
        ServerCloseChannel = 179,
        ServerTextMessage = 180,
        ServerVipAdd = 210,
        ServerVipState = 211,
        ServerVipLogout = 212,
        ServerTutorialHint = 220,
        ServerAutomapFlag = 221,
        ServerQuestLog = 240,
        ServerQuestLine = 241,
        ServerSkipped243 = 243,
        ServerItemInfo = 244,
        ServerSkipped245 = 245,
        ServerModalDialog = 250
    };
    // the client's own extended opcodes
    enum { ExtendedPing = 2, ExtendedItemTooltip = 188 };
    // without the login-pending feature, the first opcode from here on starts the game
    enum { FirstGameOpcode = 51 };
    // the item a bare effect outfit shows
    enum { EffectOutfitAuxId = 13 };
    // what a thing record starts with, besides an item's client id
    enum { StaticTextMarker = 96, UnknownCreatureMarker = 97, KnownCreatureMarker = 98, CreatureTurnMarker = 99 };
    // a thing reference with this x names a creature by id
    enum { CreatureReference = 0xFFFF };
    // client opcodes of the player's actions
    enum ClientActionOpcode : uint8 {
        ClientChangeMapAwareRange = 51,
        ClientAutoWalk = 100,
        ClientWalkNorth = 101,
        ClientWalkEast = 102,
        ClientWalkSouth = 103,
        ClientWalkWest = 104,
        ClientStop = 105,
        ClientWalkNorthEast = 106,
        ClientWalkSouthEast = 107,
        ClientWalkSouthWest = 108,
        ClientWalkNorthWest = 109,
        ClientTurnNorth = 111,
        ClientTurnEast = 112,
        ClientTurnSouth = 113,
        ClientTurnWest = 114,
        ClientEquipItem = 119,
        ClientMove = 120,
        ClientInspectNpcTrade = 121,
        ClientBuyItem = 122,
        ClientSellItem = 123,
        ClientCloseNpcTrade = 124,
        ClientRequestTrade = 125,
        ClientInspectTrade = 126,
        ClientAcceptTrade = 127,
        ClientRejectTrade = 128,
        ClientUseItem = 130,
        ClientUseItemWith = 131,
        ClientUseOnCreature = 132,
        ClientRotateItem = 133,
        ClientCloseContainer = 135,
        ClientUpContainer = 136,
        ClientEditText = 137,
        ClientEditList = 138,
        ClientLook = 140,
        ClientLookCreature = 141,
        ClientTalk = 150,
        ClientRequestChannels = 151,
        ClientJoinChannel = 152,
        ClientLeaveChannel = 153,
        ClientOpenPrivateChannel = 154,
        ClientOpenRuleViolation = 155,
        ClientCloseRuleViolation = 156,
        ClientCancelRuleViolation = 157,
        ClientCloseNpcChannel = 158,
        ClientAttack = 161,
        ClientFollow = 162,
        ClientPartyInvite = 163,
        ClientPartyJoin = 164,
        ClientPartyRevokeInvitation = 165,
        ClientPartyPassLeadership = 166,
        ClientPartyLeave = 167,
        ClientPartyShareExperience = 168,
        ClientOpenOwnChannel = 170,
        ClientInviteToOwnChannel = 171,
        ClientExcludeFromOwnChannel = 172,
        ClientCancelAttackAndFollow = 190,
        ClientRefreshContainer = 202,
        ClientBrowseField = 203,
        ClientSeekInContainer = 204,
        ClientRequestOutfit = 210,
        ClientChangeOutfit = 211,
        ClientMountStatus = 212,
        ClientAddVip = 220,
        ClientRemoveVip = 221,
        ClientEditVip = 222,
        ClientReportBug = 230,
        ClientReportRuleViolation = 231,
        ClientDebugReport = 232,
        ClientRequestQuestLog = 240,
        ClientRequestQuestLine = 241,
        ClientRequestItemInfo = 243,
        ClientAnswerModalDialog = 249,
        ClientExtendedOpcode = 50
    };
    // the longest text a talk message carries
    enum { MaxTalkLength = 255 };

    // Stores the three texts and connects; the login packet follows the connection.
    void login(const std::string& accountName, const std::string& accountPassword, const std::string& host, uint16 port,
               const std::string& characterName);
    // Refused silently when g_game's bot protection refuses it.
    void send(const OutputMessagePtr& outputMessage) override;
    // Builds and sends the login packet; a packet that cannot be built ends the login.
    void sendLoginPacket(uint32 challengeTimestamp, uint8 challengeRandom);
    void sendEnterGame();
    void sendLogout();
    // past the bot protection: the session pings on its own
    void sendPing();
    void sendPingBack();
    void sendChangeFightModes(int fightMode, int chaseMode, bool safeFight, int pvpMode);

    // u16 x, u16 y and the floor's byte
    void addPosition(const OutputMessagePtr& msg, const Position& position);

    // The player's actions, each one message sent through send(). The session checks first
    // whether it may act; a message whose feature is off goes nowhere.
    void sendChangeMapAwareRange(int xrange, int yrange);
    // at most 255 directions fit the count byte; g_game sends at most 127
    void sendAutoWalk(const std::vector<Qrv::Direction>& path);
    void sendWalkNorth();
    void sendWalkEast();
    void sendWalkSouth();
    void sendWalkWest();
    void sendStop();
    void sendWalkNorthEast();
    void sendWalkSouthEast();
    void sendWalkSouthWest();
    void sendWalkNorthWest();
    void sendTurnNorth();
    void sendTurnEast();
    void sendTurnSouth();
    void sendTurnWest();
    void sendEquipItem(int itemId, int countOrSubType);
    void sendMove(const Position& fromPos, int thingId, int stackpos, const Position& toPos, int count);
    void sendInspectNpcTrade(int itemId, int count);
    void sendBuyItem(int itemId, int subType, int amount, bool ignoreCapacity, bool buyWithBackpack);
    void sendSellItem(int itemId, int subType, int amount, bool ignoreEquipped);
    void sendCloseNpcTrade();
    void sendRequestTrade(const Position& pos, int thingId, int stackpos, uint32 creatureId);
    void sendInspectTrade(bool counterOffer, int index);
    void sendAcceptTrade();
    void sendRejectTrade();
    void sendUseItem(const Position& position, int itemId, int stackpos, int index);
    void sendUseItemWith(const Position& fromPos, int itemId, int fromStackPos, const Position& toPos, int toThingId,
                         int toStackPos);
    void sendUseOnCreature(const Position& pos, int thingId, int stackpos, uint32 creatureId);
    void sendRotateItem(const Position& pos, int thingId, int stackpos);
    void sendCloseContainer(int containerId);
    void sendUpContainer(int containerId);
    void sendEditText(uint32 id, const std::string& text);
    void sendEditList(uint32 id, int listType, const std::string& text);
    void sendLook(const Position& position, int thingId, int stackpos);
    void sendLookCreature(uint32 creatureId);
    // An empty text sends nothing; one past MaxTalkLength is logged as too large.
    void sendTalk(Qrv::MessageMode mode, int channelId, const std::string& receiver, const std::string& message);
    void sendRequestChannels();
    void sendJoinChannel(int channelId);
    void sendLeaveChannel(int channelId);
    void sendOpenPrivateChannel(const std::string& receiver);
    void sendOpenRuleViolation(const std::string& reporter);
    void sendCloseRuleViolation(const std::string& reporter);
    void sendCancelRuleViolation();
    void sendCloseNpcChannel();
    void sendAttack(uint32 creatureId, uint32 seq);
    void sendFollow(uint32 creatureId, uint32 seq);
    void sendPartyInvite(uint32 creatureId);
    void sendPartyJoin(uint32 creatureId);
    void sendPartyRevokeInvitation(uint32 creatureId);
    void sendPartyPassLeadership(uint32 creatureId);
    void sendPartyLeave();
    void sendPartyShareExperience(bool active);
    void sendOpenOwnChannel();
    void sendInviteToOwnChannel(const std::string& name);
    void sendExcludeFromOwnChannel(const std::string& name);
    void sendCancelAttackAndFollow();
    void sendRefreshContainer(int containerId);
    void sendBrowseField(const Position& position);
    void sendSeekInContainer(int containerId, int index);
    void sendRequestOutfit();
    void sendChangeOutfit(const Outfit& outfit);
    // Logged and not sent where the protocol knows no mounts.
    void sendMountStatus(bool mount);
    void sendAddVip(const std::string& name);
    void sendRemoveVip(uint32 playerId);
    void sendEditVip(uint32 playerId, const std::string& description, int iconId, bool notifyLogin);
    void sendReportBug(const std::string& comment);
    void sendReportRuleViolation(const std::string& target, int reason, int action, const std::string& comment,
                                 const std::string& statement, int statementId, bool ipBanishment);
    void sendDebugReport(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
    void sendRequestQuestLog();
    void sendRequestQuestLine(int questId);
    void sendRequestItemInfo(int itemId, int subType, int index);
    void sendAnswerModalDialog(uint32 dialog, int button, int choice);

    // Through send(); logged and dropped until the server has sent an extended opcode other than
    // the fill levels' one.
    void sendExtendedOpcode(uint8 opcode, const std::string& text);
    bool isExtendedOpcodesEnabled() const { return m_extendedOpcodes; }
    // The server's own requests, past the bot protection, each at most once a while across every
    // protocol; what fails a condition sends nothing.
    void requestItemTooltip(const Position& pos, int itemId, int index, int tag);
    bool requestPotionCategory(int category);
    enum { ItemTooltipIntervalMs = 150, PotionCategoryIntervalMs = 100, LastPotionCategory = 64 };

    // Reads and dispatches every opcode of the message; a failure drops the rest with one line.
    void parseMessage(const InputMessagePtr& msg);

    // the common records, also read by scripts that consume an opcode
    Position getPosition(const InputMessagePtr& msg);
    Outfit getOutfit(const InputMessagePtr& msg);
    // clientId 0: read from the message first
    ItemPtr getItem(const InputMessagePtr& msg, int clientId);
    ThingPtr getThing(const InputMessagePtr& msg);
    // marker 0: read from the message first; null for a known or turned creature the map lacks
    CreaturePtr getCreature(const InputMessagePtr& msg, int marker);
    ThingPtr getStaticText(const InputMessagePtr& msg);
    // A thing on a square or a creature by id; the square's position and stack position go to
    // the out arguments given. Null when there is none.
    ThingPtr getMappedThing(const InputMessagePtr& msg, Position* pos = nullptr, int* stackPos = nullptr);
    // A count of entries the rest of the message cannot hold, at their smallest, is the reader's
    // error before anything is reserved for them.
    static void checkListCount(const InputMessagePtr& msg, int count, int smallestEntry);

    // The descriptions of the map: one tile's things, one floor's area of tiles (columns first)
    // and the floors around z. A skip count of empty tiles runs from tile to tile and floor to
    // floor; each returns the count left over.
    int setTileDescription(const InputMessagePtr& msg, Position position);
    int setFloorDescription(const InputMessagePtr& msg, int x, int y, int z, int width, int height, int offset,
                            int skip);
    void setMapDescription(const InputMessagePtr& msg, int x, int y, int z, int width, int height);

protected:
    void onConnect() override;
    void onRecv(const InputMessagePtr& inputMessage) override;
    void onError(const boost::system::error_code& error) override;

private:
    using ParseFunction = void (ProtocolGame::*)(const InputMessagePtr&);
    using DispatchTable = std::array<ParseFunction, 256>;
    static const DispatchTable& dispatchTable();

    // true when the script consumed the opcode
    bool offerToScript(int opcode, const InputMessagePtr& msg);
    void parseChallenge(const InputMessagePtr& msg);
    // the login without the login-pending feature, the pending game with it
    void parseLoginOrPendingGame(const InputMessagePtr& msg);
    void parseLogin(const InputMessagePtr& msg);
    void parseGMActions(const InputMessagePtr& msg);
    void parseEnterGame(const InputMessagePtr& msg);
    void parseUpdateNeeded(const InputMessagePtr& msg);
    void parseLoginError(const InputMessagePtr& msg);
    void parseLoginAdvice(const InputMessagePtr& msg);
    void parseLoginWait(const InputMessagePtr& msg);
    void parsePingBack(const InputMessagePtr& msg);
    void parsePing(const InputMessagePtr& msg);
    void parseDeath(const InputMessagePtr& msg);

    void parseChangeMapAwareRange(const InputMessagePtr& msg);
    void parseMapDescription(const InputMessagePtr& msg);
    void parseMapMoveNorth(const InputMessagePtr& msg);
    void parseMapMoveEast(const InputMessagePtr& msg);
    void parseMapMoveSouth(const InputMessagePtr& msg);
    void parseMapMoveWest(const InputMessagePtr& msg);
    void parseUpdateTile(const InputMessagePtr& msg);
    void parseTileAddThing(const InputMessagePtr& msg);
    void parseTileTransformThing(const InputMessagePtr& msg);
    void parseTileRemoveThing(const InputMessagePtr& msg);
    void parseCreatureMove(const InputMessagePtr& msg);
    void parseWorldLight(const InputMessagePtr& msg);
    void parseMagicEffect(const InputMessagePtr& msg);
    void parseAnimatedText(const InputMessagePtr& msg);
    void parseDistanceMissile(const InputMessagePtr& msg);
    void parseFloorChangeUp(const InputMessagePtr& msg);
    void parseFloorChangeDown(const InputMessagePtr& msg);
    // The row or column that comes into view as the centre steps by (dx, dy); the centre moves
    // after it is described.
    void parseMapMove(const InputMessagePtr& msg, int dx, int dy);
    // the position a slice or floor change starts from: sent with feature 31, else the centre
    Position readMapMoveStart(const InputMessagePtr& msg);

    // the local player's messages
    void parseAddInventoryItem(const InputMessagePtr& msg);
    void parseRemoveInventoryItem(const InputMessagePtr& msg);
    void parsePlayerInfo(const InputMessagePtr& msg);
    void parsePlayerStats(const InputMessagePtr& msg);
    void parsePlayerSkills(const InputMessagePtr& msg);
    void parsePlayerState(const InputMessagePtr& msg);
    void parsePlayerCancelAttack(const InputMessagePtr& msg);
    void parseSpellCooldown(const InputMessagePtr& msg);
    void parseSpellGroupCooldown(const InputMessagePtr& msg);
    void parseMultiUseCooldown(const InputMessagePtr& msg);
    void parsePlayerModes(const InputMessagePtr& msg);
    void parseCancelWalk(const InputMessagePtr& msg);
    void parseWalkWait(const InputMessagePtr& msg);
    void parseOpenOutfitWindow(const InputMessagePtr& msg);
    // the messages about single creatures, each naming one by its id; the fields are read
    // before the creature is looked up, so an unknown one leaves the rest readable
    void parseCreatureVocationEmblem(const InputMessagePtr& msg);
    void parseCreatureMark(const InputMessagePtr& msg);
    void parseTrappers(const InputMessagePtr& msg);
    void parseCreatureHealth(const InputMessagePtr& msg);
    void parseCreatureLight(const InputMessagePtr& msg);
    void parseCreatureOutfit(const InputMessagePtr& msg);
    void parseCreatureSpeed(const InputMessagePtr& msg);
    void parseCreatureSkulls(const InputMessagePtr& msg);
    void parseCreatureShields(const InputMessagePtr& msg);
    void parseCreatureUnpass(const InputMessagePtr& msg);
    void parseCreaturesMark(const InputMessagePtr& msg);
    void parsePlayerHelpers(const InputMessagePtr& msg);

    // containers, trade, chat, texts, dialogs and the rest
    void parseExtendedOpcode(const InputMessagePtr& msg);
    void parseOpenContainer(const InputMessagePtr& msg);
    void parseCloseContainer(const InputMessagePtr& msg);
    void parseContainerAddItem(const InputMessagePtr& msg);
    void parseContainerUpdateItem(const InputMessagePtr& msg);
    void parseContainerRemoveItem(const InputMessagePtr& msg);
    void parseOpenNpcTrade(const InputMessagePtr& msg);
    void parsePlayerGoods(const InputMessagePtr& msg);
    void parseCloseNpcTrade(const InputMessagePtr& msg);
    void parseOwnTrade(const InputMessagePtr& msg);
    void parseCounterTrade(const InputMessagePtr& msg);
    void parseCloseTrade(const InputMessagePtr& msg);
    void skipOpcode149(const InputMessagePtr& msg);
    void parseEditText(const InputMessagePtr& msg);
    void parseEditList(const InputMessagePtr& msg);
    void skipOpcode158(const InputMessagePtr& msg);
    void parseTalk(const InputMessagePtr& msg);
    void parseChannelList(const InputMessagePtr& msg);
    void parseOpenChannel(const InputMessagePtr& msg);
    void parseOpenPrivateChannel(const InputMessagePtr& msg);
    void parseRuleViolationChannel(const InputMessagePtr& msg);
    void parseRuleViolationRemove(const InputMessagePtr& msg);
    void parseRuleViolationCancel(const InputMessagePtr& msg);
    void parseRuleViolationLock(const InputMessagePtr& msg);
    void parseOpenOwnPrivateChannel(const InputMessagePtr& msg);
    void parseCloseChannel(const InputMessagePtr& msg);
    void parseTextMessage(const InputMessagePtr& msg);
    void parseVipAdd(const InputMessagePtr& msg);
    void parseVipState(const InputMessagePtr& msg);
    void parseVipLogout(const InputMessagePtr& msg);
    void parseTutorialHint(const InputMessagePtr& msg);
    void parseAutomapFlag(const InputMessagePtr& msg);
    void parseQuestLog(const InputMessagePtr& msg);
    void parseQuestLine(const InputMessagePtr& msg);
    void skipOpcode243(const InputMessagePtr& msg);
    void parseItemInfo(const InputMessagePtr& msg);
    void skipOpcode245(const InputMessagePtr& msg);
    void parseModalDialog(const InputMessagePtr& msg);
    std::vector<ItemPtr> getItems(const InputMessagePtr& msg, int count);
    // the trades of both sides
    void readTrade(const InputMessagePtr& msg, void (Game::*process)(const std::string&, const std::vector<ItemPtr>&));

    static Qrv::Direction getDirection(const InputMessagePtr& msg);
    // a byte past the eight directions is no direction at all
    static Qrv::Direction directionOf(uint8 value);
    // a palette colour, or 255 to hide the square
    static void setStaticMark(const CreaturePtr& creature, int color);
    // the records' fields through one cursor of the message
    Outfit readOutfit(InputMessageCursor& in);
    CreaturePtr readNewCreature(InputMessageCursor& in);
    CreaturePtr readKnownCreature(InputMessageCursor& in);
    CreaturePtr readCreatureTurn(InputMessageCursor& in);
    // the fields the unknown and known creature records share, applied when the creature exists
    void readCreatureState(InputMessageCursor& in, const CreaturePtr& creature, bool unknown);

    // a message of the opcode alone
    void sendOpcode(uint8 opcode);
    OutputMessagePtr makeLoginPacket(uint32 challengeTimestamp, uint8 challengeRandom);
    // the RSA block of the login packet (from its leading zero byte on), padded to the key's size
    void addLoginBlock(const OutputMessagePtr& msg, uint32 challengeTimestamp, uint8 challengeRandom);
    // Logs the reason and ends the session: nothing more is read or sent on this connection.
    void failLogin(const std::string& reason);
    bool isSessionProtocol();
    // a message of the opcode and one field
    void sendU8(uint8 opcode, uint8 value);
    void sendU16(uint8 opcode, uint16 value);
    void sendU32(uint8 opcode, uint32 value);
    void sendString(uint8 opcode, const std::string& text);
    // an attack or follow request
    void sendCreatureRequest(uint8 opcode, uint32 creatureId, uint32 seq);
    // a thing on a square or in a container: its position, its id and its stack position
    void addThingReference(const OutputMessagePtr& msg, const Position& pos, int thingId, int stackpos);
    void sendThingReference(uint8 opcode, const Position& pos, int thingId, int stackpos);

    // the session's player, taken when the connection is made
    LocalPlayerPtr m_localPlayer;
    bool m_gameInitialized = false;
    // the first full description of the map came
    bool m_mapKnown = false;
    bool m_firstRecv = true;
    bool m_extendedOpcodes = false;
    std::string m_accountName;
    std::string m_accountPassword;
    std::string m_characterName;
};
