#pragma once

#include "foundation/stdext/shared_object.h"

#include <vector>

class BossList;
class Container;
class Creature;
class GameLink;
class Item;
class Map;
class Monster;
class Npc;
class Player;
class Thing;
class Tile;

using ContainerPtr = stdext::shared_object_ptr<Container>;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
using ItemPtr = stdext::shared_object_ptr<Item>;
using ThingPtr = stdext::shared_object_ptr<Thing>;
using TilePtr = stdext::shared_object_ptr<Tile>;
using CreatureVector = std::vector<CreaturePtr>;
using ItemVector = std::vector<ItemPtr>;
using ThingVector = std::vector<ThingPtr>;
