#pragma once

// The game's values as scripts see them, beside the engine's own conversions (script/LuaValueCasts.h):
// include this wherever a bound function or an event takes or gives one of them.

#include "foundation/Position.h"
#include "game/assets/ThingType.h"

// A position is a table of "x", "y" and "z"; the unset position goes as nil. Only a table reads
// back: a missing key is 0, so an empty table is (0, 0, 0).
int push_luavalue(const Position& pos);
bool luavalue_cast(int index, Position& pos);

// a table of "category", "name", "requiredLevel", "restrictVocation", "showAs" and "tradeAs"
int push_luavalue(const MarketData& data);
