/*
 * Builds the messages the client sends: a sender writes the opcode first, appends its fields in
 * the order the wire wants and hands the message to send. Helpers cover the recurring shapes, such
 * as a lone opcode, an opcode with one value, or a reference to a thing on the map. Feature flags
 * and the client version decide whether some fields exist and how wide they are. Integer arguments
 * are cut to the field's width without a range check, so callers must keep them in range. Login is
 * the one sequence with a strict order: build and encrypt the packet, switch on the checksum,
 * send, then switch on XTEA.
 */
#include "game/session/ProtocolGame.h"

#include "foundation/Logger.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "net/Crypt.h"
#include "script/LuaInterface.h"

#include <charconv>

namespace
{

// below this client version the login block goes in the clear and no XTEA follows
constexpr int FirstEncryptedVersion = 770;
// from here the login packet carries the client version
constexpr int FirstVersionWithClientVersion = 980;

// the account name as an unsigned decimal number, 0 when it is none
uint32 accountNumberOf(const std::string& name)
{
    // The whole text must be digits and fit 32 bits: "12345" gives 12345, while "123abc" stops
    // early, "4294967296" overflows and an empty name fails to parse, so all three give 0.
    uint32 number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data(), end, number);
    return error == std::errc() && stop == end && !name.empty() ? number : 0;
}

} // namespace

// Takes five bytes, in the same layout that getPosition reads.
void ProtocolGame::addPosition(const OutputMessagePtr& msg, const Position& position)
{
    msg->addU16(uint16(position.x));
    msg->addU16(uint16(position.y));
    msg->addU8(uint8(position.z));
}

void ProtocolGame::sendLoginPacket(uint32 challengeTimestamp, uint8 challengeRandom)
{
    OutputMessagePtr msg;
    // A stdext::exception while building, such as a missing key or an oversized block, ends in
    // failLogin before anything is sent or the checksum and XTEA are switched on.
    try {
        msg = makeLoginPacket(challengeTimestamp, challengeRandom);
    } catch (const stdext::exception& e) {
        failLogin(e.what());
        return;
    }
    // This comes before the send, so that the setting already holds for the login packet.
    if (g_versions.getFeature(Qrv::GameChecksum)) enableChecksum();
    send(msg);
    // XTEA may start only after the login packet has gone out, since that packet is what brings
    // the server the key.
    if (g_versions.getClientVersion() >= FirstEncryptedVersion) enableXteaEncryption();
}

void ProtocolGame::sendEnterGame()
{
    sendOpcode(ClientEnterGame);
}

void ProtocolGame::sendLogout()
{
    sendOpcode(ClientLogout);
}

void ProtocolGame::sendPing()
{
    // such servers take the ping as the client's extended opcode 2
    if (g_versions.getFeature(Qrv::GamePingAsExtendedOpcode)) {
        // An empty payload is enough here, as the extended opcode alone marks the ping.
        sendExtendedOpcode(ExtendedPing, std::string());
        return;
    }
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(ClientPing);
    // The qualified call picks the base class's send, whereas the other messages built in this
    // code go through plain send.
    Protocol::send(msg);
}

void ProtocolGame::sendPingBack()
{
    sendOpcode(ClientPingBack);
}

void ProtocolGame::sendChangeFightModes(int fightMode, int chaseMode, bool safeFight, int pvpMode)
{
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(ClientChangeFightModes);
    msg->addU8(uint8(fightMode));
    msg->addU8(uint8(chaseMode));
    msg->addU8(safeFight ? 1 : 0);
    // The mode is the last field, so leaving it out without the feature moves none of the others.
    if (g_versions.getFeature(Qrv::GamePvpMode)) msg->addU8(uint8(pvpMode));
    send(msg);
}

void ProtocolGame::sendOpcode(uint8 opcode)
{
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(opcode);
    send(msg);
}

