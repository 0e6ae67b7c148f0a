#pragma once

// The game's widgets as scripts see them, after the tile's class: the item, sprite and creature
// widgets, then (after the map widget) the minimap with its progress widget and layout.
void registerItemWidgetClasses();
void registerMinimapWidgetClasses();
