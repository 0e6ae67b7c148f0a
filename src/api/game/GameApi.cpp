#include "api/game/GameApi.h"

#include "api/game/AssetsApi.h"
#include "api/game/SessionApi.h"
#include "api/game/WorldApi.h"

// The order is the one scripts were written against; a class comes after its base. A part of
// the game still to come registers its names at its own place in it.
void registerGameApi()
{
    registerGameSingletonApi();
    registerGameObjectApi();
    registerGameDrawingApi();
}

void registerGameSingletonApi()
{
    registerThingsSingleton();
    registerMapSingleton();
    registerMinimapSingleton();
    registerGameSingleton();
}

void registerGameObjectApi()
{
    registerProtocolGameClass();
    registerContainerClass();
    registerThingClass();
    registerCreatureClass();
    registerItemTypeClass();
    registerThingTypeClass();
    registerItemClass();
    registerMapThingClasses();
    registerCreatureKindClasses();
    registerTileClass();
}

void registerGameDrawingApi()
{
    registerLightViewClass();
}