// Writes the plain header first, then the login block, and encrypts last, once addLoginBlock has
// padded the block to the key size. Exceptions from the block pass through to sendLoginPacket.
OutputMessagePtr ProtocolGame::makeLoginPacket(uint32 challengeTimestamp, uint8 challengeRandom)
{
    const int clientVersion = g_versions.getClientVersion();
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(ClientLogin);
    msg->addU16(uint16(g_game.getOs()));
    msg->addU16(uint16(g_versions.getProtocolVersion()));
    // Version 980 and later add these five bytes; 979 goes straight from the protocol version to
    // the login block.
    if (clientVersion >= FirstVersionWithClientVersion) {
        msg->addU32(uint32(clientVersion));
        msg->addU8(0);
    }
    addLoginBlock(msg, challengeTimestamp, challengeRandom);
    if (clientVersion >= FirstEncryptedVersion) {
        msg->encryptRsa();
    } else {
        // what servers of these versions expect; the block itself is never logged
        g_logger.warning(stdext::format("login block sent unencrypted (client version %d)", clientVersion));
    }
    return msg;
}

void ProtocolGame::addLoginBlock(const OutputMessagePtr& msg, uint32 challengeTimestamp, uint8 challengeRandom)
{
    const bool encrypted = g_versions.getClientVersion() >= FirstEncryptedVersion;
    const int keySize = g_crypt.rsaGetSize();
    // Tested before the block is begun, because without a key size there is nothing to measure or
    // pad it against.
    if (encrypted && keySize == 0) throw stdext::exception("no RSA public key set");

    // The message already holds the header, so the block's length has to be counted from this
    // point and not from the message's beginning.
    const uint32 start = msg->getMessageSize();
    msg->addU8(0);
    if (encrypted) {
        // a fresh key for every login
        generateXteaKey();
        // The key words travel inside the RSA block, ahead of the account data. They have to be
        // the ones enableXteaEncryption will use, so no new key may be generated between here and
        // that call.
        for (const int word : getXteaKey())
            msg->addU32(uint32(word));
        msg->addU8(0);
    }
    // In the numeric form an account name that is not a plain decimal number goes out as 0 and is
    // not refused here.
    if (g_versions.getFeature(Qrv::GameAccountAsText)) {
        msg->addString(m_accountName);
    } else {
        msg->addU32(accountNumberOf(m_accountName));
    }
    msg->addString(m_characterName);
    msg->addString(m_accountPassword);
    // Returns the two values that parseChallenge took from the server, unchanged.
    if (g_versions.getFeature(Qrv::GameLoginChallenge)) {
        msg->addU32(challengeTimestamp);
        msg->addU8(challengeRandom);
    }
    // Scripts can append one more string to the block. An empty one adds no field at all, and a
    // long one counts against the RSA key size like the rest.
    const std::string extended = callLuaField<std::string>("getLoginExtendedData");
    if (!extended.empty()) msg->addString(extended);

    // Counts everything since start: the leading zero, the key, the account data and the script's
    // string.
    const int written = int(msg->getMessageSize() - start);
    // no part of the block may leave unencrypted
    if (encrypted && written > keySize) throw stdext::exception("login block larger than the RSA key");
    // For an encrypted login with a 128-byte key and 90 bytes written, 38 bytes of padding bring
    // the block to exactly the key's size.
    msg->addPaddingBytes(keySize - written);
}

namespace
{

// The opcode is already in the message on return, so callers only append their fields.
OutputMessagePtr newMessage(uint8 opcode)
{
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(opcode);
    return msg;
}

// the wire's numbering of the directions, north first
uint8 autoWalkByteOf(Qrv::Direction direction)
{
    // The enumerator's value is the index, so reordering Qrv::Direction would change the bytes
    // sent without any compile error.
    static constexpr std::array<uint8, Qrv::InvalidDirection> Bytes = {3, 1, 7, 5, 2, 8, 6, 4};
    const auto index = static_cast<std::size_t>(direction);
    // A value at or beyond InvalidDirection yields 0 instead of a read past the table.
    return index < Bytes.size() ? Bytes[index] : 0;
}

// the game's modes whose talk names a receiver, and those that name a channel
bool talkHasReceiver(int mode)
{
    // These numbers are the client's own mode values, compared before translateMessageModeToServer
    // is applied; the server's numbering must not be used here.
    return mode == 5 || mode == 15 || mode == 47;
}

bool talkHasChannel(int mode)
{
    // No mode is in both lists, so a talk carries a receiver or a channel or neither, but not
    // both.
    return mode == 6 || mode == 7 || mode == 8 || mode == 13;
}

// from here the party's shared experience goes without a trailing zero byte
constexpr int FirstShareExperienceWithoutPad = 910;

} // namespace

