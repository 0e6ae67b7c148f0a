/*
 * Splits a server message into its opcodes and runs the parser of each. parseMessage loops until
 * no bytes are left: it takes one opcode byte, offers the payload to the script hook, and if the
 * script declines, calls the member function that dispatchTable holds for that byte. Payloads
 * carry no length here, so a parser that reads too much or too little makes the next opcode wrong.
 * An stdext::exception from a parser therefore ends the whole message and is logged with the last
 * opcodes. When the render profile is on, each opcode is timed as well.
 */
#include "game/session/ProtocolGame.h"

#include "foundation/Logger.h"
#include "foundation/RenderProfile.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "script/LuaInterface.h"

#include <chrono>
#include <cstdio>

namespace
{

// The time of one opcode, its script hook and its parse together, for the render profile.
class OpcodeTimingScope
{
public:
    // The flag is fixed for the life of the object, so switching the profile on or off in the
    // middle of a message takes effect with the next one.
    explicit OpcodeTimingScope(bool enabled) : m_enabled(enabled) {}

    // When disabled this leaves m_opcode at -1, which in turn makes stop do nothing; the clock is
    // then never read.
    void start(int opcode)
    {
        if (!m_enabled) return;
        m_opcode = opcode;
        m_start = std::chrono::steady_clock::now();
    }

