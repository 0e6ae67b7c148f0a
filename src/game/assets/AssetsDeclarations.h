#pragma once

#include "foundation/stdext/shared_object.h"

#include <vector>

class GameVersions;
class ThingType;
class ThingTypeManager;

using ThingTypePtr = stdext::shared_object_ptr<ThingType>;
using ThingTypeList = std::vector<ThingTypePtr>;