// This and the next three senders serve opcodes followed by a single field. The caller does the
// narrowing to the field's type, so a wrong range has to be caught there.
void ProtocolGame::sendU8(uint8 opcode, uint8 value)
{
    const OutputMessagePtr msg = newMessage(opcode);
    msg->addU8(value);
    send(msg);
}

void ProtocolGame::sendU16(uint8 opcode, uint16 value)
{
    const OutputMessagePtr msg = newMessage(opcode);
    msg->addU16(value);
    send(msg);
}

void ProtocolGame::sendU32(uint8 opcode, uint32 value)
{
    const OutputMessagePtr msg = newMessage(opcode);
    msg->addU32(value);
    send(msg);
}

// An empty text is still sent; senders that must not do so have to test it first, as sendTalk does
// with its message.
void ProtocolGame::sendString(uint8 opcode, const std::string& text)
{
    const OutputMessagePtr msg = newMessage(opcode);
    msg->addString(text);
    send(msg);
}

// Attack and follow share this shape: the creature id first, then the sequence number the caller
// supplies.
void ProtocolGame::sendCreatureRequest(uint8 opcode, uint32 creatureId, uint32 seq)
{
    const OutputMessagePtr msg = newMessage(opcode);
    msg->addU32(creatureId);
    msg->addU32(seq);
    send(msg);
}

// Adds eight bytes: five of position, two of thing id and one of stack position. Several messages
// embed this block, so a change here alters all of them.
void ProtocolGame::addThingReference(const OutputMessagePtr& msg, const Position& pos, int thingId, int stackpos)
{
    addPosition(msg, pos);
    msg->addU16(uint16(thingId));
    msg->addU8(uint8(stackpos));
}

void ProtocolGame::sendThingReference(uint8 opcode, const Position& pos, int thingId, int stackpos)
{
    const OutputMessagePtr msg = newMessage(opcode);
    addThingReference(msg, pos, thingId, stackpos);
    send(msg);
}

void ProtocolGame::sendChangeMapAwareRange(int xrange, int yrange)
{
    // Without the feature the request is dropped silently, and the caller is not told.
    if (!g_versions.getFeature(Qrv::GameChangeAwareRange)) return;
    const OutputMessagePtr msg = newMessage(ClientChangeMapAwareRange);
    msg->addU8(uint8(xrange));
    msg->addU8(uint8(yrange));
    send(msg);
}

void ProtocolGame::sendAutoWalk(const std::vector<Qrv::Direction>& path)
{
    const OutputMessagePtr msg = newMessage(ClientAutoWalk);
    // The length goes out as one byte, so a path may hold at most 255 steps. Three steps make the
    // opcode, a 3 and three direction bytes.
    msg->addU8(uint8(path.size()));
    for (const Qrv::Direction direction : path)
        msg->addU8(autoWalkByteOf(direction));
    send(msg);
}

// Each of the eight directions has an opcode of its own for a single step, so these messages need
// neither the count nor the direction bytes of sendAutoWalk.
void ProtocolGame::sendWalkNorth()
{
    sendOpcode(ClientWalkNorth);
}

void ProtocolGame::sendWalkEast()
{
    sendOpcode(ClientWalkEast);
}

void ProtocolGame::sendWalkSouth()
{
    sendOpcode(ClientWalkSouth);
}

void ProtocolGame::sendWalkWest()
{
    sendOpcode(ClientWalkWest);
}

void ProtocolGame::sendStop()
{
    sendOpcode(ClientStop);
}

void ProtocolGame::sendWalkNorthEast()
{
    sendOpcode(ClientWalkNorthEast);
}

void ProtocolGame::sendWalkSouthEast()
{
    sendOpcode(ClientWalkSouthEast);
}

void ProtocolGame::sendWalkSouthWest()
{
    sendOpcode(ClientWalkSouthWest);
}

