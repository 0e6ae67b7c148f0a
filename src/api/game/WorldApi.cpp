/*
 * Makes the game world available to scripts in two forms. The managers, the map and the minimap
 * are single C++ objects, bound by address under fixed names such as g_map; houses, towns, items,
 * creatures and tiles are classes, whose members run on the object the script passes. Scripts
 * typically get such objects from a singleton or from a class's create function. Thing is the
 * common base of items, creatures, effects, missiles and texts, so its registration has to come
 * before theirs, and Creature's before its kinds. Nothing here keeps state or runs game code.
 */
#include "api/game/WorldApi.h"

#include "game/assets/GameValueCasts.h"
#include "game/world/AnimatedText.h"
#include "game/world/Container.h"
#include "game/world/Creature.h"
#include "game/world/CreatureManager.h"
#include "game/world/CreatureType.h"
#include "game/world/Effect.h"
#include "game/world/House.h"
#include "game/world/HouseManager.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "game/world/Missile.h"
#include "game/world/StaticText.h"
#include "game/world/Tile.h"
#include "game/world/Town.h"
#include "game/world/TownManager.h"
#include "script/LuaInterface.h"

// As with the other singletons, the name is registered first, and each function is then tied to
// the one manager object. Scripts name the manager but do not pass it, because its address is part
// of the binding.
void registerHousesSingleton()
{
    g_lua.registerSingletonClass("g_houses");
    g_lua.bindSingletonFunction("g_houses", "clear", &HouseManager::clear, &g_houses);
    g_lua.bindSingletonFunction("g_houses", "load", &HouseManager::load, &g_houses);
    g_lua.bindSingletonFunction("g_houses", "save", &HouseManager::save, &g_houses);
    // Looking up by name is a separate method with a separate name. Scripts choose between
    // getHouse and getHouseByName themselves; nothing here selects by the type of the argument.
    g_lua.bindSingletonFunction("g_houses", "getHouse", &HouseManager::getHouse, &g_houses);
    g_lua.bindSingletonFunction("g_houses", "getHouseByName", &HouseManager::getHouseByName, &g_houses);
    // These bindings change the manager's collection. The properties of a single house are changed
    // through the House class, which is registered later.
    g_lua.bindSingletonFunction("g_houses", "addHouse", &HouseManager::addHouse, &g_houses);
    g_lua.bindSingletonFunction("g_houses", "removeHouse", &HouseManager::removeHouse, &g_houses);
    g_lua.bindSingletonFunction("g_houses", "getHouseList", &HouseManager::getHouseList, &g_houses);
    g_lua.bindSingletonFunction("g_houses", "filterHouses", &HouseManager::filterHouses, &g_houses);
    g_lua.bindSingletonFunction("g_houses", "sort", &HouseManager::sort, &g_houses);
}

// The list is shorter than that of g_houses: towns have no clear, load or save function for
// scripts.
void registerTownsSingleton()
{
    g_lua.registerSingletonClass("g_towns");
    g_lua.bindSingletonFunction("g_towns", "getTown", &TownManager::getTown, &g_towns);
    g_lua.bindSingletonFunction("g_towns", "getTownByName", &TownManager::getTownByName, &g_towns);
    g_lua.bindSingletonFunction("g_towns", "addTown", &TownManager::addTown, &g_towns);
    g_lua.bindSingletonFunction("g_towns", "removeTown", &TownManager::removeTown, &g_towns);
    g_lua.bindSingletonFunction("g_towns", "getTowns", &TownManager::getTowns, &g_towns);
    g_lua.bindSingletonFunction("g_towns", "sort", &TownManager::sort, &g_towns);
}

// One manager serves two kinds of data, creatures and spawns, and several functions exist once for
// each. Check which one is meant: clear and clearSpawns, isLoaded and isSpawnLoaded, getCreatures
// and getSpawns are different methods.
void registerCreaturesSingleton()
{
    g_lua.registerSingletonClass("g_creatures");
    g_lua.bindSingletonFunction("g_creatures", "getCreatures", &CreatureManager::getCreatures, &g_creatures);
    // This asks CreatureManager. Looking for a creature on the map goes through
    // g_map.getCreatureById, which is bound to Map instead.
    g_lua.bindSingletonFunction("g_creatures", "getCreatureByName", &CreatureManager::getCreatureByName, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "getCreatureByLook", &CreatureManager::getCreatureByLook, &g_creatures);
    // Two methods find a spawn, and a script has to choose the right one by name.
    g_lua.bindSingletonFunction("g_creatures", "getSpawn", &CreatureManager::getSpawn, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "getSpawnForPlacePos", &CreatureManager::getSpawnForPlacePos,
                                &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "addSpawn", &CreatureManager::addSpawn, &g_creatures);
    // Loading is split into monsters, npcs, a single creature and spawns. Only spawns have a
    // matching save function, so scripts can write spawns back but not the creatures loaded here.
    g_lua.bindSingletonFunction("g_creatures", "loadMonsters", &CreatureManager::loadMonsters, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "loadNpcs", &CreatureManager::loadNpcs, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "loadSingleCreature", &CreatureManager::loadSingleCreature,
                                &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "loadSpawns", &CreatureManager::loadSpawns, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "saveSpawns", &CreatureManager::saveSpawns, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "isLoaded", &CreatureManager::isLoaded, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "isSpawnLoaded", &CreatureManager::isSpawnLoaded, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "clear", &CreatureManager::clear, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "clearSpawns", &CreatureManager::clearSpawns, &g_creatures);
    g_lua.bindSingletonFunction("g_creatures", "getSpawns", &CreatureManager::getSpawns, &g_creatures);
    // Spawns are taken out with deleteSpawn, whereas houses and towns use names that begin with
    // remove. Scripts depend on this exact spelling.
    g_lua.bindSingletonFunction("g_creatures", "deleteSpawn", &CreatureManager::deleteSpawn, &g_creatures);
}

