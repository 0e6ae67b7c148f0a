#include "api/game/GameApi.h"

#include "api/game/AssetsApi.h"

// The order is the one scripts were written against; a class comes after its base. What the
// game does not have yet takes its place in the order when it comes.
void registerGameApi()
{
    registerThingTypeClass();
}
