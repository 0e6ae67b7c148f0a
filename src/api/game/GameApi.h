#pragma once

// Registers every name under which scripts reach the game, once, after the framework's names
// (its classes are the bases of some game classes): the singletons and global functions, then
// the classes, in one fixed order. It only registers: nothing it binds needs to be initialised.
void registerGameApi();