// These functions work on the one map object. Some of their names, such as getTile, getThing,
// addThing and isLookPossible, are bound again on other classes, where they call other C++
// methods; a change to one does not carry over to its namesakes.
void registerMapSingleton()
{
    // the map files bind their names in their places once they exist
    g_lua.registerSingletonClass("g_map");
    g_lua.bindSingletonFunction("g_map", "isLookPossible", &Map::isLookPossible, &g_map);
    g_lua.bindSingletonFunction("g_map", "isCovered", &Map::isCovered, &g_map);
    g_lua.bindSingletonFunction("g_map", "isCompletelyCovered", &Map::isCompletelyCovered, &g_map);
    g_lua.bindSingletonFunction("g_map", "addThing", &Map::addThing, &g_map);
    g_lua.bindSingletonFunction("g_map", "getThing", &Map::getThing, &g_map);
    // Removing by position and removing a given thing are two methods, so a script calls the one
    // that fits what it has at hand.
    g_lua.bindSingletonFunction("g_map", "removeThingByPos", &Map::removeThingByPos, &g_map);
    g_lua.bindSingletonFunction("g_map", "removeThing", &Map::removeThing, &g_map);
    g_lua.bindSingletonFunction("g_map", "colorizeThing", &Map::colorizeThing, &g_map);
    g_lua.bindSingletonFunction("g_map", "removeThingColor", &Map::removeThingColor, &g_map);
    // Three methods clear different things. Do not replace one by another because the names are
    // close.
    g_lua.bindSingletonFunction("g_map", "clean", &Map::clean, &g_map);
    g_lua.bindSingletonFunction("g_map", "cleanTile", &Map::cleanTile, &g_map);
    g_lua.bindSingletonFunction("g_map", "cleanTexts", &Map::cleanTexts, &g_map);
    g_lua.bindSingletonFunction("g_map", "getTile", &Map::getTile, &g_map);
    g_lua.bindSingletonFunction("g_map", "getTiles", &Map::getTiles, &g_map);
    // The central position is a property of the map object. The camera positions of UIMap and
    // UIMinimap are set through functions of those widgets.
    g_lua.bindSingletonFunction("g_map", "setCentralPosition", &Map::setCentralPosition, &g_map);
    g_lua.bindSingletonFunction("g_map", "getCentralPosition", &Map::getCentralPosition, &g_map);
    g_lua.bindSingletonFunction("g_map", "getCreatureById", &Map::getCreatureById, &g_map);
    g_lua.bindSingletonFunction("g_map", "removeCreatureById", &Map::removeCreatureById, &g_map);
    g_lua.bindSingletonFunction("g_map", "getSpectators", &Map::getSpectators, &g_map);
    g_lua.bindSingletonFunction("g_map", "getSpectatorsInRangeEx", &Map::getSpectatorsInRangeEx, &g_map);
    g_lua.bindSingletonFunction("g_map", "findPath", &Map::findPath, &g_map);
    // The names of the two load and save pairs are easy to mix up. The string and the method are
    // not compared with each other, so pairing loadQvbm with Map::loadQrvm would compile as long
    // as the binding accepts the signature.
    g_lua.bindSingletonFunction("g_map", "loadQvbm", &Map::loadQvbm, &g_map);
    g_lua.bindSingletonFunction("g_map", "saveQvbm", &Map::saveQvbm, &g_map);
    g_lua.bindSingletonFunction("g_map", "loadQrvm", &Map::loadQrvm, &g_map);
    g_lua.bindSingletonFunction("g_map", "saveQrvm", &Map::saveQrvm, &g_map);
    // These get and set file names on the map object. The functions that load and save houses and
    // spawns are bound elsewhere, on g_houses and g_creatures.
    g_lua.bindSingletonFunction("g_map", "getHouseFile", &Map::getHouseFile, &g_map);
    g_lua.bindSingletonFunction("g_map", "setHouseFile", &Map::setHouseFile, &g_map);
    g_lua.bindSingletonFunction("g_map", "getSpawnFile", &Map::getSpawnFile, &g_map);
    g_lua.bindSingletonFunction("g_map", "setSpawnFile", &Map::setSpawnFile, &g_map);
    g_lua.bindSingletonFunction("g_map", "createTile", &Map::createTile, &g_map);
    // Width and height are set one at a time but read back together: getSize is the one reader for
    // both.
    g_lua.bindSingletonFunction("g_map", "setWidth", &Map::setWidth, &g_map);
    g_lua.bindSingletonFunction("g_map", "setHeight", &Map::setHeight, &g_map);
    g_lua.bindSingletonFunction("g_map", "getSize", &Map::getSize, &g_map);
    // The setter's name is in the singular, the reader and the clear function are in the plural,
    // and there is no getDescription.
    g_lua.bindSingletonFunction("g_map", "setDescription", &Map::setDescription, &g_map);
    g_lua.bindSingletonFunction("g_map", "getDescriptions", &Map::getDescriptions, &g_map);
    g_lua.bindSingletonFunction("g_map", "clearDescriptions", &Map::clearDescriptions, &g_map);
    // The zone functions come in forms for one zone and for several that differ by a single
    // letter, both here and in showZone and showZones below. Check the last letter when changing a
    // line.
    g_lua.bindSingletonFunction("g_map", "setShowZone", &Map::setShowZone, &g_map);
    g_lua.bindSingletonFunction("g_map", "setShowZones", &Map::setShowZones, &g_map);
    g_lua.bindSingletonFunction("g_map", "setZoneColor", &Map::setZoneColor, &g_map);
    g_lua.bindSingletonFunction("g_map", "setZoneOpacity", &Map::setZoneOpacity, &g_map);
    g_lua.bindSingletonFunction("g_map", "getZoneOpacity", &Map::getZoneOpacity, &g_map);
    g_lua.bindSingletonFunction("g_map", "getZoneColor", &Map::getZoneColor, &g_map);
    g_lua.bindSingletonFunction("g_map", "showZones", &Map::showZones, &g_map);
    g_lua.bindSingletonFunction("g_map", "showZone", &Map::showZone, &g_map);
    // Showing animations and forcing them are two settings. setForceShowAnimations is read with
    // isForcingAnimations, and setShowAnimations with isShowingAnimations, although the second
    // pair is bound with the reader first.
    g_lua.bindSingletonFunction("g_map", "setForceShowAnimations", &Map::setForceShowAnimations, &g_map);
    g_lua.bindSingletonFunction("g_map", "isForcingAnimations", &Map::isForcingAnimations, &g_map);
    g_lua.bindSingletonFunction("g_map", "isShowingAnimations", &Map::isShowingAnimations, &g_map);
    g_lua.bindSingletonFunction("g_map", "setShowAnimations", &Map::setShowAnimations, &g_map);
    // Starting and ending ghost mode are separate calls, and nothing in these bindings ends it by
    // itself. A script that begins it has to take care of the end on every path it leaves by.
    g_lua.bindSingletonFunction("g_map", "beginGhostMode", &Map::beginGhostMode, &g_map);
    g_lua.bindSingletonFunction("g_map", "endGhostMode", &Map::endGhostMode, &g_map);
    g_lua.bindSingletonFunction("g_map", "findItemsById", &Map::findItemsById, &g_map);
}

