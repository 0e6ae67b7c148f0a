"""The server's tiles and the map descriptions made of them: floors in the client's order,
columns first, and runs of empty tiles folded into the skip count of the tile before them."""

from dataclasses import dataclass

from profiles import Feature
from wire import Position

END_MARKER = 0xFF00
MAX_SKIP = 0xFF
GROUND_FLOOR = 7
LOWEST_FLOOR = 15


@dataclass
class AwareRange:
    """The tiles around the central position the client keeps (its default: 15, 16, 8, 9)."""

    left: int = 15
    right: int = 16
    top: int = 8
    bottom: int = 9

    @property
    def width(self):
        return self.left + self.right + 1

    @property
    def height(self):
        return self.top + self.bottom + 1

    @classmethod
    def of_ranges(cls, x_range, y_range):
        """What the client makes of the aware-range message's two bytes."""
        return cls(x_range // 2 - (x_range + 1) % 2, x_range // 2, y_range // 2 - (y_range + 1) % 2, y_range // 2)

    def contains(self, center, position):
        return (center.z == position.z and -self.left <= position.x - center.x <= self.right
                and -self.top <= position.y - center.y <= self.bottom)


class TileMap:
    """The things of each tile, bottom first as they go on the wire."""

    def __init__(self):
        self._tiles = {}

    def things(self, position):
        return self._tiles.get(Position.of(position), [])

    def set(self, position, things):
        position = Position.of(position)
        if things:
            self._tiles[position] = list(things)
        else:
            self._tiles.pop(position, None)

    def add(self, position, thing):
        self._tiles.setdefault(Position.of(position), []).append(thing)

    def remove(self, position, thing):
        """Takes the thing off its tile; returns its stack position."""
        things = self._tiles[Position.of(position)]
        index = next(i for i, other in enumerate(things) if other is thing)
        del things[index]
        return index

    def fill(self, first, last, make_things):
        """Every tile of the rectangle first..last on first's floor gets make_things(position)."""
        first, last = Position.of(first), Position.of(last)
        for x in range(first.x, last.x + 1):
            for y in range(first.y, last.y + 1):
                position = Position(x, y, first.z)
                self.set(position, make_things(position))


def description_floors(z):
    """The (floor, offset) pairs a full description at floor z covers, in wire order."""
    if z > GROUND_FLOOR:
        floors = range(z - 2, min(z + 2, LOWEST_FLOOR) + 1)
    else:
        floors = range(GROUND_FLOOR, -1, -1)
    return [(floor, z - floor) for floor in floors]


class _TileRun:
    """Writes tiles one after the other, holding back each tile's end marker until it is known
    how many empty tiles follow it."""

    def __init__(self, records, w):
        self._records = records
        self._w = w
        self._pending = None

    def tile(self, things):
        if not things and self._pending is not None and self._pending < MAX_SKIP:
            self._pending += 1
            return
        self.close()
        if things and self._records.has(Feature.GameTileEnvironmentValue):
            self._w.u16(0)
        for thing in things:
            self._records.thing(self._w, thing)
        self._pending = 0

    def close(self):
        if self._pending is not None:
            self._w.u16(END_MARKER | self._pending)
            self._pending = None


def write_floors(records, w, tiles, x, y, width, height, floors):
    """The tiles of an area on each (floor, offset), one skip count running across them."""
    run = _TileRun(records, w)
    for floor, offset in floors:
        for nx in range(width):
            for ny in range(height):
                run.tile(tiles.things(Position(x + nx + offset, y + ny + offset, floor)))
    run.close()
