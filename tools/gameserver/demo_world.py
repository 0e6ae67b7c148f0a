"""The demo's world: a grass field walled in on floor 7, a short wall inside it, a bag of coins
and a flask beside the start, an NPC who answers a greeting, and the player. Item ids and look
types are those of the sample's things (tools/fixturegen/sample-things.qvml)."""

from dataclasses import dataclass, field

from maps import TileMap
from things import EAST, NORTH, SOUTH, WEST, Creature, Item, Outfit
from wire import Position

GRASS, BAG, COINS, WALL, FLASK = 100, 101, 102, 103, 104
PLAYER_LOOK, NPC_LOOK, MONSTER_LOOK = 1, 2, 3

FLOOR = 7
# the field with its walls, both corners included
FIELD_FIRST = Position(980, 988, FLOOR)
FIELD_LAST = Position(1020, 1012, FLOOR)
START = Position(1000, 1000, FLOOR)
# a few wall tiles inside the field, south-east of the start
INNER_WALL = [Position(1004, y, FLOOR) for y in range(1002, 1005)]
BAG_POSITION = Position(998, 1002, FLOOR)
NPC_POSITION = Position(1003, 997, FLOOR)

PLAYER_ID = 0x10000001
NPC_ID = 0x80000001
FIRST_MONSTER_ID = 0x40000001
ACCOUNT, PASSWORD, CHARACTER, WORLD = "demo", "demo", "Hero", "Demo"
LEVEL = 8
BAG_NAME, BAG_CAPACITY = "Bag", 20
# what the bag holds, top slot first: stacks of coins and an empty flask
BAG_ITEMS = [(COINS, 100), (COINS, 37), (COINS, 5), (FLASK, 0)]
# the inventory slots the player starts with: backpack, left hand, ammunition
INVENTORY = {3: (BAG, 1), 6: (FLASK, 1), 10: (COINS, 25)}
# the fluid a used flask holds (water), or none
FLASK_FILLED, FLASK_EMPTY = 1, 0

# the step of each walk direction: north, east, south, west, then the diagonals as the client
# numbers them (north-east 4 ... north-west 7)
STEPS = {0: (0, -1), 1: (1, 0), 2: (0, 1), 3: (-1, 0), 4: (1, -1), 5: (1, 1), 6: (-1, 1), 7: (-1, -1)}
# the direction a creature faces after a step that way
FACING = {0: NORTH, 1: EAST, 2: SOUTH, 3: WEST, 4: EAST, 5: EAST, 6: WEST, 7: WEST}

# the client's order of a tile's things: ground, things on the bottom, on top, creatures, the rest
GROUND_PRIORITY, BOTTOM_PRIORITY, TOP_PRIORITY, CREATURE_PRIORITY, COMMON_PRIORITY = 0, 2, 3, 4, 5


def check(items):
    """Raises ThingError unless the item types hold every item the world is made of."""
    for item_id in (GRASS, BAG, COINS, WALL, FLASK):
        items.get(item_id)


def outfit(look_type, colours=(78, 69, 58, 76)):
    return Outfit(look_type, *colours)


@dataclass
class DemoWorld:
    """One session's world: its tiles, the player, the NPC and the bag's items."""

    items: object
    tiles: TileMap = field(default_factory=TileMap)
    bag: list = field(default_factory=list)

    def __post_init__(self):
        self.player = Creature(PLAYER_ID, CHARACTER, outfit(PLAYER_LOOK), START)
        self.npc = Creature(NPC_ID, "Mira", outfit(NPC_LOOK, (0, 94, 86, 114)), NPC_POSITION)
        self.tiles.fill(FIELD_FIRST, FIELD_LAST, self._ground)
        for position in INNER_WALL:
            self.tiles.add(position, Item(WALL))
        self.tiles.add(BAG_POSITION, Item(BAG))
        self.bag = [Item(item_id, count) for item_id, count in BAG_ITEMS]
        self.place(self.player, START)
        self.place(self.npc, NPC_POSITION)

    @staticmethod
    def _ground(position):
        border = position.x in (FIELD_FIRST.x, FIELD_LAST.x) or position.y in (FIELD_FIRST.y, FIELD_LAST.y)
        return [Item(GRASS), Item(WALL)] if border else [Item(GRASS)]

    def priority(self, thing):
        if isinstance(thing, Creature):
            return CREATURE_PRIORITY
        item_type = self.items.get(thing.id)
        if "groundSpeed" in item_type.values:
            return GROUND_PRIORITY
        if item_type.has("onBottom"):
            return BOTTOM_PRIORITY
        if item_type.has("onTop"):
            return TOP_PRIORITY
        return COMMON_PRIORITY

    def place(self, creature, position):
        """Puts a creature on a tile, above the things of its priority and below the rest, as the
        client stacks it; returns its stack position."""
        things = list(self.tiles.things(position))
        index = sum(1 for thing in things if self.priority(thing) <= CREATURE_PRIORITY)
        things.insert(index, creature)
        self.tiles.set(position, things)
        creature.position = position
        return index

    def stack_position(self, creature):
        return next(i for i, thing in enumerate(self.tiles.things(creature.position)) if thing is creature)

    def walkable(self, position):
        """A tile with a ground, nothing on it that blocks, and no creature."""
        things = self.tiles.things(position)
        if not things or self.priority(things[0]) != GROUND_PRIORITY:
            return False
        for thing in things:
            if isinstance(thing, Creature) or self.items.get(thing.id).has("notWalkable"):
                return False
        return True

    def move(self, creature, position):
        """Moves a creature; returns the stack position it left."""
        left = self.tiles.remove(creature.position, creature)
        self.place(creature, position)
        return left

    def item_at(self, position, item_id):
        return any(isinstance(thing, Item) and thing.id == item_id for thing in self.tiles.things(position))
