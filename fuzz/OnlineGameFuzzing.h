#pragma once

#include "SmallDatFuzzing.h"
#include "api/framework/FrameworkApi.h"
#include "api/game/GameApi.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/assets/GameVersions.h"
#include "game/session/Game.h"
#include "game/session/ProtocolGame.h"
#include "game/world/Item.h"
#include "game/world/LocalPlayer.h"
#include "game/world/Map.h"
#include "net/InputMessage.h"
#include "script/LuaInterface.h"
#include "support/OnlineGame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

// What the targets of the server's message families share: a game online over the generator's
// small file, its local player standing on a ground tile at the centre of a known map, and one
// message read by a fresh protocol through ProtocolGame::parseMessage.
//
// An input is [opcode][setup][the rest of the message]. An opcode outside the family is taken as
// family[opcode % size]; the setup's bit 0 picks the client version (860 or 1051) and its bits
// 1, 2 ... switch the family's features, in the order the target names them. Each input starts
// from the same time and map, and leaves no creature, tile or event behind for the next. A target
// links qrv_api_game, qrv_api_framework and qrv_fixturegen and has tests/ on its include path.
namespace fuzzsupport
{

constexpr uint32 FuzzedPlayerId = 0x10000001;
constexpr int FuzzedGround = 100;

inline Position fuzzedCentre()
{
    return Position(100, 100, 7);
}

// the world's view of the session, which holds the local player of the input
inline OnlineGame& fuzzedLink()
{
    static OnlineGame link;
    return link;
}

// Once per process.
inline void startOnlineGames()
{
    startThings();
    registerFrameworkApi();
    registerGameApi();
    g_game.init();
    g_map.init();
    fuzzedLink();
}

// Each input's time starts afresh: the dispatcher orders due times by their low 32 bits, so a
// clock that ran on from input to input would soon cross a turn of them.
inline void startInputTime()
{
    g_clock.update(int64(1000) * 1000);
}

inline void playOnline(uint8_t setup, std::initializer_list<Qrv::GameFeature> features)
{
    // versions are fixed while online: the game of the input before ends first
    g_game.processDisconnect();
    const int version = setup & 1 ? 1051 : 860;
    g_versions.setProtocolVersion(version);
    useSmallDat(version);
    int bit = 1;
    for (const Qrv::GameFeature feature : features)
        g_versions.setFeature(feature, (setup & (1 << bit++)) != 0);

    startInputTime();
    const LocalPlayerPtr player(new LocalPlayer);
    player->setId(FuzzedPlayerId);
    player->setName("Hero");
    g_game.setLocalPlayer(player);
    fuzzedLink().player = player;
    g_map.setCentralPosition(fuzzedCentre());
    g_map.addThing(Item::create(FuzzedGround), fuzzedCentre(), 0);
    g_map.addCreature(player);
    g_map.addThing(player, fuzzedCentre(), -1);
    g_game.processGameStart();
}

inline void runTenSecondSteps(int steps)
{
    for (int i = 0; i < steps; ++i) {
        g_clock.update(g_clock.micros() + int64(10) * 1000 * 1000);
        g_dispatcher.poll();
    }
}

// Everything the input left: its time run out, its events done, the map emptied.
inline void endInput()
{
    // what ends schedules what comes after it (a step its foot's finish, a removal its
    // disappearance): time goes on in steps until all of it has run
    runTenSecondSteps(10);
    g_map.clean();
    runTenSecondSteps(3);
    g_map.resetAwareRange();
    // the script side held handles of the protocol, the message and the things read
    g_lua.collectGarbage();
}

// One input of a family; afterwards the message was read inside its bounds, no script call is
// left open and checkAfter found what it checks.
inline void parseFamilyMessage(const uint8_t* data, size_t size, std::initializer_list<uint8_t> family,
                               std::initializer_list<Qrv::GameFeature> features,
                               const std::function<void()>& checkAfter = {})
{
    if (size < 2 || family.size() == 0) return;
    const bool inFamily = std::find(family.begin(), family.end(), data[0]) != family.end();
    const uint8_t opcode = inFamily ? data[0] : family.begin()[data[0] % family.size()];
    playOnline(data[1], features);

    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(std::string(1, char(opcode)) + std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    const ProtocolGamePtr protocol(new ProtocolGame);
    protocol->parseMessage(msg);
    check(msg->getReadSize() <= msg->getMessageSize());
    check(g_lua.getCallbackDepth() == 0);
    if (checkAfter) checkAfter();
    endInput();
    g_game.setLocalPlayer(nullptr);
    fuzzedLink().player = nullptr;
}

} // namespace fuzzsupport
