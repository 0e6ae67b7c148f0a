#pragma once

// The game's assets as scripts see them, one function per step of the game's registration.
void registerThingsSingleton();
// the tables of the sprites and the shaders, whose names come with their issues' bindings
void registerSpritesSingleton();
void registerShadersSingleton();
// getOufitColor (spelled so: scripts call it that way), getAngleFromPos and getDirectionFromPos
void registerGameValueFunctions();
void registerItemTypeClass();
void registerThingTypeClass();
void registerLightViewClass();
