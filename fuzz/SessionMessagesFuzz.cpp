// Bytes from a hostile game server: one message of the login and session family (login, pending
// and enter game, GM actions, update demand, login error, advice and wait, pings, challenge,
// death) read by the game protocol at 860 (the first byte even) or 1051 (odd), for an online game
// whose player the map knows. The message's first opcode is one of the family's; what follows it
// is anything. Whatever the bytes, the message is read inside its bounds, the session is left in
// a state it can end, and each input starts its time and its game afresh.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "SmallDatFuzzing.h"
#include "api/framework/FrameworkApi.h"
#include "api/game/GameApi.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/session/Game.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Map.h"
#include "script/LuaInterface.h"

namespace
{

using fuzzsupport::check;

constexpr uint8_t Family[] = {10, 11, 15, 17, 20, 21, 22, 23, 29, 30, 31, 40};
constexpr uint32_t PlayerId = 0x10000001;

void setUp()
{
    fuzzsupport::startThings();
    registerFrameworkApi();
    registerGameApi();
    g_game.init();
}

// the family's opcode the byte names: itself, or one of the family by its value
uint8_t familyOpcode(uint8_t byte)
{
    for (const uint8_t opcode : Family)
        if (opcode == byte) return byte;
    return Family[byte % std::size(Family)];
}

// the dispatcher's due times are ordered by their low 32 bits: each input starts at the same time
void runEverythingDue()
{
    g_clock.update(g_clock.micros() + int64(3600) * 1000 * 1000);
    g_dispatcher.poll();
    g_dispatcher.poll();
    g_clock.update(int64(1000) * 1000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size < 2) return 0;

    const int version = data[0] & 1 ? 1051 : 860;
    g_versions.setProtocolVersion(version);
    fuzzsupport::useSmallDat(version);
    g_clock.update(int64(1000) * 1000);

    const LocalPlayerPtr player(new LocalPlayer);
    player->setId(PlayerId);
    g_map.addCreature(player);
    g_game.setLocalPlayer(player);
    g_game.processGameStart();

    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    bytes[0] = char(familyOpcode(uint8_t(bytes[0])));
    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(bytes);
    const ProtocolGamePtr protocol(new ProtocolGame);
    protocol->parseMessage(msg);
    check(msg->getReadSize() <= msg->getMessageSize());
    check(g_lua.getCallbackDepth() == 0);

    // the game ends whatever the message did to it, and nothing of it is left to run
    g_game.processDisconnect();
    check(!g_game.isOnline() && !g_game.getLocalPlayer());
    runEverythingDue();
    g_map.clean();
    g_lua.collectGarbage();
    return 0;
}
