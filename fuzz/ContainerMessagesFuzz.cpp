// A hostile game server's messages about containers and their items, and its item descriptions.
#include "GameMessageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFamilyMessage(data, size, {110, 111, 112, 113, 114, 244}, fuzzsupport::GameStart::ByTheMessage);
    return 0;
}
