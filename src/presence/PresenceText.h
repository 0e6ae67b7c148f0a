#pragma once

#include "foundation/stdext/types.h"

#include <string>
#include <string_view>

// The compact JSON texts the presence client sends: no blanks between tokens, keys in a fixed
// order, so that equal states give equal bytes and an unchanged activity is never sent twice.
namespace presence
{

// A player's name between the quotes of a JSON string: a backslash or a double quote gets a
// backslash before it, control bytes (below 0x20) are dropped, every other byte stays as it is.
std::string escapeName(std::string_view name);

// The activity of a player of that name and level, playing since start (seconds, as the script
// counts them). Nobody is logged in while the name is empty or the level is not positive.
std::string activityText(std::string_view name, int level, int start);

// The handshake's payload, naming the application.
std::string handshakeText();

// The SET_ACTIVITY command of a process carrying an activity text (or "null") as it stands.
std::string activityCommand(std::string_view activity, uint32 processId, uint32 nonce);

} // namespace presence
