#pragma once

// Registers every name under which scripts reach the game, once, after the framework's names
// (its classes are the bases of some game classes): the singletons and global functions, then
// the classes, in one fixed order. It only registers: nothing it binds needs to be initialised.
void registerGameApi();

// The areas of that order, one after the other; tests, benchmarks and fuzz targets register the
// areas they need the same way.
// The singletons, each with its functions, between the presence's global functions and the
// game's value functions.
void registerGameSingletonApi();
// The classes of the game's objects and assets, from the game protocol to the tile, then its widgets.
void registerGameObjectApi();
