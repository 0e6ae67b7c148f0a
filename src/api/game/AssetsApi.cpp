#include "api/game/AssetsApi.h"

#include "game/assets/ItemType.h"
#include "game/assets/LightView.h"
#include "game/assets/ThingType.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"

// The names that still lack a binding belong to the thing-type file and come with it, each at
// its place in the list.
void registerThingsSingleton()
{
    g_lua.registerSingletonClass("g_things");
    g_lua.bindSingletonFunction("g_things", "loadQvb", &ThingTypeManager::loadQvb, &g_things);
    g_lua.bindSingletonFunction("g_things", "loadXml", &ThingTypeManager::loadXml, &g_things);
    g_lua.bindSingletonFunction("g_things", "isQvbLoaded", &ThingTypeManager::isQvbLoaded, &g_things);
    g_lua.bindSingletonFunction("g_things", "getItemType", &ThingTypeManager::getItemType, &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypeByClientId", &ThingTypeManager::findItemTypeByClientId,
                                &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypeByName", &ThingTypeManager::findItemTypeByName, &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypesByName", &ThingTypeManager::findItemTypesByName, &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypesByString", &ThingTypeManager::findItemTypesByString,
                                &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypeByCategory", &ThingTypeManager::findItemTypeByCategory,
                                &g_things);
}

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
