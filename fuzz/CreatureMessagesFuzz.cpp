// A hostile game server's messages about single creatures: emblems, marks, trappers, health,
// light, outfits, speed, skulls, shields, passability and helpers, for the player, the other
// creature or any id.
#include "GameMessageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFamilyMessage(data, size, {128, 134, 135, 140, 141, 142, 143, 144, 145, 146, 147, 148},
                                   fuzzsupport::GameStart::ByTheMessage);
    return 0;
}
