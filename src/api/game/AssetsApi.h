#pragma once

// The game's assets as scripts see them, one function per step of the game's registration.
void registerThingsSingleton();
void registerItemTypeClass();
void registerThingTypeClass();
void registerLightViewClass();