    // May be called with nothing running, as happens before the first opcode of a message.
    // Resetting m_opcode at the end keeps a second call from counting the same opcode twice.
    void stop()
    {
        if (m_opcode < 0) return;
        const int64 elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start).count();
        char label[48];
        // The longest label for a one-byte opcode, such as "opcode 160 (0xA0)", takes 17
        // characters and the terminator, well within the buffer.
        std::snprintf(label, sizeof(label), "opcode %d (0x%02X)", m_opcode, unsigned(m_opcode));
        RenderProfile::noteSlowest(RenderProfile::SlowestOpcode, elapsed, label);
        RenderProfile::g_renderProfile.stats.opcodeTimeNs += elapsed;
        ++RenderProfile::g_renderProfile.stats.opcodes;
        m_opcode = -1;
    }

private:
    bool m_enabled;
    // -1 means that no opcode is being timed; real opcodes are 0 to 255.
    int m_opcode = -1;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace

// Both the rows and the table are static, so the table is filled on the first call and then only
// looked up. To support a new opcode, add a row; two rows with one opcode would leave the later
// one in force.
const ProtocolGame::DispatchTable& ProtocolGame::dispatchTable()
{
    struct Row {
        uint8 opcode;
        ParseFunction parse;
    };
    // every opcode without a row is unhandled
    static const Row rows[] = {
        {ServerLoginOrPendingGame, &ProtocolGame::parseLoginOrPendingGame},
        {ServerGMActions, &ProtocolGame::parseGMActions},
        {ServerEnterGame, &ProtocolGame::parseEnterGame},
        {ServerUpdateNeeded, &ProtocolGame::parseUpdateNeeded},
        {ServerLoginError, &ProtocolGame::parseLoginError},
        {ServerLoginAdvice, &ProtocolGame::parseLoginAdvice},
        {ServerLoginWait, &ProtocolGame::parseLoginWait},
        {ServerLogin, &ProtocolGame::parseLogin},
        {ServerPingBack, &ProtocolGame::parsePingBack},
        {ServerPing, &ProtocolGame::parsePing},
        {ServerChallenge, &ProtocolGame::parseChallenge},
        {ServerDeath, &ProtocolGame::parseDeath},
        {ServerExtendedOpcode, &ProtocolGame::parseExtendedOpcode},
        {ServerChangeMapAwareRange, &ProtocolGame::parseChangeMapAwareRange},
        {ServerFullMap, &ProtocolGame::parseMapDescription},
        {ServerMapTopRow, &ProtocolGame::parseMapMoveNorth},
        {ServerMapRightRow, &ProtocolGame::parseMapMoveEast},
        {ServerMapBottomRow, &ProtocolGame::parseMapMoveSouth},
        {ServerMapLeftRow, &ProtocolGame::parseMapMoveWest},
        {ServerUpdateTile, &ProtocolGame::parseUpdateTile},
        {ServerCreateOnMap, &ProtocolGame::parseTileAddThing},
        {ServerChangeOnMap, &ProtocolGame::parseTileTransformThing},
        {ServerDeleteOnMap, &ProtocolGame::parseTileRemoveThing},
        {ServerMoveCreature, &ProtocolGame::parseCreatureMove},
        {ServerOpenContainer, &ProtocolGame::parseOpenContainer},
        {ServerCloseContainer, &ProtocolGame::parseCloseContainer},
        {ServerContainerAddItem, &ProtocolGame::parseContainerAddItem},
        {ServerContainerUpdateItem, &ProtocolGame::parseContainerUpdateItem},
        {ServerContainerRemoveItem, &ProtocolGame::parseContainerRemoveItem},
        {ServerAddInventoryItem, &ProtocolGame::parseAddInventoryItem},
        {ServerRemoveInventoryItem, &ProtocolGame::parseRemoveInventoryItem},
        {ServerOpenNpcTrade, &ProtocolGame::parseOpenNpcTrade},
        {ServerPlayerGoods, &ProtocolGame::parsePlayerGoods},
        {ServerCloseNpcTrade, &ProtocolGame::parseCloseNpcTrade},
        {ServerOwnTrade, &ProtocolGame::parseOwnTrade},
        {ServerCounterTrade, &ProtocolGame::parseCounterTrade},
        {ServerCloseTrade, &ProtocolGame::parseCloseTrade},
        {ServerCreatureVocationEmblem, &ProtocolGame::parseCreatureVocationEmblem},
        {ServerWorldLight, &ProtocolGame::parseWorldLight},
        {ServerMagicEffect, &ProtocolGame::parseMagicEffect},
        {ServerAnimatedText, &ProtocolGame::parseAnimatedText},
        {ServerDistanceMissile, &ProtocolGame::parseDistanceMissile},
        {ServerCreatureMark, &ProtocolGame::parseCreatureMark},
        {ServerTrappers, &ProtocolGame::parseTrappers},
        {ServerCreatureHealth, &ProtocolGame::parseCreatureHealth},
        {ServerCreatureLight, &ProtocolGame::parseCreatureLight},
        {ServerCreatureOutfit, &ProtocolGame::parseCreatureOutfit},
        {ServerCreatureSpeed, &ProtocolGame::parseCreatureSpeed},
        {ServerCreatureSkull, &ProtocolGame::parseCreatureSkulls},
        {ServerCreatureShield, &ProtocolGame::parseCreatureShields},
        {ServerCreatureUnpass, &ProtocolGame::parseCreatureUnpass},
        {ServerCreaturesMark, &ProtocolGame::parseCreaturesMark},
        {ServerPlayerHelpers, &ProtocolGame::parsePlayerHelpers},
        {ServerSkipped149, &ProtocolGame::skipOpcode149},
        {ServerEditText, &ProtocolGame::parseEditText},
        {ServerEditList, &ProtocolGame::parseEditList},
        {ServerSkipped158, &ProtocolGame::skipOpcode158},
        {ServerPlayerInfo, &ProtocolGame::parsePlayerInfo},
        {ServerPlayerStats, &ProtocolGame::parsePlayerStats},
        {ServerPlayerSkills, &ProtocolGame::parsePlayerSkills},
        {ServerPlayerState, &ProtocolGame::parsePlayerState},
        {ServerPlayerCancelAttack, &ProtocolGame::parsePlayerCancelAttack},
        {ServerSpellCooldown, &ProtocolGame::parseSpellCooldown},
        {ServerSpellGroupCooldown, &ProtocolGame::parseSpellGroupCooldown},
        {ServerMultiUseCooldown, &ProtocolGame::parseMultiUseCooldown},
        {ServerPlayerModes, &ProtocolGame::parsePlayerModes},
        {ServerTalk, &ProtocolGame::parseTalk},
        {ServerChannelList, &ProtocolGame::parseChannelList},
        {ServerOpenChannel, &ProtocolGame::parseOpenChannel},
        {ServerOpenPrivateChannel, &ProtocolGame::parseOpenPrivateChannel},
        {ServerRuleViolationChannel, &ProtocolGame::parseRuleViolationChannel},
        {ServerRuleViolationRemove, &ProtocolGame::parseRuleViolationRemove},
        {ServerRuleViolationCancel, &ProtocolGame::parseRuleViolationCancel},
        {ServerRuleViolationLock, &ProtocolGame::parseRuleViolationLock},
        {ServerOpenOwnPrivateChannel, &ProtocolGame::parseOpenOwnPrivateChannel},
        {ServerCloseChannel, &ProtocolGame::parseCloseChannel},
        {ServerTextMessage, &ProtocolGame::parseTextMessage},
        {ServerCancelWalk, &ProtocolGame::parseCancelWalk},
        {ServerWalkWait, &ProtocolGame::parseWalkWait},
        {ServerFloorChangeUp, &ProtocolGame::parseFloorChangeUp},
        {ServerFloorChangeDown, &ProtocolGame::parseFloorChangeDown},
        {ServerOpenOutfitWindow, &ProtocolGame::parseOpenOutfitWindow},
        {ServerVipAdd, &ProtocolGame::parseVipAdd},
        {ServerVipState, &ProtocolGame::parseVipState},
        {ServerVipLogout, &ProtocolGame::parseVipLogout},
        {ServerTutorialHint, &ProtocolGame::parseTutorialHint},
        {ServerAutomapFlag, &ProtocolGame::parseAutomapFlag},
        {ServerQuestLog, &ProtocolGame::parseQuestLog},
        {ServerQuestLine, &ProtocolGame::parseQuestLine},
        {ServerSkipped243, &ProtocolGame::skipOpcode243},
        {ServerItemInfo, &ProtocolGame::parseItemInfo},
        {ServerSkipped245, &ProtocolGame::skipOpcode245},
        {ServerModalDialog, &ProtocolGame::parseModalDialog},
    };
    static const DispatchTable table = [] {
        // The empty braces set every entry to null, and parseMessage relies on that null to
        // recognise an opcode without a parser.
        DispatchTable filled{};
        for (const Row& row : rows)
            filled[row.opcode] = row.parse;
        return filled;
    }();
    return table;
}

void ProtocolGame::parseMessage(const InputMessagePtr& msg)
{
    // read once a message: the hooks cost nothing while the profile is off
    OpcodeTimingScope timing(RenderProfile::isEnabled());
    // Declared outside the try block so that the handler can still log them; -1 in the log means
    // that there was no such opcode.
    int opcode = -1;
    int prevOpcode = -1;
    try {
        while (msg->getUnreadSize() > 0) {
            // Closes the timing of the opcode before this one. Doing it here also covers an opcode
            // that the script consumed, since continue jumps straight back to the loop's test.
            timing.stop();
            opcode = msg->getU8();
            timing.start(opcode);

            // Without the pending-login feature, the first opcode from FirstGameOpcode up is what
            // starts the game. It must happen before the script hook and the parser, so that both
            // find the game started, and the flag keeps later opcodes from starting it again.
            if (!g_versions.getFeature(Qrv::GameLoginPending) && !m_gameInitialized && opcode >= FirstGameOpcode) {
                g_game.processGameStart();
                m_gameInitialized = true;
            }

            // Taken after the opcode byte, so it points at the first byte of the payload.
            const uint32 readPos = msg->getReadPos();
            // A script that returns true takes over the opcode completely. It must have read the
            // payload to its end, because the loop reads the next opcode from wherever the script
            // stopped.
            if (offerToScript(opcode, msg)) continue;
            // what the script read is read again by the parser
            msg->setReadPos(readPos);

            // The opcode came from a single byte, so the index lies between 0 and 255.
            const ParseFunction parse = dispatchTable()[opcode];
            if (!parse) throw stdext::exception(stdext::format("unhandled opcode %d", opcode));
            (this->*parse)(msg);
            // Reached only after a parser has returned. An opcode consumed by the script does not
            // count, so the log may name an older opcode than the one directly before the failure.
            prevOpcode = opcode;
        }
        // The loop closes an opcode only when another follows, so the last one is closed here.
        timing.stop();
    } catch (const stdext::exception& e) {
        // An opcode that threw is timed too, up to the throw; stopping before the log call keeps
        // the logging out of its time.
        timing.stop();
        g_logger.error(stdext::format(
            "ProtocolGame parse message exception (%d bytes unread, last opcode is %d, prev opcode is %d): %s",
            msg->getUnreadSize(), opcode, prevOpcode, e.what()));
    }
}

// Calls the script's onOpcode field and tells whether the script dealt with the opcode. No result
// at all counts as a refusal.
bool ProtocolGame::offerToScript(int opcode, const InputMessagePtr& msg)
{
    const int results = luaCallLuaField("onOpcode", opcode, msg);
    if (results <= 0) return false;
    // Index -1 is the top of the Lua stack, so with several results the last one decides.
    const bool consumed = g_lua.toBoolean(-1);
    // Removes every result, not just the one looked at; otherwise the stack would grow with each
    // opcode.
    g_lua.pop(results);
    return consumed;
}
