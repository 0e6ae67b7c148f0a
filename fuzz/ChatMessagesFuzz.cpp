// A hostile game server's talk, channels, rule violations, text messages with their numbers on the map, and VIPs.
#include "GameMessageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFamilyMessage(data, size, {170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 210, 211, 212},
                                   fuzzsupport::GameStart::ByTheMessage);
    return 0;
}
