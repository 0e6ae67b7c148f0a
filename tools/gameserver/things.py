"""What the server describes: items, outfits, creatures and static texts, and the item types
whose flags decide how an item is written (read from the thing generator's manifest)."""

import json
from dataclasses import dataclass, field

from wire import Position

# creature kinds by id, as the client tells them apart
PLAYER_IDS = range(0x10000000, 0x40000000)
MONSTER_IDS = range(0x40000000, 0x80000000)

NORTH, EAST, SOUTH, WEST = 0, 1, 2, 3


class ThingError(ValueError):
    pass


@dataclass(frozen=True)
class ItemType:
    id: int
    name: str = ""
    flags: frozenset = frozenset()
    # attributes with a value, as the manifest names them ("groundSpeed": 150)
    values: dict = field(default_factory=dict, compare=False)

    def has(self, flag):
        return flag in self.flags

    @property
    def phases(self):
        """Animation phases; the manifest names them only where there is more than one."""
        return self.values.get("phases", 1)

    @property
    def stackable(self):
        return self.has("stackable")

    @property
    def has_subtype(self):
        """Fluid containers, splashes and chargeable items carry a subtype byte."""
        return not self.stackable and bool(self.flags & {"fluidContainer", "splash", "chargeable"})


class ItemTypes:
    """Item types by client id."""

    def __init__(self, types=()):
        self._types = {item_type.id: item_type for item_type in types}

    @classmethod
    def from_manifest(cls, manifest):
        """From the manifest the generator writes (a path or the parsed object): each item's id,
        name, flag names and attribute values."""
        if isinstance(manifest, str):
            with open(manifest, encoding="utf-8") as file:
                manifest = json.load(file)
        try:
            types = []
            for entry in manifest["items"]:
                values = {key: value for key, value in entry.items() if key not in ("id", "name", "flags", "sprites")}
                types.append(ItemType(int(entry["id"]), str(entry.get("name", "")), frozenset(entry.get("flags", [])),
                                      values))
        except (KeyError, TypeError, ValueError) as error:
            raise ThingError(f"the manifest's items cannot be read: {error!r}") from None
        return cls(types)

    def get(self, item_id):
        item_type = self._types.get(item_id)
        if item_type is None:
            raise ThingError(f"item id {item_id} has no type")
        return item_type

    def with_flag(self, flag):
        """The types that carry a flag, by ascending id."""
        return [self._types[i] for i in sorted(self._types) if self._types[i].has(flag)]

    def __contains__(self, item_id):
        return item_id in self._types


@dataclass
class Item:
    id: int
    # the count of a stackable item, or the subtype of a fluid, splash or chargeable one
    count: int = 1

    @classmethod
    def of(cls, value):
        if isinstance(value, Item):
            return value
        if isinstance(value, int):
            return cls(value)
        if isinstance(value, dict) and set(value) <= {"id", "count"} and "id" in value:
            return cls(value["id"], value.get("count", 1))
        raise ThingError(f"an item is an id or {{'id', 'count'}}, not {value!r}")


def _from_object(cls, what, value, conversions=None):
    """A cls from a scenario's object of its fields, those named in conversions made first."""
    if isinstance(value, cls):
        return value
    if not isinstance(value, dict):
        raise ThingError(f"{what} is an object, not {value!r}")
    fields = dict(value)
    try:
        for name, convert in (conversions or {}).items():
            if fields.get(name) is not None:
                fields[name] = convert(fields[name])
        return cls(**fields)
    except TypeError as error:
        raise ThingError(f"{what}: {error}") from None


@dataclass
class Outfit:
    look_type: int = 0
    head: int = 0
    body: int = 0
    legs: int = 0
    feet: int = 0
    addons: int = 0
    # the item shown when the look type is 0
    item_look_type: int = 0
    mount: int = 0

    @classmethod
    def of(cls, value):
        return _from_object(cls, "an outfit", value)


@dataclass
class Creature:
    id: int
    name: str
    outfit: Outfit = field(default_factory=Outfit)
    position: Position = None
    health: int = 100
    direction: int = SOUTH
    light: tuple = (0, 0)
    speed: int = 220
    skull: int = 0
    shield: int = 0
    vocation_emblem: int = 0
    aura_flags: int = 0
    emblem: int = 0
    icon: int = 0
    mark: int = 255
    helpers: int = 0
    unpassable: bool = True

    @classmethod
    def of(cls, value):
        return _from_object(cls, "a creature", value, {"outfit": Outfit.of, "position": Position.of, "light": tuple})


@dataclass
class StaticText:
    colour: int
    font: str
    text: str


def thing_of(value):
    """A tile's thing from a scenario: {"item": ...}, {"creature": ...} or {"text": ...}."""
    if isinstance(value, (Item, Creature, StaticText)):
        return value
    if isinstance(value, dict) and len(value) == 1:
        ((kind, fields),) = value.items()
        if kind == "item":
            return Item.of(fields)
        if kind == "creature":
            return Creature.of(fields)
        if kind == "text":
            return _from_object(StaticText, "a static text", fields)
    raise ThingError(f"a thing is {{'item'|'creature'|'text': ...}}, not {value!r}")
