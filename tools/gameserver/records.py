"""The common records of server messages: items, outfits, creatures, static texts, things and
thing references, written for one connection's profile. The writer keeps the ids of the
creatures that connection's client knows, since that decides how a creature is written."""

from profiles import Feature
from things import Creature, Item, StaticText, ThingError

STATIC_TEXT_MARKER = 0x60
UNKNOWN_CREATURE_MARKER = 0x61
KNOWN_CREATURE_MARKER = 0x62
TURN_MARKER = 0x63
CREATURE_REFERENCE = 0xFFFF


class Records:
    def __init__(self, profile, items):
        self.profile = profile
        self.items = items
        # creature ids this connection's client has been told of
        self.known = set()

    def has(self, feature):
        return self.profile.has(feature)

    def item(self, w, item, with_id=True):
        item = Item.of(item)
        item_type = self.items.get(item.id)
        if with_id:
            if STATIC_TEXT_MARKER <= item.id <= TURN_MARKER:
                raise ThingError(f"item id {item.id} reads as a thing marker")
            w.u16(item.id)
        if self.has(Feature.GameThingMarks):
            w.u8(0)
        if item_type.stackable:
            w.u16(item.count)
        elif item_type.has_subtype:
            w.u8(item.count)
        if self.has(Feature.GameItemPhaseByte) and item_type.phases > 1:
            w.u8(0)

    def outfit(self, w, outfit):
        (w.u16 if self.has(Feature.GameLookTypeU16) else w.u8)(outfit.look_type)
        if outfit.look_type:
            w.u8(outfit.head).u8(outfit.body).u8(outfit.legs).u8(outfit.feet)
            if self.has(Feature.GameAddons):
                w.u8(outfit.addons)
        else:
            w.u16(outfit.item_look_type)
        if self.has(Feature.GameMounts):
            w.u16(outfit.mount)

    def creature(self, w, creature, forget=0):
        """An unknown-creature record the first time the client hears of it, a known-creature
        record after that."""
        creature = Creature.of(creature)
        new = creature.id not in self.known
        if new:
            w.u16(UNKNOWN_CREATURE_MARKER).u32(forget).u32(creature.id).string(creature.name)
            self.known.discard(forget)
            self.known.add(creature.id)
        else:
            w.u16(KNOWN_CREATURE_MARKER).u32(creature.id)
        w.u8(creature.health).u8(creature.direction)
        self.outfit(w, creature.outfit)
        w.u8(creature.light[0]).u8(creature.light[1]).u16(creature.speed)
        w.u8(creature.skull).u8(creature.shield).u8(creature.vocation_emblem).u8(creature.aura_flags)
        if new and self.has(Feature.GameCreatureEmblems):
            w.u8(creature.emblem)
        if self.has(Feature.GameThingMarks):
            w.u8(0)
        if self.has(Feature.GameCreatureIcons):
            w.u8(creature.icon)
        if self.has(Feature.GameThingMarks):
            w.u8(creature.mark).u16(creature.helpers)
        if self.profile.version > 853:
            w.flag(creature.unpassable)

    def turn(self, w, creature):
        w.u16(TURN_MARKER).u32(creature.id).u8(creature.direction)
        if self.profile.version > 952:
            w.flag(creature.unpassable)

    def static_text(self, w, text):
        w.u16(STATIC_TEXT_MARKER).u8(text.colour).string(text.font).string(text.text)

    def thing(self, w, thing):
        if isinstance(thing, Creature):
            self.creature(w, thing)
        elif isinstance(thing, StaticText):
            self.static_text(w, thing)
        else:
            self.item(w, thing)

    def reference(self, w, position=None, stack_position=0, creature_id=None):
        """A thing named by its tile and stack position, or a creature named by its id."""
        if creature_id is not None:
            w.u16(CREATURE_REFERENCE).u32(creature_id)
        else:
            w.position(position).u8(stack_position)
