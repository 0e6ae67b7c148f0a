#include "api/game/AssetsApi.h"

#include "game/assets/LightView.h"
#include "game/assets/ThingType.h"
#include "script/LuaInterface.h"

void registerThingTypeClass()
{
    g_lua.registerClass<ThingType>();
}

void registerLightViewClass()
{
    g_lua.registerClass<LightView>();
}
