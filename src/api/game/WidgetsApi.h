#pragma once

// The game's widgets as scripts see them, one function per class, in the game's order.
void registerUIMapClass();
