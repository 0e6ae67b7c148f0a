// A hostile game server's messages of NPC trade and player trade.
#include "GameMessageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFamilyMessage(data, size, {122, 123, 124, 125, 126, 127}, fuzzsupport::GameStart::ByTheMessage);
    return 0;
}
