// Bytes from a hostile game server: one message of the login and session family (login, pending
// and enter game, GM actions, update demand, login error, advice and wait, pings, challenge,
// death) for a game started before it, the session left in a state it can end.
#include "GameMessageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFamilyMessage(data, size, {10, 11, 15, 17, 20, 21, 22, 23, 29, 30, 31, 40},
                                   fuzzsupport::GameStart::Before);
    return 0;
}
