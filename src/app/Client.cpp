/*
 * Starts and stops the game layer's global singletons: main calls init before it runs init.lua, so
 * that script finds names and singletons ready, and calls terminate once the main loop has ended.
 */
#include "app/Client.h"

#include "api/game/GameApi.h"
#include "game/assets/ShaderManager.h"
#include "game/assets/SpriteManager.h"
#include "game/assets/ThingTypeManager.h"
#include "game/session/Game.h"
#include "game/session/ProtocolGame.h"
#include "game/world/CreatureEffectImages.h"
#include "game/world/CreatureManager.h"
#include "game/world/Map.h"
#include "game/world/Minimap.h"

Client g_client;

void Client::init(const std::vector<std::string>&)
{
    // the names first: nothing a singleton's init does may reach a script before they exist
    registerLuaFunctions();
    g_map.init();
    g_minimap.init();
    g_game.init();
    g_shaders.init();
    g_things.init();
}

void Client::terminate()
{
    // Not the mirror of init: creatures, effect images and sprites get no init call there but
    // still end here.
    g_creatures.terminate();
    g_creatureEffectImages.terminate();
    g_game.terminate();
    g_map.terminate();
    g_minimap.terminate();
    g_things.terminate();
    g_sprites.terminate();
    g_shaders.terminate();
}

void Client::registerLuaFunctions()
{
    registerGameApi();
}
