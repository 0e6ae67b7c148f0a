#pragma once

#include "foundation/Position.h"
#include "game/assets/GameVersions.h"
#include "support/ByteText.h"

#include <string>

// The fields of client messages as the server reads them.
inline std::string pos(const Position& p)
{
    return le16(uint16(p.x)) + le16(uint16(p.y)) + char(p.z);
}

inline std::string pos(int x, int y, int z)
{
    return pos(Position(x, y, int16(z)));
}

inline std::string str(const std::string& value)
{
    return le16(uint16(value.size())) + value;
}

// the server's byte of the game's message mode, as the protocol version has it
inline std::string modeByte(int mode)
{
    return std::string(1, char(g_versions.translateMessageModeToServer(mode)));
}