// The minimap object itself has functions only for cleaning, loading and saving. What a player
// sees of it, such as zoom and camera position, is controlled on the UIMinimap widget.
void registerMinimapSingleton()
{
    g_lua.registerSingletonClass("g_minimap");
    g_lua.bindSingletonFunction("g_minimap", "clean", &Minimap::clean, &g_minimap);
    g_lua.bindSingletonFunction("g_minimap", "loadImage", &Minimap::loadImage, &g_minimap);
    g_lua.bindSingletonFunction("g_minimap", "saveImage", &Minimap::saveImage, &g_minimap);
    // A second load and save pair beside the image pair above. Data written by one pair should be
    // read by the loader of the same name.
    g_lua.bindSingletonFunction("g_minimap", "loadQvmm", &Minimap::loadQvmm, &g_minimap);
    g_lua.bindSingletonFunction("g_minimap", "saveQvmm", &Minimap::saveQvmm, &g_minimap);
}

// Container has no base among the game's classes. It is therefore not a Thing, and the functions
// of Thing, such as getPosition, are not available on it.
void registerContainerClass()
{
    g_lua.registerClass<Container>();
    // All functions bound for a container are queries, and there is no create function. Scripts
    // inspect the containers they are given, and act on them through g_game with calls such as
    // open, close and seekInContainer.
    g_lua.bindClassMemberFunction<Container>("getItem", &Container::getItem);
    g_lua.bindClassMemberFunction<Container>("getItems", &Container::getItems);
    // getItemsCount, getCapacity and getSize are three different methods. Do not take one for
    // another when reading or changing scripts that work with pages.
    g_lua.bindClassMemberFunction<Container>("getItemsCount", &Container::getItemsCount);
    g_lua.bindClassMemberFunction<Container>("getSlotPosition", &Container::getSlotPosition);
    g_lua.bindClassMemberFunction<Container>("getName", &Container::getName);
    g_lua.bindClassMemberFunction<Container>("getId", &Container::getId);
    g_lua.bindClassMemberFunction<Container>("getCapacity", &Container::getCapacity);
    // Item has a function of the same name, bound to Item::getContainerItem. Which of the two runs
    // depends on whether the script holds a Container or an Item.
    g_lua.bindClassMemberFunction<Container>("getContainerItem", &Container::getContainerItem);
    g_lua.bindClassMemberFunction<Container>("hasParent", &Container::hasParent);
    g_lua.bindClassMemberFunction<Container>("isClosed", &Container::isClosed);
    g_lua.bindClassMemberFunction<Container>("isUnlocked", &Container::isUnlocked);
    g_lua.bindClassMemberFunction<Container>("hasPages", &Container::hasPages);
    g_lua.bindClassMemberFunction<Container>("getSize", &Container::getSize);
    g_lua.bindClassMemberFunction<Container>("getFirstIndex", &Container::getFirstIndex);
}

