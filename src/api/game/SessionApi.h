#pragma once

// The game session and its protocol as scripts see them, one function per step of the game's
// registration.
void registerGameSingleton();
void registerProtocolGameClass();
