/*
 * Tells a map writer when the next tile lies outside the open area and reopens there.
 */
#include "game/world/MapFileArea.h"

bool MapFileArea::enter(const Position& pos)
{
    if (m_open && pos.z == m_base.z && pos.x >= m_base.x && pos.x < m_base.x + Side && pos.y >= m_base.y &&
        pos.y < m_base.y + Side)
        return false;
    // Clearing the low eight bits rounds down to the base: 1000 becomes 768.
    m_base = Position(pos.x & ~(Side - 1), pos.y & ~(Side - 1), pos.z);
    m_open = true;
    return true;
}
