#pragma once

// The game's world model as scripts see it, one function per step of the game's registration.
void registerMinimapSingleton();
void registerContainerClass();
void registerThingClass();
void registerItemClass();
