#pragma once

// The game's values as scripts see them, beside the engine's own conversions (script/LuaValueCasts.h):
// include this wherever a bound function or an event takes or gives one of them.

#include "foundation/Position.h"
#include "game/assets/Outfit.h"
#include "game/assets/ThingType.h"

// A position is a table of "x", "y" and "z"; the unset position goes as nil. Only a table reads
// back: a missing key is 0, so an empty table is (0, 0, 0).
int push_luavalue(const Position& pos);
bool luavalue_cast(int index, Position& pos);

// a table of "category", "name", "requiredLevel", "restrictVocation", "showAs" and "tradeAs"
int push_luavalue(const MarketData& data);
// a table of "color" and "intensity"; scripts never hand one back
int push_luavalue(const Light& light);

// An outfit is a table of "type", "auxType", "addons", "head", "body", "legs", "feet" and
// "mount": the addons only with game feature 44, the mount only with 12, on reading too. The
// four parts are palette indexes; the category is not in the table, so a read one is a creature.
int push_luavalue(const Outfit& outfit);
bool luavalue_cast(int index, Outfit& outfit);
