#pragma once

// The session's values as scripts see them, beside the game's (game/assets/GameValueCasts.h):
// include this wherever a bound function or an event gives one of them.

#include "game/session/Game.h"

// a table of the name, status, text, number and flag at 1..5
int push_luavalue(const Game::Vip& vip);
