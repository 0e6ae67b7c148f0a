#pragma once

#include "ScratchResources.h"
#include "support/SmallGame.h"

#include <cstdlib>

namespace bench
{

// the small file's ground, wall and coins
enum SmallItem { GroundId = 100, WallId = 101, CoinsId = 102 };

// The script engine with the game's classes and the small file's thing types at 860.
inline void setUpSmallGame()
{
    mountScratchDirectory();
    if (!loadSmallGame()) std::abort();
}

} // namespace bench