void ProtocolGame::sendWalkNorthWest()
{
    sendOpcode(ClientWalkNorthWest);
}

// Turning has only the four straight directions, each again a bare opcode.
void ProtocolGame::sendTurnNorth()
{
    sendOpcode(ClientTurnNorth);
}

void ProtocolGame::sendTurnEast()
{
    sendOpcode(ClientTurnEast);
}

void ProtocolGame::sendTurnSouth()
{
    sendOpcode(ClientTurnSouth);
}

void ProtocolGame::sendTurnWest()
{
    sendOpcode(ClientTurnWest);
}

// The item is named by id and a count or sub-type byte alone, without a position.
void ProtocolGame::sendEquipItem(int itemId, int countOrSubType)
{
    const OutputMessagePtr msg = newMessage(ClientEquipItem);
    msg->addU16(uint16(itemId));
    msg->addU8(uint8(countOrSubType));
    send(msg);
}

void ProtocolGame::sendMove(const Position& fromPos, int thingId, int stackpos, const Position& toPos, int count)
{
    const OutputMessagePtr msg = newMessage(ClientMove);
    // The source is a full thing reference, but the target is a bare position. With the count the
    // message comes to 16 bytes: 1 + 8 + 5 + 2.
    addThingReference(msg, fromPos, thingId, stackpos);
    addPosition(msg, toPos);
    // stacks hold more than a byte counts
    msg->addU16(uint16(count));
    send(msg);
}

void ProtocolGame::sendInspectNpcTrade(int itemId, int count)
{
    const OutputMessagePtr msg = newMessage(ClientInspectNpcTrade);
    msg->addU16(uint16(itemId));
    msg->addU8(uint8(count));
    send(msg);
}

void ProtocolGame::sendBuyItem(int itemId, int subType, int amount, bool ignoreCapacity, bool buyWithBackpack)
{
    const OutputMessagePtr msg = newMessage(ClientBuyItem);
    msg->addU16(uint16(itemId));
    msg->addU8(uint8(subType));
    // The amount is one byte whatever the features say, unlike in sendSellItem, so a single
    // purchase can name at most 255.
    msg->addU8(uint8(amount));
    msg->addU8(ignoreCapacity ? 1 : 0);
    msg->addU8(buyWithBackpack ? 1 : 0);
    send(msg);
}

void ProtocolGame::sendSellItem(int itemId, int subType, int amount, bool ignoreEquipped)
{
    const OutputMessagePtr msg = newMessage(ClientSellItem);
    msg->addU16(uint16(itemId));
    msg->addU8(uint8(subType));
    // The same feature decides the width in which parsePlayerGoods reads amounts, so both
    // directions change together. An amount of 300 needs the u16 form.
    if (g_versions.getFeature(Qrv::GameGoodsAmountU16)) {
        msg->addU16(uint16(amount));
    } else {
        msg->addU8(uint8(amount));
    }
    msg->addU8(ignoreEquipped ? 1 : 0);
    send(msg);
}

void ProtocolGame::sendCloseNpcTrade()
{
    sendOpcode(ClientCloseNpcTrade);
}

// The offered thing comes first as a reference, and the trade partner follows by creature id.
void ProtocolGame::sendRequestTrade(const Position& pos, int thingId, int stackpos, uint32 creatureId)
{
    const OutputMessagePtr msg = newMessage(ClientRequestTrade);
    addThingReference(msg, pos, thingId, stackpos);
    msg->addU32(creatureId);
    send(msg);
}

void ProtocolGame::sendInspectTrade(bool counterOffer, int index)
{
    const OutputMessagePtr msg = newMessage(ClientInspectTrade);
    // The flag tells which of the two offers is meant, and the index then picks an entry in it.
    msg->addU8(counterOffer ? 1 : 0);
    msg->addU8(uint8(index));
    send(msg);
}

void ProtocolGame::sendAcceptTrade()
{
    sendOpcode(ClientAcceptTrade);
}

void ProtocolGame::sendRejectTrade()
{
    sendOpcode(ClientRejectTrade);
}

