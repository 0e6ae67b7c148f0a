// Bytes from a hostile game server after the framing: one message read as opcodes by the game
// protocol at 860 (the first byte even) or 1051 (odd), over the assets of the generator's small
// file. Whatever the bytes, the message is read inside its bounds and ends normally or with one
// logged line; no state of one input trips the next.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OnlineGameFuzzing.h"
#include "api/framework/FrameworkApi.h"
#include "api/game/GameApi.h"
#include "game/assets/ThingTypeManager.h"
#include "game/session/Game.h"
#include "game/session/ProtocolGame.h"
#include "script/LuaInterface.h"

namespace
{

using fuzzsupport::check;

void setUp()
{
    fuzzsupport::startThings();
    registerFrameworkApi();
    registerGameApi();
    g_game.init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size == 0) return 0;

    // a game started by an earlier input ends first: versions are fixed while online
    g_game.processDisconnect();
    const int version = data[0] & 1 ? 1051 : 860;
    g_versions.setProtocolVersion(version);
    fuzzsupport::useSmallDat(version);

    fuzzsupport::startInputTime();
    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const ProtocolGamePtr protocol(new ProtocolGame);
    protocol->parseMessage(msg);
    check(msg->getReadSize() <= msg->getMessageSize());
    check(g_lua.getCallbackDepth() == 0);
    // what the map's messages made goes with the input, and the script hook's handles of the
    // protocol and the message
    fuzzsupport::endInput();
    return 0;
}
