#pragma once

#include "foundation/stdext/shared_object.h"

#include <vector>

class Container;
class GameLink;
class Item;
class Thing;

using ContainerPtr = stdext::shared_object_ptr<Container>;
using ItemPtr = stdext::shared_object_ptr<Item>;
using ThingPtr = stdext::shared_object_ptr<Thing>;
using ItemVector = std::vector<ItemPtr>;
