#include "game/session/ProtocolGame.h"

void ProtocolGame::parseChallenge(const InputMessagePtr& msg)
{
    const uint32 timestamp = msg->getU32();
    const uint8 random = msg->getU8();
    sendLoginPacket(timestamp, random);
}
