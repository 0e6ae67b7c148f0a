// A hostile game server's messages about the local player: inventory slots, the player's info,
// statistics, skills and states, attack cancels, cooldowns, modes, walk refusals and locks, and the outfit window.
#include "GameMessageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFamilyMessage(data, size, {120, 121, 159, 160, 161, 162, 163, 164, 165, 166, 167, 181, 182, 200},
                                   fuzzsupport::GameStart::ByTheMessage);
    return 0;
}
