#include "api/game/AssetsApi.h"

#include "game/assets/ItemType.h"
#include "game/assets/LightView.h"
#include "game/assets/ThingType.h"
#include "script/LuaInterface.h"

void registerThingTypeClass()
{
    g_lua.registerClass<ThingType>();
}

void registerItemTypeClass()
{
    g_lua.registerClass<ItemType>();
    g_lua.bindClassMemberFunction<ItemType>("getServerId", &ItemType::getServerId);
    g_lua.bindClassMemberFunction<ItemType>("getClientId", &ItemType::getClientId);
    g_lua.bindClassMemberFunction<ItemType>("isWritable", &ItemType::isWritable);
}

void registerLightViewClass()
{
    g_lua.registerClass<LightView>();
}