// This is the base for Item, Creature, Effect, Missile, StaticText and AnimatedText. A function
// bound here serves all of them, so removing or renaming one affects scripts that work with any of
// these classes. No create function is bound: scripts make objects of the derived classes.
void registerThingClass()
{
    g_lua.registerClass<Thing>();
    // Effect and Missile bind a setId of their own. Item and Creature do not, so for them this
    // entry of the base is the one that counts.
    g_lua.bindClassMemberFunction<Thing>("setId", &Thing::setId);
    g_lua.bindClassMemberFunction<Thing>("setPosition", &Thing::setPosition);
    g_lua.bindClassMemberFunction<Thing>("getId", &Thing::getId);
    g_lua.bindClassMemberFunction<Thing>("getPosition", &Thing::getPosition);
    g_lua.bindClassMemberFunction<Thing>("getStackPriority", &Thing::getStackPriority);
    g_lua.bindClassMemberFunction<Thing>("getStackPos", &Thing::getStackPos);
    g_lua.bindClassMemberFunction<Thing>("getAnimationPhases", &Thing::getAnimationPhases);
    g_lua.bindClassMemberFunction<Thing>("getTile", &Thing::getTile);
    // The tests of kind are bound on the base so that a script can ask any thing what it is. A
    // tile, for instance, can hand out things of different kinds, and a script checks isItem or
    // isCreature before it uses a function that only that class has.
    g_lua.bindClassMemberFunction<Thing>("isItem", &Thing::isItem);
    g_lua.bindClassMemberFunction<Thing>("isMonster", &Thing::isMonster);
    g_lua.bindClassMemberFunction<Thing>("isNpc", &Thing::isNpc);
    g_lua.bindClassMemberFunction<Thing>("isCreature", &Thing::isCreature);
    g_lua.bindClassMemberFunction<Thing>("isEffect", &Thing::isEffect);
    g_lua.bindClassMemberFunction<Thing>("isMissile", &Thing::isMissile);
    g_lua.bindClassMemberFunction<Thing>("isPlayer", &Thing::isPlayer);
    g_lua.bindClassMemberFunction<Thing>("isLocalPlayer", &Thing::isLocalPlayer);
    g_lua.bindClassMemberFunction<Thing>("isAnimatedText", &Thing::isAnimatedText);
    g_lua.bindClassMemberFunction<Thing>("isStaticText", &Thing::isStaticText);
    g_lua.bindClassMemberFunction<Thing>("isGround", &Thing::isGround);
    g_lua.bindClassMemberFunction<Thing>("isGroundBorder", &Thing::isGroundBorder);
    g_lua.bindClassMemberFunction<Thing>("isOnBottom", &Thing::isOnBottom);
    g_lua.bindClassMemberFunction<Thing>("isOnTop", &Thing::isOnTop);
    // Tells something about the thing itself. It does not mean that the script holds a Container
    // object, which is a separate class.
    g_lua.bindClassMemberFunction<Thing>("isContainer", &Thing::isContainer);
    g_lua.bindClassMemberFunction<Thing>("isForceUse", &Thing::isForceUse);
    g_lua.bindClassMemberFunction<Thing>("isMultiUse", &Thing::isMultiUse);
    g_lua.bindClassMemberFunction<Thing>("isRotateable", &Thing::isRotateable);
    g_lua.bindClassMemberFunction<Thing>("isNotMoveable", &Thing::isNotMoveable);
    g_lua.bindClassMemberFunction<Thing>("isPickupable", &Thing::isPickupable);
    g_lua.bindClassMemberFunction<Thing>("isIgnoreLook", &Thing::isIgnoreLook);
    // isStackable, isMarketable and getMarketData are bound here and once more on Item. Keep both
    // places in mind when one of these names changes.
    g_lua.bindClassMemberFunction<Thing>("isStackable", &Thing::isStackable);
    g_lua.bindClassMemberFunction<Thing>("isHookSouth", &Thing::isHookSouth);
    g_lua.bindClassMemberFunction<Thing>("isTranslucent", &Thing::isTranslucent);
    g_lua.bindClassMemberFunction<Thing>("isFullGround", &Thing::isFullGround);
    g_lua.bindClassMemberFunction<Thing>("isMarketable", &Thing::isMarketable);
    g_lua.bindClassMemberFunction<Thing>("isLyingCorpse", &Thing::isLyingCorpse);
    g_lua.bindClassMemberFunction<Thing>("getParentContainer", &Thing::getParentContainer);
    g_lua.bindClassMemberFunction<Thing>("getMarketData", &Thing::getMarketData);
}

// Setters and readers mostly alternate here, and each pair shares its name after set or get. The
// collection that houses belong to is handled by g_houses.
void registerHouseClass()
{
    g_lua.registerClass<House>();
    // House::create is bound by its address, so scripts have to pass exactly the parameters that
    // function declares. The create functions in registerMapThingClasses use lambdas instead and
    // take none.
    g_lua.bindClassStaticFunction<House>("create", &House::create);
    g_lua.bindClassMemberFunction<House>("setId", &House::setId);
    g_lua.bindClassMemberFunction<House>("getId", &House::getId);
    g_lua.bindClassMemberFunction<House>("setName", &House::setName);
    g_lua.bindClassMemberFunction<House>("getName", &House::getName);
    g_lua.bindClassMemberFunction<House>("setTownId", &House::setTownId);
    g_lua.bindClassMemberFunction<House>("getTownId", &House::getTownId);
    g_lua.bindClassMemberFunction<House>("setTile", &House::setTile);
    g_lua.bindClassMemberFunction<House>("getTile", &House::getTile);
    g_lua.bindClassMemberFunction<House>("setEntry", &House::setEntry);
    g_lua.bindClassMemberFunction<House>("getEntry", &House::getEntry);
    // Doors can be added, and removed either directly or by id, but no function is bound that
    // lists them.
    g_lua.bindClassMemberFunction<House>("addDoor", &House::addDoor);
    g_lua.bindClassMemberFunction<House>("removeDoor", &House::removeDoor);
    g_lua.bindClassMemberFunction<House>("removeDoorById", &House::removeDoorById);
    g_lua.bindClassMemberFunction<House>("setSize", &House::setSize);
    g_lua.bindClassMemberFunction<House>("getSize", &House::getSize);
    g_lua.bindClassMemberFunction<House>("setRent", &House::setRent);
    g_lua.bindClassMemberFunction<House>("getRent", &House::getRent);
}

