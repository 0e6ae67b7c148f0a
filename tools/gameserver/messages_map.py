"""Server messages that describe the map around the player and what happens on it."""

from encoder import Encoder
from maps import AwareRange, GROUND_FLOOR, description_floors, write_floors
from profiles import Feature
from things import NORTH, EAST, SOUTH, WEST, Creature
from wire import Position, WireError

CHANGE_AWARE_RANGE = 51
MAP_DESCRIPTION = 100
MAP_SLICES = {NORTH: 101, EAST: 102, SOUTH: 103, WEST: 104}
UPDATE_TILE = 105
TILE_ADD_THING = 106
TILE_TRANSFORM_THING = 107
TILE_REMOVE_THING = 108
CREATURE_MOVE = 109
WORLD_LIGHT = 130
MAGIC_EFFECT = 131
ANIMATED_TEXT = 132
DISTANCE_MISSILE = 133
FLOOR_CHANGE_UP = 190
FLOOR_CHANGE_DOWN = 191

# the step of each direction
STEPS = {NORTH: (0, -1), EAST: (1, 0), SOUTH: (0, 1), WEST: (-1, 0)}


class MapMessages(Encoder):
    def change_aware_range(self, x_range, y_range):
        self.aware = AwareRange.of_ranges(x_range, y_range)
        return self.begin(CHANGE_AWARE_RANGE).u8(x_range).u8(y_range).bytes()

    def map_description(self, center):
        center = Position.of(center)
        w = self.begin(MAP_DESCRIPTION).position(center)
        self._aware_area(w, center, description_floors(center.z))
        self.center = center
        return w.bytes()

    def _center(self, w):
        """The position a slice or floor change starts from, written with feature 31."""
        if self.center is None:
            raise WireError("no map description has set the client's central position yet")
        if self.has(Feature.GameMapMessagePosition):
            w.position(self.center)
        return self.center

    def map_slice(self, direction):
        """The row or column that comes into view when the centre steps one tile that way."""
        w = self.begin(MAP_SLICES[direction])
        p = self._center(w)
        aware = self.aware
        if direction == NORTH:
            area = (p.x - aware.left, p.y - aware.top - 1, aware.width, 1)
        elif direction == EAST:
            area = (p.x + aware.right + 1, p.y - aware.top, 1, aware.height)
        elif direction == SOUTH:
            area = (p.x - aware.left, p.y + aware.bottom + 1, aware.width, 1)
        else:
            area = (p.x - aware.left - 1, p.y - aware.top, 1, aware.height)
        write_floors(self, w, self.tiles, *area, description_floors(p.z))
        self.center = p.moved(*STEPS[direction])
        return w.bytes()

    def floor_change_up(self):
        w = self.begin(FLOOR_CHANGE_UP)
        p = self._center(w)
        z = p.z - 1
        floors = []
        if z == GROUND_FLOOR:
            floors = [(floor, 8 - floor) for floor in range(5, -1, -1)]
        elif z > GROUND_FLOOR:
            floors = [(z - 2, 3)]
        self._aware_area(w, p, floors)
        self.center = Position(p.x + 1, p.y + 1, z)
        return w.bytes()

    def floor_change_down(self):
        w = self.begin(FLOOR_CHANGE_DOWN)
        p = self._center(w)
        z = p.z + 1
        floors = []
        if z == GROUND_FLOOR + 1:
            floors = [(floor, 7 - floor) for floor in range(8, 11)]
        elif 9 <= z <= 13:
            floors = [(z + 2, -3)]
        self._aware_area(w, p, floors)
        self.center = Position(p.x - 1, p.y - 1, z)
        return w.bytes()

    def _aware_area(self, w, center, floors):
        """The whole aware area around center on each (floor, offset)."""
        aware = self.aware
        write_floors(self, w, self.tiles, center.x - aware.left, center.y - aware.top, aware.width, aware.height,
                     floors)

    def update_tile(self, position):
        position = Position.of(position)
        w = self.begin(UPDATE_TILE).position(position)
        write_floors(self, w, self.tiles, position.x, position.y, 1, 1, [(position.z, 0)])
        return w.bytes()

    def tile_add_thing(self, position, thing, stack_position=0):
        w = self.begin(TILE_ADD_THING).position(position)
        if self.profile.version > 840:
            w.u8(stack_position)
        self.thing(w, thing)
        return w.bytes()

    def tile_transform_thing(self, position, stack_position, thing):
        w = self.begin(TILE_TRANSFORM_THING)
        self.reference(w, position, stack_position)
        self.thing(w, thing)
        return w.bytes()

    def creature_turn(self, creature):
        """A creature that faces its direction anew, named by its id."""
        creature = Creature.of(creature)
        w = self.begin(TILE_TRANSFORM_THING)
        self.reference(w, creature_id=creature.id)
        self.turn(w, creature)
        return w.bytes()

    def tile_remove_thing(self, position=None, stack_position=0, creature_id=None):
        w = self.begin(TILE_REMOVE_THING)
        self.reference(w, position, stack_position, creature_id)
        return w.bytes()

    def creature_move(self, to_position, position=None, stack_position=0, creature_id=None):
        w = self.begin(CREATURE_MOVE)
        self.reference(w, position, stack_position, creature_id)
        return w.position(to_position).bytes()

    def world_light(self, intensity, colour):
        return self.begin(WORLD_LIGHT).u8(intensity).u8(colour).bytes()

    def magic_effect(self, position, effect):
        w = self.begin(MAGIC_EFFECT).position(position)
        return self.sized(w, effect, self.has(Feature.GameMagicEffectU16)).bytes()

    def animated_text(self, position, colour, text):
        return self.begin(ANIMATED_TEXT).position(position).u8(colour).string(text).bytes()

    def distance_missile(self, from_position, to_position, missile):
        return self.begin(DISTANCE_MISSILE).position(from_position).position(to_position).u8(missile).bytes()
