// A hostile game server's messages of the login and the session: login, pending and enter game,
// GM actions, update demand, login error, advice and wait, pings, challenge and death.
#include "GameMessageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFamilyMessage(data, size, {10, 11, 15, 17, 20, 21, 22, 23, 29, 30, 31, 40});
    return 0;
}
