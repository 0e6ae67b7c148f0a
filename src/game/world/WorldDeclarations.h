/*
 * Forward declares the world's classes and names their shared pointers and lists, so headers can
 * mention them without including each definition. Code that reaches into an object still needs
 * that class's own header.
 */
#pragma once

#include "foundation/stdext/shared_object.h"

#include <vector>

class AnimatedText;
class BossList;
class Container;
class Creature;
class CreatureType;
class Effect;
class GameLink;
class House;
class Item;
class Map;
class MapObserver;
class Missile;
/* Monster, Npc and Player are declared without a pointer alias of their own. */
class Monster;
class Npc;
class Player;
class Spawn;
class StaticText;
class Thing;
class Tile;
/* Town::create returns a TownPtr inside the class body, so the alias must exist before Town is
   defined. */
class Town;

using AnimatedTextPtr = stdext::shared_object_ptr<AnimatedText>;
using ContainerPtr = stdext::shared_object_ptr<Container>;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
using CreatureTypePtr = stdext::shared_object_ptr<CreatureType>;
using EffectPtr = stdext::shared_object_ptr<Effect>;
using HousePtr = stdext::shared_object_ptr<House>;
using ItemPtr = stdext::shared_object_ptr<Item>;
using MissilePtr = stdext::shared_object_ptr<Missile>;
using SpawnPtr = stdext::shared_object_ptr<Spawn>;
using StaticTextPtr = stdext::shared_object_ptr<StaticText>;
using ThingPtr = stdext::shared_object_ptr<Thing>;
using TilePtr = stdext::shared_object_ptr<Tile>;
using TownPtr = stdext::shared_object_ptr<Town>;
using CreatureVector = std::vector<CreaturePtr>;
using ItemVector = std::vector<ItemPtr>;
using ThingVector = std::vector<ThingPtr>;
