#pragma once

#include "game/world/Creature.h"

// A creature of the kind in the outfit, standing at (100, 100, 7) of no map.
template <class Kind = Creature> stdext::shared_object_ptr<Kind> dressedCreature(const Outfit& outfit)
{
    const stdext::shared_object_ptr<Kind> creature(new Kind);
    creature->setOutfit(outfit);
    creature->setPosition(Position(100, 100, 7));
    return creature;
}
