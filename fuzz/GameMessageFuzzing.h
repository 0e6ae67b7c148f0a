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
// and one other creature stand on a known map, and one message of the family read by the game
// protocol. The input's first byte picks the family's opcode, its second the client version (860
// or 1051 by its lowest bit); the rest is the message after its opcode. Whatever the bytes, the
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

inline void feedFamilyMessage(const uint8_t* data, size_t size, const std::vector<uint8_t>& opcodes)
{
    static const bool ready = (setUpOnlineGame(), true);
    (void)ready;
    if (size < 2) return;

    // time afresh for every input: the dispatcher orders due times by their low 32 bits
    g_clock.update(int64(1000) * 1000);
    const int version = data[1] & 1 ? 1051 : 860;
    g_versions.setProtocolVersion(version);
    useSmallDat(version);
    placeCreatures();
    g_game.processGameStart();

    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(std::string(1, char(opcodes[data[0] % opcodes.size()])) +
                   std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    const ProtocolGamePtr protocol(new ProtocolGame);
    protocol->parseMessage(msg);
    check(msg->getReadSize() <= msg->getMessageSize());
    check(g_lua.getCallbackDepth() == 0);

    // what the message started on the creatures ends in its time
    g_clock.update(g_clock.micros() + int64(100000) * 1000 * 1000);
    for (int i = 0; i < 4; ++i)
        g_dispatcher.poll();
    // versions are fixed while online
    g_game.processDisconnect();
    g_game.setLocalPlayer(nullptr);
    g_map.clean();
    // the creatures' disappearances run on the dispatcher
    g_dispatcher.poll();
    g_lua.collectGarbage();
}

} // namespace fuzzsupport
