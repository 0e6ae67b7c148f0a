#pragma once

// The game's world model as scripts see it, one function per step of the game's registration.
void registerHousesSingleton();
void registerTownsSingleton();
void registerMapSingleton();
void registerMinimapSingleton();
void registerCreaturesSingleton();
void registerContainerClass();
void registerThingClass();
void registerHouseClass();
void registerSpawnClass();
void registerTownClass();
void registerCreatureTypeClass();
void registerItemClass();
// Effect, Missile, StaticText and AnimatedText
void registerMapThingClasses();
void registerCreatureClass();
// Player, Npc and Monster, which have no names of their own, then LocalPlayer
void registerCreatureKindClasses();
void registerLocalPlayerClass();
void registerTileClass();