// A spawn holds a centre, a radius and creatures. Finding, adding and deleting whole spawns is
// done through g_creatures; this class changes a single one.
void registerSpawnClass()
{
    g_lua.registerClass<Spawn>();
    g_lua.bindClassStaticFunction<Spawn>("create", &Spawn::create);
    g_lua.bindClassMemberFunction<Spawn>("setRadius", &Spawn::setRadius);
    g_lua.bindClassMemberFunction<Spawn>("getRadius", &Spawn::getRadius);
    g_lua.bindClassMemberFunction<Spawn>("setCenterPos", &Spawn::setCenterPos);
    g_lua.bindClassMemberFunction<Spawn>("getCenterPos", &Spawn::getCenterPos);
    g_lua.bindClassMemberFunction<Spawn>("addCreature", &Spawn::addCreature);
    g_lua.bindClassMemberFunction<Spawn>("removeCreature", &Spawn::removeCreature);
    g_lua.bindClassMemberFunction<Spawn>("getCreatures", &Spawn::getCreatures);
}

// Town::setPos and Town::getPos are each bound under two names, so this function registers more
// names than it uses methods.
void registerTownClass()
{
    g_lua.registerClass<Town>();
    g_lua.bindClassStaticFunction<Town>("create", &Town::create);
    g_lua.bindClassMemberFunction<Town>("setId", &Town::setId);
    g_lua.bindClassMemberFunction<Town>("setName", &Town::setName);
    g_lua.bindClassMemberFunction<Town>("setPos", &Town::setPos);
    // Another name for setPos. After town:setTemplePos(p), both getPos and getTemplePos call the
    // same Town::getPos, so a script may mix the two spellings. The town has one position here and
    // not a second one for the temple.
    g_lua.bindClassMemberFunction<Town>("setTemplePos", &Town::setPos);
    g_lua.bindClassMemberFunction<Town>("getId", &Town::getId);
    g_lua.bindClassMemberFunction<Town>("getName", &Town::getName);
    g_lua.bindClassMemberFunction<Town>("getPos", &Town::getPos);
    // Another name for getPos, matching setTemplePos above. Dropping either name would break the
    // scripts that use that spelling.
    g_lua.bindClassMemberFunction<Town>("getTemplePos", &Town::getPos);
}

// CreatureType is a class of its own and not a Creature: no base is given, so functions of
// Creature or Thing cannot be used on it. Both classes have getName and getOutfit, but these are
// separate methods.
void registerCreatureTypeClass()
{
    g_lua.registerClass<CreatureType>();
    g_lua.bindClassStaticFunction<CreatureType>("create", &CreatureType::create);
    g_lua.bindClassMemberFunction<CreatureType>("setName", &CreatureType::setName);
    g_lua.bindClassMemberFunction<CreatureType>("setOutfit", &CreatureType::setOutfit);
    g_lua.bindClassMemberFunction<CreatureType>("setSpawnTime", &CreatureType::setSpawnTime);
    g_lua.bindClassMemberFunction<CreatureType>("getName", &CreatureType::getName);
    g_lua.bindClassMemberFunction<CreatureType>("getOutfit", &CreatureType::getOutfit);
    g_lua.bindClassMemberFunction<CreatureType>("getSpawnTime", &CreatureType::getSpawnTime);
    g_lua.bindClassMemberFunction<CreatureType>("cast", &CreatureType::cast);
}

