/*
 * Turns positions, market data, lights and outfits into Lua tables on the stack of g_lua, and
 * reads positions and outfits back from them. Integer fields pass through two small helpers, which
 * keep the stack balanced around the table. The outfit functions also ask g_versions which keys
 * apply, so the same outfit can give different tables under different client versions.
 */
#include "game/assets/GameValueCasts.h"

#include "game/assets/GameVersions.h"
#include "script/LuaInterface.h"

namespace
{

// The table must be on top of the stack: the value goes above it, and storing the field takes it
// off again.
void setIntegerField(const char* key, long value)
{
    g_lua.pushInteger(value);
    g_lua.setField(key);
}

// Popping what getField pushed brings the stack back to its height, so an index counted from the
// top still finds the table for the next key.
long fieldAsInteger(const char* key, int index)
{
    g_lua.getField(key, index);
    return g_lua.popInteger();
}

} // namespace

int push_luavalue(const Position& pos)
{
    if (!pos.isValid()) {
        g_lua.pushNil();
        return 1;
    }
    g_lua.createTable(0, 3);
    setIntegerField("x", pos.x);
    setIntegerField("y", pos.y);
    setIntegerField("z", pos.z);
    return 1;
}

bool luavalue_cast(int index, Position& pos)
{
    if (!g_lua.isTable(index)) return false;
    pos.x = int32_t(fieldAsInteger("x", index));
    pos.y = int32_t(fieldAsInteger("y", index));
    pos.z = int16_t(fieldAsInteger("z", index));
    return true;
}

int push_luavalue(const MarketData& data)
{
    g_lua.createTable(0, 6);
    setIntegerField("category", data.category);
    g_lua.pushString(data.name);
    g_lua.setField("name");
    setIntegerField("requiredLevel", data.requiredLevel);
    setIntegerField("restrictVocation", data.restrictVocation);
    setIntegerField("showAs", data.showAs);
    setIntegerField("tradeAs", data.tradeAs);
    return 1;
}

int push_luavalue(const Light& light)
{
    g_lua.createTable(0, 2);
    setIntegerField("color", light.color);
    setIntegerField("intensity", light.intensity);
    return 1;
}

int push_luavalue(const Outfit& outfit)
{
    g_lua.createTable(0, 8);
    setIntegerField("type", outfit.getId());
    setIntegerField("auxType", outfit.getAuxId());
    if (g_versions.getFeature(Qrv::GameAddons)) setIntegerField("addons", outfit.getAddons());
    setIntegerField("head", outfit.getHead());
    setIntegerField("body", outfit.getBody());
    setIntegerField("legs", outfit.getLegs());
    setIntegerField("feet", outfit.getFeet());
    if (g_versions.getFeature(Qrv::GameMounts)) setIntegerField("mount", outfit.getMount());
    return 1;
}

bool luavalue_cast(int index, Outfit& outfit)
{
    if (!g_lua.isTable(index)) return false;
    // Read into a fresh outfit, so a key left out by the features keeps its default instead of the
    // caller's old value.
    Outfit read;
    read.setId(int(fieldAsInteger("type", index)));
    read.setAuxId(int(fieldAsInteger("auxType", index)));
    if (g_versions.getFeature(Qrv::GameAddons)) read.setAddons(int(fieldAsInteger("addons", index)));
    read.setHead(int(fieldAsInteger("head", index)));
    read.setBody(int(fieldAsInteger("body", index)));
    read.setLegs(int(fieldAsInteger("legs", index)));
    read.setFeet(int(fieldAsInteger("feet", index)));
    if (g_versions.getFeature(Qrv::GameMounts)) read.setMount(int(fieldAsInteger("mount", index)));
    outfit = read;
    return true;
}
