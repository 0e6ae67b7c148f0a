// A hostile game server's extended opcodes: the native texts of fill levels, creature visuals, auras and the second
// bar, and the rest for scripts.
#include "GameMessageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFamilyMessage(data, size, {50}, fuzzsupport::GameStart::Before);
    return 0;
}