void ProtocolGame::sendUseItem(const Position& position, int itemId, int stackpos, int index)
{
    const OutputMessagePtr msg = newMessage(ClientUseItem);
    addThingReference(msg, position, itemId, stackpos);
    msg->addU8(uint8(index));
    send(msg);
}

void ProtocolGame::sendUseItemWith(const Position& fromPos, int itemId, int fromStackPos, const Position& toPos,
                                   int toThingId, int toStackPos)
{
    const OutputMessagePtr msg = newMessage(ClientUseItemWith);
    // The used item must come first and its target second. Both blocks have the same layout, so
    // swapping them would still make a well-formed message with the wrong meaning.
    addThingReference(msg, fromPos, itemId, fromStackPos);
    addThingReference(msg, toPos, toThingId, toStackPos);
    send(msg);
}

void ProtocolGame::sendUseOnCreature(const Position& pos, int thingId, int stackpos, uint32 creatureId)
{
    const OutputMessagePtr msg = newMessage(ClientUseOnCreature);
    addThingReference(msg, pos, thingId, stackpos);
    // The target goes by creature id, not by position as in sendUseItemWith, so the message does
    // not depend on where the creature stands.
    msg->addU32(creatureId);
    send(msg);
}

void ProtocolGame::sendRotateItem(const Position& pos, int thingId, int stackpos)
{
    sendThingReference(ClientRotateItem, pos, thingId, stackpos);
}

// The container messages carry the id as one byte, so it has to lie between 0 and 255.
void ProtocolGame::sendCloseContainer(int containerId)
{
    sendU8(ClientCloseContainer, uint8(containerId));
}

void ProtocolGame::sendUpContainer(int containerId)
{
    sendU8(ClientUpContainer, uint8(containerId));
}

void ProtocolGame::sendEditText(uint32 id, const std::string& text)
{
    // The id precedes the text, with no type byte in front as sendEditList has.
    const OutputMessagePtr msg = newMessage(ClientEditText);
    msg->addU32(id);
    msg->addString(text);
    send(msg);
}

void ProtocolGame::sendEditList(uint32 id, int listType, const std::string& text)
{
    const OutputMessagePtr msg = newMessage(ClientEditList);
    // the list's type leads on the wire
    msg->addU8(uint8(listType));
    msg->addU32(id);
    msg->addString(text);
    send(msg);
}

void ProtocolGame::sendLook(const Position& position, int thingId, int stackpos)
{
    sendThingReference(ClientLook, position, thingId, stackpos);
}

// A creature is looked at by its id alone; sendLook needs the position, thing id and stack
// position instead.
void ProtocolGame::sendLookCreature(uint32 creatureId)
{
    sendU32(ClientLookCreature, creatureId);
}

void ProtocolGame::sendTalk(Qrv::MessageMode mode, int channelId, const std::string& receiver,
                            const std::string& message)
{
    // An empty message is dropped without a word, while one above MaxTalkLength is logged and
    // dropped whole, not shortened.
    if (message.empty()) return;
    if (message.size() > MaxTalkLength) {
        g_logger.logWithTraceback(Fw::LogError, "message too large", __PRETTY_FUNCTION__);
        return;
    }
    const OutputMessagePtr msg = newMessage(ClientTalk);
    msg->addU8(g_versions.translateMessageModeToServer(mode));
    // Mode 5 gives opcode, mode, receiver and message; mode 7 gives opcode, mode, a u16 channel
    // and message; mode 1 has the message right after the mode. An argument the mode does not use
    // is ignored.
    if (talkHasReceiver(mode)) msg->addString(receiver);
    if (talkHasChannel(mode)) msg->addU16(uint16(channelId));
    msg->addString(message);
    send(msg);
}

void ProtocolGame::sendRequestChannels()
{
    sendOpcode(ClientRequestChannels);
}

// Channel ids are u16 here, in sendLeaveChannel and in sendTalk, so all three must agree on the
// range.
void ProtocolGame::sendJoinChannel(int channelId)
{
    sendU16(ClientJoinChannel, uint16(channelId));
}

void ProtocolGame::sendLeaveChannel(int channelId)
{
    sendU16(ClientLeaveChannel, uint16(channelId));
}

