#pragma once

#include "FuzzSupport.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/Seeds.h"

// What the targets over the game's things share: the script engine and the thing types over a
// scratch directory, and the generator's small file as the assets of a client version, written
// and loaded again only when the version changes.
namespace fuzzsupport
{

inline void startThings()
{
    mountScratchDirectory();
    g_lua.init();
    g_things.init();
}

inline void useSmallDat(int clientVersion)
{
    if (g_versions.getClientVersion() == clientVersion) return;
    g_versions.setClientVersion(clientVersion);
    check(g_resources.writeFileContents(
        "/things.dat", fixturegen::datFile(fixturegen::smallDat(), fixturegen::Layout::of(clientVersion))));
    check(g_things.loadDat("/things.dat"));
}

} // namespace fuzzsupport
