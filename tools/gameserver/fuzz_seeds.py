"""Seeds of the fuzz targets of the server's message families, made by this server's encoder.

    python3 tools/gameserver/fuzz_seeds.py fuzz/corpus

Each seed is [opcode][setup][the rest of the message], as fuzz/OnlineGameFuzzing.h reads it: the
setup's bit 0 picks the client version (860 or 1051) and its bits 1, 2 ... turn the family's
features on, in the order its target names them. The client stands at the centre with the small
thing file of the fixture generator (items 100 to 102, one outfit, one effect, one missile).
"""

import sys
from pathlib import Path

from messages import ServerMessages
from profiles import Feature, Profile
from things import EAST, NORTH, SOUTH, WEST, Creature, Item, ItemType, ItemTypes, Outfit
from wire import Position

GROUND, WALL, COINS = 100, 101, 102
# the client's own character and where the fuzz set-up puts it
PLAYER_ID = 0x10000001
CENTRE = Position(100, 100, 7)
MONSTER = Creature(0x40000001, "Rat", Outfit(1, 1, 2, 3, 4))
VERSIONS = {860: 0, 1051: 1}

# the map family's features, in the order of its target
MAP_FEATURES = (Feature.GameMapMessagePosition, Feature.GameMagicEffectU16, Feature.GameTileEnvironmentValue)


def small_items():
    return ItemTypes([
        ItemType(GROUND, "ground", frozenset(), {"groundSpeed": 150}),
        ItemType(WALL, "wall", frozenset({"onBottom", "notWalkable"})),
        ItemType(COINS, "gold coin", frozenset({"stackable", "pickupable"})),
    ])


class Family:
    """One target's seeds under the setups asked for."""

    def __init__(self, name, features):
        self.name = name
        self.features = features
        self.seeds = {}

    def setup(self, version, features):
        bits = VERSIONS[version]
        for feature in features:
            bits |= 1 << (1 + self.features.index(feature))
        return bits

    def encoder(self, version, features=()):
        disabled = [feature for feature in self.features if feature not in features]
        messages = ServerMessages(Profile(version, enable=features, disable=disabled), small_items())
        # what the client was told before: its centre and itself
        messages.center = CENTRE
        messages.known.add(PLAYER_ID)
        return messages

    def add(self, name, version, features, make):
        message = make(self.encoder(version, features))
        self.seeds[name] = message[:1] + bytes([self.setup(version, features)]) + message[1:]


def map_family():
    family = Family("map_messages", MAP_FEATURES)

    def described(m):
        m.tiles.fill((80, 88, 7), (120, 112, 7), lambda p: [Item(GROUND)])
        m.tiles.set((101, 100, 7), [Item(GROUND), Item(COINS, 30), MONSTER])
        m.tiles.set((99, 99, 7), [Item(GROUND), Item(WALL)])
        m.tiles.set((102, 102, 6), [Item(GROUND)])
        return m

    for version in VERSIONS:
        family.add(f"description-{version}", version, (), lambda m: described(m).map_description(CENTRE))
        family.add(f"description-underground-{version}", version, (),
                   lambda m: described(m).map_description((100, 100, 9)))
        family.add(f"tile-{version}", version, (), lambda m: described(m).update_tile((101, 100, 7)))
        family.add(f"add-{version}", version, (), lambda m: m.tile_add_thing((100, 101, 7), Item(COINS, 3), 1))
        family.add(f"effect-{version}", version, (), lambda m: m.magic_effect((101, 101, 7), 1))
        family.add(f"missile-{version}", version, (), lambda m: m.distance_missile(CENTRE, (103, 98, 7), 1))
    family.add("description-environment", 1051, (Feature.GameTileEnvironmentValue,),
               lambda m: described(m).map_description(CENTRE))
    for direction, word in ((NORTH, "north"), (EAST, "east"), (SOUTH, "south"), (WEST, "west")):
        family.add(f"slice-{word}", 860, (), lambda m, d=direction: described(m).map_slice(d))
        family.add(f"slice-{word}-sent", 860, (Feature.GameMapMessagePosition,),
                   lambda m, d=direction: described(m).map_slice(d))
    family.add("floor-up", 860, (), lambda m: described(m).floor_change_up())
    family.add("floor-down", 860, (Feature.GameMapMessagePosition,), lambda m: described(m).floor_change_down())
    family.add("aware-range", 860, (), lambda m: m.change_aware_range(18, 14))
    family.add("transform", 860, (), lambda m: m.tile_transform_thing(CENTRE, 0, Item(WALL)))
    family.add("turn", 860, (), lambda m: m.creature_turn(Creature(PLAYER_ID, "Hero", direction=WEST)))
    family.add("remove", 860, (), lambda m: m.tile_remove_thing(CENTRE, 1))
    family.add("remove-by-id", 860, (), lambda m: m.tile_remove_thing(creature_id=PLAYER_ID))
    family.add("move", 860, (), lambda m: m.creature_move((101, 100, 7), creature_id=PLAYER_ID))
    family.add("move-square", 860, (), lambda m: m.creature_move((100, 101, 7), CENTRE, 1))
    family.add("light", 860, (), lambda m: m.world_light(200, 215))
    family.add("effect-wide", 860, (Feature.GameMagicEffectU16,), lambda m: m.magic_effect((101, 101, 7), 1))
    family.add("text", 860, (), lambda m: m.animated_text((101, 100, 7), 180, "12"))
    return family


FAMILIES = (map_family,)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    corpus = Path(argv[1])
    for make in FAMILIES:
        family = make()
        directory = corpus / family.name
        directory.mkdir(parents=True, exist_ok=True)
        for name, seed in family.seeds.items():
            (directory / name).write_bytes(seed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
