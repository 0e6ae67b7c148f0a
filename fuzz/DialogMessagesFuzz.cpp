// A hostile game server's text windows, hints, map marks, quests, modal dialogs and the messages read and dropped.
#include "GameMessageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::feedFamilyMessage(data, size, {149, 150, 151, 158, 220, 221, 240, 241, 243, 245, 250},
                                   fuzzsupport::GameStart::ByTheMessage);
    return 0;
}
