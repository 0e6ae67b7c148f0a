/*
 * Packs a vip's fields into a tuple, whose order decides the script's indices.
 */
#include "game/session/SessionValueCasts.h"

#include "game/session/ProtocolGame.h"
#include "script/LuaInterface.h"

#include <tuple>

int push_luavalue(const Game::Vip& vip)
{
    return push_luavalue(std::make_tuple(vip.name, vip.status, vip.text, vip.number, vip.flag));
}