// Item is registered with Thing as its base and adds what only items have. A few names of Thing
// are bound again further down, so an item has its own entry for them.
void registerItemClass()
{
    g_lua.registerClass<Item, Thing>();
    // The two factories are bound by address and keep the parameter lists that Item declares for
    // them. Both belong to the class, so a script needs no item to call them.
    g_lua.bindClassStaticFunction<Item>("create", &Item::create);
    g_lua.bindClassStaticFunction<Item>("createQvb", &Item::createQvb);
    g_lua.bindClassMemberFunction<Item>("clone", &Item::clone);
    g_lua.bindClassMemberFunction<Item>("getContainerItems", &Item::getContainerItems);
    // Both bindings of this name point to the same method, so it makes no difference to scripts
    // which of the two remains.
    g_lua.bindClassMemberFunction<Item>("getContainerItem", &Item::getContainerItem);
    g_lua.bindClassMemberFunction<Item>("addContainerItem", &Item::addContainerItem);
    // Adding with an index is a separate method beside addContainerItem, so scripts state in the
    // name which one they want.
    g_lua.bindClassMemberFunction<Item>("addContainerItemIndexed", &Item::addContainerItemIndexed);
    g_lua.bindClassMemberFunction<Item>("removeContainerItem", &Item::removeContainerItem);
    g_lua.bindClassMemberFunction<Item>("clearContainerItems", &Item::clearContainerItems);
    // bound twice, as scripts were written against: the second replaces the first
    g_lua.bindClassMemberFunction<Item>("getContainerItem", &Item::getContainerItem);
    g_lua.bindClassMemberFunction<Item>("setCount", &Item::setCount);
    // This value and the forge half steps below can be set by scripts, but no function to read
    // them back is bound on Item.
    g_lua.bindClassMemberFunction<Item>("setHumidityPouchWater", &Item::setHumidityPouchWater);
    g_lua.bindClassMemberFunction<Item>("getCount", &Item::getCount);
    g_lua.bindClassMemberFunction<Item>("setForgeHalfSteps", &Item::setForgeHalfSteps);
    g_lua.bindClassMemberFunction<Item>("getSubType", &Item::getSubType);
    // The class is given explicitly as Item because the method pointer alone may not say it: in
    // C++, the address of a method inherited from Thing has the type of a Thing method, even when
    // it is written as &Item::getId. The template argument keeps the entry on Item.
    g_lua.bindClassMemberFunction<Item>("getId", &Item::getId);
    g_lua.bindClassMemberFunction<Item>("getServerId", &Item::getServerId);
    g_lua.bindClassMemberFunction<Item>("getName", &Item::getName);
    g_lua.bindClassMemberFunction<Item>("getDescription", &Item::getDescription);
    g_lua.bindClassMemberFunction<Item>("getText", &Item::getText);
    g_lua.bindClassMemberFunction<Item>("setDescription", &Item::setDescription);
    g_lua.bindClassMemberFunction<Item>("setText", &Item::setText);
    // Unique id and action id are two separate properties, each with its own reader and setter.
    // getId and getServerId above are separate methods again, so an item answers four different
    // questions about ids.
    g_lua.bindClassMemberFunction<Item>("getUniqueId", &Item::getUniqueId);
    g_lua.bindClassMemberFunction<Item>("getActionId", &Item::getActionId);
    g_lua.bindClassMemberFunction<Item>("setUniqueId", &Item::setUniqueId);
    g_lua.bindClassMemberFunction<Item>("setActionId", &Item::setActionId);
    g_lua.bindClassMemberFunction<Item>("getTeleportDestination", &Item::getTeleportDestination);
    g_lua.bindClassMemberFunction<Item>("setTeleportDestination", &Item::setTeleportDestination);
    // Bound on Thing as well, like isMarketable and getMarketData below.
    g_lua.bindClassMemberFunction<Item>("isStackable", &Item::isStackable);
    g_lua.bindClassMemberFunction<Item>("isMarketable", &Item::isMarketable);
    g_lua.bindClassMemberFunction<Item>("isFluidContainer", &Item::isFluidContainer);
    g_lua.bindClassMemberFunction<Item>("getMarketData", &Item::getMarketData);
    g_lua.bindClassMemberFunction<Item>("getClothSlot", &Item::getClothSlot);
}

