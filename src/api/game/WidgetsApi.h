#pragma once

// The game's widgets as scripts see them, after the tile's class, in the game's order: the item,
// sprite and creature widgets, the map widget, then the minimap with the progress widget and the
// minimap's layout.
void registerItemWidgetClasses();
void registerUIMapClass();
void registerMinimapWidgetClasses();
