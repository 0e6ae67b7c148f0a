#pragma once

#include "ScratchResources.h"
#include "api/framework/FrameworkApi.h"
#include "api/game/GameApi.h"
#include "game/assets/GameVersions.h"
#include "game/assets/SpriteManager.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/DatFixture.h"
#include "tools/fixturegen/SprFixture.h"

#include <cstdlib>
#include <vector>

namespace bench
{

// The script engine with the game's classes, and the generator's thing types over its sprites
// (with alpha) at 860, both written to a scratch directory and loaded; a file that fails aborts.
inline void loadDrawnThings(const fixturegen::DatFile& things, const std::vector<fixturegen::Picture>& sprites)
{
    mountScratchDirectory();
    g_lua.init();
    registerFrameworkApi();
    registerGameApi();
    g_things.init();
    g_versions.setClientVersion(860);
    g_versions.setFeature(Qrv::GameSpriteAlpha, true);
    if (!g_resources.writeFileContents("/bench.dat", fixturegen::datFile(things, fixturegen::Layout::of(860))) ||
        !g_things.loadDat("/bench.dat") ||
        !g_resources.writeFileContents("/bench.spr",
                                       fixturegen::sprFile(0x5350, sprites, fixturegen::SprLayout{false, true})) ||
        !g_sprites.loadSpr("/bench.spr"))
        std::abort();
}

} // namespace bench
