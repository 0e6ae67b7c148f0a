/*
 * Calls the registration functions of the game's areas one after the other, so that each script
 * name exists from one known point on. Nothing is passed between the steps; what they share is the
 * script interface they register into, and their order is the only thing decided here.
 */
#include "api/game/GameApi.h"

#include "api/game/AssetsApi.h"
#include "api/game/PresenceApi.h"
#include "api/game/SessionApi.h"
#include "api/game/WidgetsApi.h"
#include "api/game/WorldApi.h"

// The order is the one scripts were written against; a class comes after its base.
void registerGameApi()
{
    registerPresenceFunctions();
    registerGameSingletonApi();
    registerGameValueFunctions();
    registerGameObjectApi();
}

void registerGameSingletonApi()
{
    registerThingsSingleton();
    registerHousesSingleton();
    registerTownsSingleton();
    registerSpritesSingleton();
    registerMapSingleton();
    registerMinimapSingleton();
    registerCreaturesSingleton();
    registerGameSingleton();
    registerShadersSingleton();
}

void registerGameObjectApi()
{
    registerProtocolGameClass();
    registerContainerClass();
    // Thing has to come before Item, Creature and the map things, which name it as their base.
    registerThingClass();
    registerHouseClass();
    registerSpawnClass();
    registerTownClass();
    registerCreatureTypeClass();
    registerCreatureClass();
    registerItemTypeClass();
    registerThingTypeClass();
    registerItemClass();
    registerMapThingClasses();
    registerCreatureKindClasses();
    registerTileClass();
    registerItemWidgetClasses();
    registerUIMapClass();
    registerMinimapWidgetClasses();
}