// Whatever is bound here also serves players, npcs and monsters, which name Creature as their base
// and bind nothing themselves in this file.
void registerCreatureClass()
{
    // Thing has to be registered by now. From it a creature gets, for example, getPosition and the
    // tests of kind.
    g_lua.registerClass<Creature, Thing>();
    g_lua.bindClassStaticFunction<Creature>("create", &Creature::create);
    g_lua.bindClassMemberFunction<Creature>("setForgeOrbit", &Creature::setForgeOrbit);
    g_lua.bindClassMemberFunction<Creature>("getId", &Creature::getId);
    g_lua.bindClassMemberFunction<Creature>("getName", &Creature::getName);
    g_lua.bindClassMemberFunction<Creature>("getHealthPercent", &Creature::getHealthPercent);
    g_lua.bindClassMemberFunction<Creature>("getSpeed", &Creature::getSpeed);
    // Skull, shield, emblem, vocation emblem and icon are read here as values. Further down, each
    // has a setter for its texture, in the same order. The values themselves have no setter, so a
    // script can read the state and choose a picture for it, but it cannot change the state
    // through these functions.
    g_lua.bindClassMemberFunction<Creature>("getSkull", &Creature::getSkull);
    g_lua.bindClassMemberFunction<Creature>("getShield", &Creature::getShield);
    g_lua.bindClassMemberFunction<Creature>("getEmblem", &Creature::getEmblem);
    g_lua.bindClassMemberFunction<Creature>("getVocationEmblem", &Creature::getVocationEmblem);
    g_lua.bindClassMemberFunction<Creature>("getIcon", &Creature::getIcon);
    g_lua.bindClassMemberFunction<Creature>("setOutfit", &Creature::setOutfit);
    g_lua.bindClassMemberFunction<Creature>("setAuraFlags", &Creature::setAuraFlags);
    g_lua.bindClassMemberFunction<Creature>("setPetPassive", &Creature::setPetPassive);
    g_lua.bindClassMemberFunction<Creature>("getOutfit", &Creature::getOutfit);
    g_lua.bindClassMemberFunction<Creature>("setOutfitColor", &Creature::setOutfitColor);
    g_lua.bindClassMemberFunction<Creature>("setGhostTransparent", &Creature::setGhostTransparent);
    // setAura goes with hasAura. setAuraFlags above is another method and has no reader of its
    // own.
    g_lua.bindClassMemberFunction<Creature>("setAura", &Creature::setAura);
    g_lua.bindClassMemberFunction<Creature>("hasAura", &Creature::hasAura);
    g_lua.bindClassMemberFunction<Creature>("isGhostTransparent", &Creature::isGhostTransparent);
    g_lua.bindClassMemberFunction<Creature>("getDirection", &Creature::getDirection);
    // The step functions describe a walk in progress. They are evaluated when called, so ask again
    // for each use instead of keeping the result.
    g_lua.bindClassMemberFunction<Creature>("getStepDuration", &Creature::getStepDuration);
    g_lua.bindClassMemberFunction<Creature>("getStepProgress", &Creature::getStepProgress);
    g_lua.bindClassMemberFunction<Creature>("getWalkTicksElapsed", &Creature::getWalkTicksElapsed);
    g_lua.bindClassMemberFunction<Creature>("getStepTicksLeft", &Creature::getStepTicksLeft);
    g_lua.bindClassMemberFunction<Creature>("setDirection", &Creature::setDirection);
    g_lua.bindClassMemberFunction<Creature>("setSkullTexture", &Creature::setSkullTexture);
    g_lua.bindClassMemberFunction<Creature>("setShieldTexture", &Creature::setShieldTexture);
    g_lua.bindClassMemberFunction<Creature>("setEmblemTexture", &Creature::setEmblemTexture);
    g_lua.bindClassMemberFunction<Creature>("setVocationEmblemTexture", &Creature::setVocationEmblemTexture);
    g_lua.bindClassMemberFunction<Creature>("setIconTexture", &Creature::setIconTexture);
    // Showing and hiding the square are separate calls, and no function is bound that tells
    // whether it is shown.
    g_lua.bindClassMemberFunction<Creature>("showStaticSquare", &Creature::showStaticSquare);
    g_lua.bindClassMemberFunction<Creature>("hideStaticSquare", &Creature::hideStaticSquare);
    g_lua.bindClassMemberFunction<Creature>("isWalking", &Creature::isWalking);
    g_lua.bindClassMemberFunction<Creature>("isInvisible", &Creature::isInvisible);
    g_lua.bindClassMemberFunction<Creature>("isDead", &Creature::isDead);
    g_lua.bindClassMemberFunction<Creature>("isRemoved", &Creature::isRemoved);
    g_lua.bindClassMemberFunction<Creature>("canBeSeen", &Creature::canBeSeen);
    g_lua.bindClassMemberFunction<Creature>("jump", &Creature::jump);
    // The reader that stands beside setArmor is getArmorMode; there is no getArmor.
    g_lua.bindClassMemberFunction<Creature>("setArmor", &Creature::setArmor);
    g_lua.bindClassMemberFunction<Creature>("getArmorMode", &Creature::getArmorMode);
    // Of the three kinds of suspension only the one in air can be queried, with isSuspendedInAir
    // below.
    g_lua.bindClassMemberFunction<Creature>("suspendInAir", &Creature::suspendInAir);
    g_lua.bindClassMemberFunction<Creature>("suspendInMaelstrom", &Creature::suspendInMaelstrom);
    g_lua.bindClassMemberFunction<Creature>("suspendInWater", &Creature::suspendInWater);
    g_lua.bindClassMemberFunction<Creature>("startFireDischarge", &Creature::startFireDischarge);
    g_lua.bindClassMemberFunction<Creature>("isSuspendedInAir", &Creature::isSuspendedInAir);
}

// Effects, missiles and the two kinds of text have few functions of their own, so they share one
// function. All four derive directly from Thing and not from one another.
void registerMapThingClasses()
{
    g_lua.registerClass<Effect, Thing>();
    // The lambda takes no arguments, so scripts call create() with none, whatever further
    // parameters with defaults or other overloads Effect::create may have. The call is resolved by
    // the compiler here. With &Effect::create, scripts would have to follow the full signature.
    g_lua.bindClassStaticFunction<Effect>("create", [] { return Effect::create(); });
    // Thing has a setId too. This entry and the one for Missile are bound on the derived classes
    // with their own &Effect::setId and &Missile::setId.
    g_lua.bindClassMemberFunction<Effect>("setId", &Effect::setId);
    g_lua.bindClassMemberFunction<Effect>("setAirMaelstrom", &Effect::setAirMaelstrom);
    g_lua.registerClass<Missile, Thing>();
    g_lua.bindClassStaticFunction<Missile>("create", [] { return Missile::create(); });
    g_lua.bindClassMemberFunction<Missile>("setId", &Missile::setId);
    // Static text is the text class that scripts can make and fill themselves. Its colour can be
    // set and read, while the font can only be set.
    g_lua.registerClass<StaticText, Thing>();
    g_lua.bindClassStaticFunction<StaticText>("create", [] { return StaticText::create(); });
    g_lua.bindClassMemberFunction<StaticText>("addMessage", &StaticText::addMessage);
    g_lua.bindClassMemberFunction<StaticText>("setText", &StaticText::setText);
    g_lua.bindClassMemberFunction<StaticText>("setFont", &StaticText::setFont);
    g_lua.bindClassMemberFunction<StaticText>("setColor", &StaticText::setColor);
    g_lua.bindClassMemberFunction<StaticText>("getColor", &StaticText::getColor);
    // Only the class and its base are registered. Scripts can use the functions of Thing on an
    // animated text, but get no create function and no access to its text or colour here.
    g_lua.registerClass<AnimatedText, Thing>();
}

