/*
 * Parses talk, chat channels, rule violation messages, status texts and the VIP list, and hands
 * each result to g_game. For talk and text messages the mode byte is first translated to the
 * client's own numbering, and that mode decides which fields stand before the text. The mode lists
 * below are therefore part of the wire layout: a mode in the wrong list shifts every read after
 * it. Values the client has no use for are still read, to reach the fields behind them.
 */
#include "game/session/ProtocolGame.h"

#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/world/AnimatedText.h"
#include "game/world/Map.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace
{

// the game's message modes by what follows them in a talk
const std::initializer_list<int> PositionedTalkModes = {1, 2, 3, 9, 10, 11, 34, 35, 42, 43};
// These modes carry a two-byte channel id before the text.
const std::initializer_list<int> ChannelTalkModes = {6, 7, 8, 13};
// Nothing stands between mode and text here. The modes are listed all the same, because parseTalk
// rejects a mode that is in no list.
const std::initializer_list<int> PlainTalkModes = {4, 12, 14, 47, 48};
// Followed by a four-byte number that parseTalk reads and drops.
constexpr int NumberedTalkMode = 46;
// text message modes
constexpr int ChannelTextMode = 6;
// Position, then two pairs of a four-byte value and a colour byte, 10 bytes for the pairs
// together.
const std::initializer_list<int> TwoValueTextModes = {21, 22, 25};
// Position, then a single pair of value and colour.
const std::initializer_list<int> OneValueTextModes = {23, 24, 26, 27};
// an id and an empty name
constexpr int SmallestChannel = 2 + 2;
constexpr int SmallestName = 2;

bool among(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// Both callers compare the translated mode, not the server's byte, with the lists above.
Qrv::MessageMode readMode(const InputMessagePtr& msg)
{
    return g_versions.translateMessageModeFromServer(msg->getU8());
}

// Throws because the length of an unknown mode's fields cannot be told, so the rest of the message
// cannot be read either; parseMessage logs it and drops what is left.
[[noreturn]] void unknownMode(int mode)
{
    throw stdext::exception(stdext::format("unknown message mode %d", mode));
}

// a number rising from the position, merged with one just before it where the map allows
void addAnimatedNumber(const Position& pos, uint32 value, int color)
{
    const AnimatedTextPtr text(new AnimatedText);
    text->setColor(color);
    text->setText(std::to_string(value));
    g_map.addThing(text, pos, -1);
}

// the names of a channel list, read as a name would be and dropped
void skipNames(const InputMessagePtr& msg)
{
    const int count = msg->getU16();
    for (int i = 0; i < count; ++i)
        Game::formatCreatureName(msg->getString());
}

} // namespace

void ProtocolGame::parseTalk(const InputMessagePtr& msg)
{
    // The statement id is read only to get past it.
    if (g_versions.getFeature(Qrv::GameTalkStatementId)) msg->getU32();
    const std::string name = Game::formatCreatureName(msg->getString());
    const int level = g_versions.getFeature(Qrv::GameTalkLevel) ? msg->getU16() : 0;
    const Qrv::MessageMode mode = readMode(msg);
    // Modes without a channel or a position pass on channel 0 and a default Position.
    int channelId = 0;
    Position pos;
    if (among(mode, PositionedTalkModes)) {
        pos = getPosition(msg);
    } else if (among(mode, ChannelTalkModes)) {
        channelId = msg->getU16();
    } else if (mode == NumberedTalkMode) {
        msg->getU32();
    } else if (!among(mode, PlainTalkModes)) {
        unknownMode(mode);
    }
    const std::string text = msg->getString();
    g_game.processTalk(name, level, mode, text, channelId, pos);
}

void ProtocolGame::parseChannelList(const InputMessagePtr& msg)
{
    const int count = msg->getU8();
    // Checked before reserve sets memory aside for the count. An entry takes at least 4 bytes, so
    // 50 channels need 200 or more.
    checkListCount(msg, count, SmallestChannel);
    std::vector<Game::IdName> channels;
    channels.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Read in a statement of its own: C++ does not fix the order in which function arguments
        // are evaluated, and the id comes before the name on the wire.
        const int id = msg->getU16();
        channels.emplace_back(id, msg->getString());
    }
    g_game.processChannelList(channels);
}

