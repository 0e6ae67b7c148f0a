/*
 * Forward declares the asset classes and names counted pointers and lists of some, so that other
 * headers can mention them without their definitions.
 */
#pragma once

#include "foundation/stdext/shared_object.h"

#include <vector>

class GameVersions;
class ItemType;
class LightView;
class ShaderManager;
class SpriteManager;
class ThingType;
class ThingTypeManager;

using ItemTypePtr = stdext::shared_object_ptr<ItemType>;
using ItemTypeList = std::vector<ItemTypePtr>;
using ThingTypePtr = stdext::shared_object_ptr<ThingType>;
using ThingTypeList = std::vector<ThingTypePtr>;
using LightViewPtr = stdext::shared_object_ptr<LightView>;
