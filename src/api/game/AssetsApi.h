#pragma once

// The game's assets as scripts see them, one function per step of the game's registration.
void registerThingsSingleton();
void registerSpritesSingleton();
void registerShadersSingleton();
// getOufitColor (spelled so: scripts call it that way), getAngleFromPos and getDirectionFromPos
void registerGameValueFunctions();
void registerItemTypeClass();
void registerThingTypeClass();
