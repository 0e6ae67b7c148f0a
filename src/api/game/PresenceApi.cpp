/*
 * Gives scripts two global functions that forward to the one g_discordPresence object, with a name
 * and two whole numbers for an update.
 */
#include "api/game/PresenceApi.h"

#include "presence/DiscordPresence.h"
#include "script/LuaInterface.h"

#include <string>

void registerPresenceFunctions()
{
    g_lua.bindGlobalFunction("updateVorlanDiscordPresence", [](const std::string& name, int level, int start) {
        g_discordPresence.update(name, level, start);
    });
    g_lua.bindGlobalFunction("clearVorlanDiscordPresence", [] { g_discordPresence.clear(); });
}