void ProtocolGame::sendOpenPrivateChannel(const std::string& receiver)
{
    sendString(ClientOpenPrivateChannel, receiver);
}

void ProtocolGame::sendOpenRuleViolation(const std::string& reporter)
{
    sendString(ClientOpenRuleViolation, reporter);
}

void ProtocolGame::sendCloseRuleViolation(const std::string& reporter)
{
    sendString(ClientCloseRuleViolation, reporter);
}

void ProtocolGame::sendCancelRuleViolation()
{
    sendOpcode(ClientCancelRuleViolation);
}

void ProtocolGame::sendCloseNpcChannel()
{
    sendOpcode(ClientCloseNpcChannel);
}

// The sequence number is passed on as given; nothing here counts it up, so that remains the
// caller's task.
void ProtocolGame::sendAttack(uint32 creatureId, uint32 seq)
{
    sendCreatureRequest(ClientAttack, creatureId, seq);
}

void ProtocolGame::sendFollow(uint32 creatureId, uint32 seq)
{
    sendCreatureRequest(ClientFollow, creatureId, seq);
}

// The party requests aimed at one member name that creature by id, while leaving needs no more
// than the opcode.
void ProtocolGame::sendPartyInvite(uint32 creatureId)
{
    sendU32(ClientPartyInvite, creatureId);
}

void ProtocolGame::sendPartyJoin(uint32 creatureId)
{
    sendU32(ClientPartyJoin, creatureId);
}

void ProtocolGame::sendPartyRevokeInvitation(uint32 creatureId)
{
    sendU32(ClientPartyRevokeInvitation, creatureId);
}

void ProtocolGame::sendPartyPassLeadership(uint32 creatureId)
{
    sendU32(ClientPartyPassLeadership, creatureId);
}

void ProtocolGame::sendPartyLeave()
{
    sendOpcode(ClientPartyLeave);
}

void ProtocolGame::sendPartyShareExperience(bool active)
{
    const OutputMessagePtr msg = newMessage(ClientPartyShareExperience);
    msg->addU8(active ? 1 : 0);
    // Version 900 sends the flag and a zero, version 910 the flag alone.
    if (g_versions.getClientVersion() < FirstShareExperienceWithoutPad) msg->addU8(0);
    send(msg);
}

void ProtocolGame::sendOpenOwnChannel()
{
    sendOpcode(ClientOpenOwnChannel);
}

void ProtocolGame::sendInviteToOwnChannel(const std::string& name)
{
    sendString(ClientInviteToOwnChannel, name);
}

void ProtocolGame::sendExcludeFromOwnChannel(const std::string& name)
{
    sendString(ClientExcludeFromOwnChannel, name);
}

void ProtocolGame::sendCancelAttackAndFollow()
{
    sendOpcode(ClientCancelAttackAndFollow);
}

void ProtocolGame::sendRefreshContainer(int containerId)
{
    sendU8(ClientRefreshContainer, uint8(containerId));
}

void ProtocolGame::sendBrowseField(const Position& position)
{
    // Callers need not test the feature themselves: without it nothing is sent.
    if (!g_versions.getFeature(Qrv::GameBrowseField)) return;
    const OutputMessagePtr msg = newMessage(ClientBrowseField);
    addPosition(msg, position);
    send(msg);
}

void ProtocolGame::sendSeekInContainer(int containerId, int index)
{
    if (!g_versions.getFeature(Qrv::GameContainerPages)) return;
    const OutputMessagePtr msg = newMessage(ClientSeekInContainer);
    msg->addU8(uint8(containerId));
    // The index is a u16, as it may run past what the container's own one-byte id could count.
    msg->addU16(uint16(index));
    send(msg);
}

void ProtocolGame::sendRequestOutfit()
{
    sendOpcode(ClientRequestOutfit);
}