void ProtocolGame::parseOpenChannel(const InputMessagePtr& msg)
{
    const int channelId = msg->getU16();
    const std::string name = msg->getString();
    if (g_versions.getFeature(Qrv::GameChannelPlayerLists)) {
        // who is in the channel and who is invited: the window shows neither
        skipNames(msg);
        skipNames(msg);
    }
    g_game.processOpenChannel(channelId, name);
}

void ProtocolGame::parseOpenPrivateChannel(const InputMessagePtr& msg)
{
    g_game.processOpenPrivateChannel(Game::formatCreatureName(msg->getString()));
}

void ProtocolGame::parseRuleViolationChannel(const InputMessagePtr& msg)
{
    g_game.processRuleViolationChannel(msg->getU16());
}

void ProtocolGame::parseRuleViolationRemove(const InputMessagePtr& msg)
{
    g_game.processRuleViolationRemove(msg->getString());
}

void ProtocolGame::parseRuleViolationCancel(const InputMessagePtr& msg)
{
    g_game.processRuleViolationCancel(msg->getString());
}

void ProtocolGame::parseRuleViolationLock(const InputMessagePtr&)
{
    g_game.processRuleViolationLock();
}

void ProtocolGame::parseOpenOwnPrivateChannel(const InputMessagePtr& msg)
{
    // Kept apart from the call for the order of reading, id first and then name.
    const int channelId = msg->getU16();
    g_game.processOpenOwnPrivateChannel(channelId, msg->getString());
}

void ProtocolGame::parseCloseChannel(const InputMessagePtr& msg)
{
    g_game.processCloseChannel(msg->getU16());
}

void ProtocolGame::parseTextMessage(const InputMessagePtr& msg)
{
    const Qrv::MessageMode mode = readMode(msg);
    // Only an untranslatable mode is refused. Unlike in parseTalk, a valid mode that is in no list
    // is followed directly by its text.
    if (mode == Qrv::InvalidMessageMode) unknownMode(mode);
    if (mode == ChannelTextMode) {
        msg->getU16();
    } else if (among(mode, TwoValueTextModes)) {
        const Position pos = getPosition(msg);
        for (int pair = 0; pair < 2; ++pair) {
            const uint32 value = msg->getU32();
            const int color = msg->getU8();
            // Either half of the pair may be zero and is then not drawn, yet its colour byte has
            // been read. Values 120 and 0 show a single number, 120.
            if (value != 0) addAnimatedNumber(pos, value, color);
        }
    } else if (among(mode, OneValueTextModes)) {
        const Position pos = getPosition(msg);
        // The value is read before the call so that the colour byte is sure to come second.
        const uint32 value = msg->getU32();
        addAnimatedNumber(pos, value, msg->getU8());
    }
    g_game.processTextMessage(mode, msg->getString());
}

void ProtocolGame::parseVipAdd(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const std::string name = Game::formatCreatureName(msg->getString());
    // These defaults are passed on when the server does not send VIP details.
    std::string description;
    uint32 iconId = 0;
    bool notifyLogin = false;
    if (g_versions.getFeature(Qrv::GameVipDetails)) {
        description = msg->getString();
        iconId = msg->getU32();
        notifyLogin = msg->getU8() != 0;
    }
    // The status byte comes last, behind the optional details, so it cannot be read together with
    // the id and name.
    const uint32 status = msg->getU8();
    g_game.processVipAdd(id, name, status, description, int(iconId), notifyLogin);
}

void ProtocolGame::parseVipState(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    // Without the pending-login feature no status byte is sent and the message itself means status
    // 1; parseVipLogout reports the opposite as 0.
    const uint32 status = g_versions.getFeature(Qrv::GameLoginPending) ? msg->getU8() : 1;
    g_game.processVipStateChange(id, status);
}

void ProtocolGame::parseVipLogout(const InputMessagePtr& msg)
{
    g_game.processVipStateChange(msg->getU32(), 0);
}
