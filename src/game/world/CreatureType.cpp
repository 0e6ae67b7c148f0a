/*
 * Normalises creature names and builds a displayable creature from a stored type.
 */
#include "game/world/CreatureType.h"

#include "foundation/stdext/string.h"
#include "game/world/Creature.h"

std::string CreatureType::nameForm(std::string name)
{
    // Lowering must come before ucwords, or it would undo the capitals.
    stdext::to_lower(name);
    stdext::trim(name);
    stdext::ucwords(name);
    return name;
}

CreaturePtr CreatureType::cast() const
{
    const CreaturePtr creature(new Creature);
    creature->setName(nameForm(getName()));
    creature->setDirection(getDirection());
    creature->setOutfit(getOutfit());
    return creature;
}