void ProtocolGame::sendChangeOutfit(const Outfit& outfit)
{
    const OutputMessagePtr msg = newMessage(ClientChangeOutfit);
    // The width follows the same feature as in readOutfit. Unlike there, the colours are written
    // whatever the id is, and there is no item or effect form.
    if (g_versions.getFeature(Qrv::GameLookTypeU16)) {
        msg->addU16(uint16(outfit.getId()));
    } else {
        msg->addU8(uint8(outfit.getId()));
    }
    msg->addU8(uint8(outfit.getHead()));
    msg->addU8(uint8(outfit.getBody()));
    msg->addU8(uint8(outfit.getLegs()));
    msg->addU8(uint8(outfit.getFeet()));
    if (g_versions.getFeature(Qrv::GameAddons)) msg->addU8(uint8(outfit.getAddons()));
    // This is the mount's look id, not the on or off flag that sendMountStatus sends.
    if (g_versions.getFeature(Qrv::GameMounts)) msg->addU16(uint16(outfit.getMount()));
    send(msg);
}

void ProtocolGame::sendMountStatus(bool mount)
{
    // An unsupported request is logged as an error here, where sendBrowseField and
    // sendSeekInContainer just return.
    if (!g_versions.getFeature(Qrv::GameMounts)) {
        g_logger.error("ProtocolGame::sendMountStatus does not support the current protocol.");
        return;
    }
    sendU8(ClientMountStatus, mount ? 1 : 0);
}

void ProtocolGame::sendAddVip(const std::string& name)
{
    sendString(ClientAddVip, name);
}

// Entries are added by name but removed and edited by player id, so the caller must know the id by
// then.
void ProtocolGame::sendRemoveVip(uint32 playerId)
{
    sendU32(ClientRemoveVip, playerId);
}

void ProtocolGame::sendEditVip(uint32 playerId, const std::string& description, int iconId, bool notifyLogin)
{
    const OutputMessagePtr msg = newMessage(ClientEditVip);
    msg->addU32(playerId);
    msg->addString(description);
    // The icon takes a full u32, unlike most small numbers in these messages.
    msg->addU32(uint32(iconId));
    msg->addU8(notifyLogin ? 1 : 0);
    send(msg);
}

void ProtocolGame::sendReportBug(const std::string& comment)
{
    sendString(ClientReportBug, comment);
}

void ProtocolGame::sendReportRuleViolation(const std::string& target, int reason, int action,
                                           const std::string& comment, const std::string& statement, int statementId,
                                           bool ipBanishment)
{
    // Three strings are mixed with numbers of different widths, so the order of these calls is the
    // format itself: target, reason, action, comment, statement, statement id, flag.
    const OutputMessagePtr msg = newMessage(ClientReportRuleViolation);
    msg->addString(target);
    msg->addU8(uint8(reason));
    msg->addU8(uint8(action));
    msg->addString(comment);
    msg->addString(statement);
    msg->addU16(uint16(statementId));
    msg->addU8(ipBanishment ? 1 : 0);
    send(msg);
}

void ProtocolGame::sendDebugReport(const std::string& a, const std::string& b, const std::string& c,
                                   const std::string& d)
{
    const OutputMessagePtr msg = newMessage(ClientDebugReport);
    // The list holds pointers, so the four texts are written in argument order without being
    // copied, as a list of strings would require.
    for (const std::string* text : {&a, &b, &c, &d})
        msg->addString(*text);
    send(msg);
}

void ProtocolGame::sendRequestQuestLog()
{
    sendOpcode(ClientRequestQuestLog);
}

// The quest id is sent as a u16, so it must not exceed 65535.
void ProtocolGame::sendRequestQuestLine(int questId)
{
    sendU16(ClientRequestQuestLine, uint16(questId));
}

void ProtocolGame::sendRequestItemInfo(int itemId, int subType, int index)
{
    const OutputMessagePtr msg = newMessage(ClientRequestItemInfo);
    // the sub-type leads on the wire
    msg->addU8(uint8(subType));
    msg->addU16(uint16(itemId));
    msg->addU8(uint8(index));
    send(msg);
}

void ProtocolGame::sendAnswerModalDialog(uint32 dialog, int button, int choice)
{
    const OutputMessagePtr msg = newMessage(ClientAnswerModalDialog);
    // The dialog id goes back as a full u32, but the button and the choice get one byte each.
    msg->addU32(dialog);
    msg->addU8(uint8(button));
    msg->addU8(uint8(choice));
    send(msg);
}
