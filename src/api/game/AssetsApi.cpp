#include "api/game/AssetsApi.h"

#include "game/assets/GameValueCasts.h"
#include "game/assets/ItemType.h"
#include "game/assets/LightView.h"
#include "game/assets/Outfit.h"
#include "game/assets/SpriteManager.h"
#include "game/assets/ThingType.h"
#include "game/assets/ThingTypeManager.h"
#include "script/LuaInterface.h"

// The names that still lack a binding belong to the thing-type file and come with it, each at
// its place in the list.
void registerThingsSingleton()
{
    g_lua.registerSingletonClass("g_things");
    g_lua.bindSingletonFunction("g_things", "loadDat", &ThingTypeManager::loadDat, &g_things);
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

void registerSpritesSingleton()
{
    g_lua.registerSingletonClass("g_sprites");
    g_lua.bindSingletonFunction("g_sprites", "loadSpr", &SpriteManager::loadSpr, &g_sprites);
}

void registerShadersSingleton()
{
    g_lua.registerSingletonClass("g_shaders");
}

void registerGameValueFunctions()
{
    g_lua.bindGlobalFunction("getOufitColor", [](int index) { return Outfit::getColor(index); });
    g_lua.bindGlobalFunction("getAngleFromPos", [](const Position& from, const Position& to) {
        return double(Position::getAngleFromPositions(from, to));
    });
    g_lua.bindGlobalFunction("getDirectionFromPos", [](const Position& from, const Position& to) {
        return int(Position::getDirectionFromPositions(from, to));
    });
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
