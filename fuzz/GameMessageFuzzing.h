#pragma once

#include "GameFuzzing.h"
#include "SmallDatFuzzing.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/session/Game.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Item.h"
#include "game/world/LocalPlayer.h"
#include "game/world/Map.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the targets over one family of server messages share: an online game whose local player
// and one other creature stand on a known map, and one message read by the game protocol at 860
// (the input's first byte even) or 1051 (odd). The message's first opcode is one of the family's:
// itself, or the family's by its value; what follows it is anything. Whatever the bytes, the
// message is read inside its bounds, and no state of one input trips the next: the game ends,
// its time runs out and the map is cleaned after each.
namespace fuzzsupport
{

constexpr uint32_t FuzzPlayerId = 0x10000001;
constexpr uint32_t FuzzCreatureId = 0x40000001;

inline void setUpOnlineGame()
{
    setUpSmallGame();
    g_game.init();
}

inline void placeCreatures()
{
    const Position centre(100, 100, 7);
    g_map.setCentralPosition(centre);
    const LocalPlayerPtr player(new LocalPlayer);
    player->setId(FuzzPlayerId);
    g_game.setLocalPlayer(player);
    g_map.addCreature(player);
    g_map.addThing(player, centre, -1);
    const CreaturePtr other(new Monster);
    other->setId(FuzzCreatureId);
    g_map.addCreature(other);
    g_map.addThing(other, centre.translated(1, 0), -1);
}

// Whether the family's opcodes start the game themselves (from 51 on, at either version) or it
// is started first.
enum class GameStart { ByTheMessage, Before };

inline void feedFamilyMessage(const uint8_t* data, size_t size, const std::vector<uint8_t>& opcodes, GameStart start)
{
    static const bool ready = (setUpOnlineGame(), true);
    (void)ready;
    if (size < 2) return;

    // time afresh for every input: the dispatcher orders due times by their low 32 bits
    g_clock.update(int64(1000) * 1000);
    const int version = data[0] & 1 ? 1051 : 860;
    g_versions.setProtocolVersion(version);
    useSmallDat(version);
    placeCreatures();
    if (start == GameStart::Before) {
        g_game.processGameStart();
    } else {
        // the first opcode from 51 on starts the game only without the pending login
        g_versions.disableFeature(Qrv::GameLoginPending);
    }

    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const uint8_t first = uint8_t(bytes[0]);
    bool inFamily = false;
    for (const uint8_t opcode : opcodes)
        inFamily = inFamily || opcode == first;
    if (!inFamily) bytes[0] = char(opcodes[first % opcodes.size()]);
    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(bytes);
    const ProtocolGamePtr protocol(new ProtocolGame);
    protocol->parseMessage(msg);
    check(msg->getReadSize() <= msg->getMessageSize());
    check(g_lua.getCallbackDepth() == 0);

    // what the message started on the creatures ends in its time
    g_clock.update(g_clock.micros() + int64(100000) * 1000 * 1000);
    for (int i = 0; i < 4; ++i)
        g_dispatcher.poll();
    // the game ends whatever the message did to it; versions are fixed while online
    g_game.processDisconnect();
    check(!g_game.isOnline() && !g_game.getLocalPlayer());
    g_map.clean();
    // the creatures' disappearances run on the dispatcher
    g_dispatcher.poll();
    g_lua.collectGarbage();
}

} // namespace fuzzsupport
