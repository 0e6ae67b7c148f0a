#pragma once

// The game's world model as scripts see it, one function per step of the game's registration.
void registerMapSingleton();
void registerMinimapSingleton();
void registerContainerClass();
void registerThingClass();
void registerItemClass();
// Effect, Missile, StaticText and AnimatedText
void registerMapThingClasses();
void registerCreatureClass();
// the ten names of a creature's steps, jumps and suspensions
void registerCreatureWalking();
// Player, Npc and Monster, which have no names of their own, then LocalPlayer
void registerCreatureKindClasses();
void registerLocalPlayerClass();
void registerTileClass();