// Players, npcs and monsters add no functions of their own, yet they are registered so that each
// is a class in its own right. Calls are served by their bases: on a Monster, getHealthPercent
// comes from Creature, and getPosition comes from Thing, one step further up.
void registerCreatureKindClasses()
{
    g_lua.registerClass<Player, Creature>();
    g_lua.registerClass<Npc, Creature>();
    g_lua.registerClass<Monster, Creature>();
    // Called last, when Creature and the three kinds above are already registered. Keep it after
    // them, since a class has to follow its base.
    registerLocalPlayerClass();
}

// A tile is a place that holds things and not a Thing itself, so it is registered without a base.
// Its getPosition is therefore bound to Tile::getPosition, independently of the one on Thing.
void registerTileClass()
{
    g_lua.registerClass<Tile>();
    g_lua.bindClassMemberFunction<Tile>("clean", &Tile::clean);
    g_lua.bindClassMemberFunction<Tile>("showLavaVisual", &Tile::showLavaVisual);
    // The map has addThing and removeThing as well. Those call Map and these call Tile directly,
    // so whatever Map does around such a change is not part of this call unless Tile does it too.
    g_lua.bindClassMemberFunction<Tile>("addThing", &Tile::addThing);
    g_lua.bindClassMemberFunction<Tile>("getThing", &Tile::getThing);
    g_lua.bindClassMemberFunction<Tile>("getThings", &Tile::getThings);
    g_lua.bindClassMemberFunction<Tile>("getItems", &Tile::getItems);
    // The cast picks one signature: a const method that takes a const ThingPtr& and returns int.
    // If the name has several overloads, the bare address would not tell the compiler which one to
    // bind, and any other overload stays out of reach of scripts. The cast also has to match
    // exactly; dropping const from the method in Tile, for example, would stop this line from
    // compiling.
    g_lua.bindClassMemberFunction<Tile>("getThingStackPos",
                                        static_cast<int (Tile::*)(const ThingPtr&) const>(&Tile::getThingStackPos));
    g_lua.bindClassMemberFunction<Tile>("getThingCount", &Tile::getThingCount);
    // There are several functions for the top of a tile, because the answer may differ with the
    // purpose: looking, using, moving or using with a target. A script should call the one that
    // matches the action it is about to take.
    g_lua.bindClassMemberFunction<Tile>("getTopThing", &Tile::getTopThing);
    g_lua.bindClassMemberFunction<Tile>("removeThing", &Tile::removeThing);
    g_lua.bindClassMemberFunction<Tile>("getTopLookThing", &Tile::getTopLookThing);
    g_lua.bindClassMemberFunction<Tile>("getTopUseThing", &Tile::getTopUseThing);
    g_lua.bindClassMemberFunction<Tile>("getTopCreature", &Tile::getTopCreature);
    g_lua.bindClassMemberFunction<Tile>("getTopMoveThing", &Tile::getTopMoveThing);
    g_lua.bindClassMemberFunction<Tile>("getTopMultiUseThing", &Tile::getTopMultiUseThing);
    g_lua.bindClassMemberFunction<Tile>("getPosition", &Tile::getPosition);
    g_lua.bindClassMemberFunction<Tile>("getDrawElevation", &Tile::getDrawElevation);
    g_lua.bindClassMemberFunction<Tile>("getCreatures", &Tile::getCreatures);
    g_lua.bindClassMemberFunction<Tile>("getGround", &Tile::getGround);
    g_lua.bindClassMemberFunction<Tile>("isWalkable", &Tile::isWalkable);
    g_lua.bindClassMemberFunction<Tile>("isHouseTile", &Tile::isHouseTile);
    g_lua.bindClassMemberFunction<Tile>("isFullGround", &Tile::isFullGround);
    g_lua.bindClassMemberFunction<Tile>("isFullyOpaque", &Tile::isFullyOpaque);
    g_lua.bindClassMemberFunction<Tile>("isLookPossible", &Tile::isLookPossible);
    g_lua.bindClassMemberFunction<Tile>("hasCreature", &Tile::hasCreature);
    g_lua.bindClassMemberFunction<Tile>("isEmpty", &Tile::isEmpty);
    g_lua.bindClassMemberFunction<Tile>("isClickable", &Tile::isClickable);
    g_lua.bindClassMemberFunction<Tile>("isPathable", &Tile::isPathable);
    g_lua.bindClassMemberFunction<Tile>("overwriteMinimapColor", &Tile::overwriteMinimapColor);
    // Selecting and unselecting are separate calls, and isSelected reads the result back.
    g_lua.bindClassMemberFunction<Tile>("select", &Tile::select);
    g_lua.bindClassMemberFunction<Tile>("unselect", &Tile::unselect);
    g_lua.bindClassMemberFunction<Tile>("isSelected", &Tile::isSelected);
    // Single flags are handled with setFlag, remFlag and hasFlag, the whole value with setFlags
    // and getFlags. setFlag and setFlags differ by one letter but are different methods, so mixing
    // them up in a script gives no error about an unknown name.
    g_lua.bindClassMemberFunction<Tile>("remFlag", &Tile::remFlag);
    g_lua.bindClassMemberFunction<Tile>("setFlag", &Tile::setFlag);
    g_lua.bindClassMemberFunction<Tile>("setFlags", &Tile::setFlags);
    g_lua.bindClassMemberFunction<Tile>("getFlags", &Tile::getFlags);
    g_lua.bindClassMemberFunction<Tile>("hasFlag", &Tile::hasFlag);
}
