/*
 * Gives a plain thing the shared null type as its appearance, and works out its container and its
 * rank in a stack from its position and type flags.
 */
#include "game/world/Thing.h"

#include "foundation/Logger.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Container.h"
#include "game/world/GameLink.h"

const ThingTypePtr& Thing::getThingType()
{
    return g_things.getNullThingType();
}

ThingType* Thing::getThingTypeRaw()
{
    return g_things.getNullThingType().get();
}

void Thing::setPosition(const Position& position)
{
    if (position == m_position) return;
    const Position old = m_position;
    // Stored before the hook runs, so getPosition() inside it already gives the new place.
    m_position = position;
    onPositionChange(position, old);
}

ContainerPtr Thing::getParentContainer()
{
    // A y of 0x43 carries the slot bit 0x40 and names container 3.
    if (m_position.x != Container::SlotX || !(m_position.y & Container::SlotBit)) return nullptr;
    return GameLink::installed().getContainer(m_position.y & ~Container::SlotBit);
}

int Thing::getStackPriority()
{
    if (isGround()) return 0;
    if (isGroundBorder()) return 1;
    if (isOnBottom()) return 2;
    if (isOnTop()) return 3;
    if (isCreature()) return 4;
    return 5;
}

int Thing::getStackPos()
{
    if (m_position.x == Container::SlotX && isItem()) return int16(m_position.z);
    g_logger.logWithTraceback(Fw::LogError, "got a thing with invalid stackpos", __PRETTY_FUNCTION__);
    return -1;
}
