"""The demo: one account and character at version 860 in the world of demo_world, played live.

Steps are answered with the move and the new row or column of the map, or with a cancel where a
wall, a creature or the field's end is in the way; turns with the turn; said, whispered and
yelled texts are echoed as the player's talk (and the NPC answers "hi"); using the bag opens it,
using the flask in it fills or empties it, closing it closes it; looking tells what lies there.
A session ends when the client logs out or goes; the test mode's script (demo_script) and the
load mode (demo_load) send their messages beside it.
"""

import asyncio
import logging

import demo_load
import demo_script
from demo_world import (ACCOUNT, BAG, BAG_CAPACITY, BAG_NAME, CHARACTER, FLASK, FLASK_EMPTY, FLASK_FILLED,
                        INVENTORY, LEVEL, PASSWORD, PLAYER_ID, START, STEPS, DemoWorld, FACING)
from login import Account
from profiles import Profile
from scenario import Config, hold
from session import CLIENT_LOGOUT, MAX_MESSAGES, Limits, SessionClosed
from things import EAST, NORTH, SOUTH, WEST, Creature, Item

VERSION = 860
# the walk opcodes: north, east, south, west, then north-east ... north-west
WALKS = {101: 0, 102: 1, 103: 2, 104: 3, 106: 4, 107: 5, 108: 6, 109: 7}
TURNS = {111: NORTH, 112: EAST, 113: SOUTH, 114: WEST}
AUTO_WALK, STOP, USE_ITEM, CLOSE_CONTAINER, LOOK, TALK = 100, 105, 130, 135, 140, 150
# the pause between two steps of an auto walk, about a step on grass
AUTO_WALK_STEP_SECONDS = 0.3
# the message modes (the client's numbers) that are spoken aloud, and the one of descriptions
SPOKEN_MODES = frozenset({1, 2, 3})
SAY_MODE, LOOK_MODE, WELCOME_MODE = 1, 20, 16
NPC_GREETINGS = frozenset({"hi"})
NPC_ANSWER = "Welcome to the field, {}! The arrow keys walk; the bag south-west of you holds coins."
WELCOME = "Welcome to the demo field. Say something, open the bag, walk into the walls."
# a thing position that names a slot of an open container: x 0xFFFF, y 0x40 | container
SLOT_X, CONTAINER_BIT = 0xFFFF, 0x40
SKILLS = [(10, 10, 0)] * 7

log = logging.getLogger("gameserver")


class DemoPlay:
    def __init__(self, items, script, load):
        self.world = DemoWorld(items)
        self.tiles = self.world.tiles
        self._script = script
        self.load = None
        if load:
            monsters = demo_load.crowd()
            for monster in monsters:
                self.world.place(monster, monster.position)
            self.load = demo_load.Load(self.world, monsters)
        # the containers the client has open, by its container id
        self._open = set()
        self._statement = 0
        self._auto_walk = None

    def entry(self, m):
        player = self.world.player
        parts = [m.map_description(START)]
        parts += [m.add_inventory_item(slot, Item(*item)) for slot, item in INVENTORY.items()]
        parts += [
            m.player_stats(health=185, max_health=185, free_capacity=470, experience=4200, level=LEVEL,
                           level_percent=45, mana=90, max_mana=90, magic_level=3, magic_level_percent=20, soul=100,
                           stamina=2520),
            m.player_skills(SKILLS),
            m.world_light(250, 215),
            m.creature_light(player.id, 0, 0),
            m.player_state(0),
            m.text_message(WELCOME_MODE, WELCOME),
        ]
        return parts

    async def run(self, session):
        tasks = [asyncio.create_task(self._send_script(session))]
        if self.load:
            tasks.append(asyncio.create_task(self.load.run(session)))
        try:
            return await self._answer(session)
        except SessionClosed as error:
            log.info("session %d: %s", session.number, error)
            return True
        finally:
            for task in tasks + [self._auto_walk]:
                if task:
                    task.cancel()

    async def _answer(self, session):
        handlers = {AUTO_WALK: self._walk_path, STOP: self._stop, USE_ITEM: self._use, CLOSE_CONTAINER: self._close,
                    LOOK: self._look, TALK: self._talk}
        for _ in range(MAX_MESSAGES):
            try:
                message = await session.next_message(session.config.limits.run_seconds)
            except asyncio.TimeoutError:
                return True
            if message is None or message.opcode == CLIENT_LOGOUT:
                return True
            if message.error:
                continue
            if message.opcode in WALKS:
                self._cancel_auto_walk()
                await self._step(session, WALKS[message.opcode])
            elif message.opcode in TURNS:
                await self._turn(session, TURNS[message.opcode])
            elif message.opcode in handlers:
                await handlers[message.opcode](session, message)
        await hold(session)
        return True

    async def _send_script(self, session):
        for entry in self._script.after_login:
            if isinstance(entry, demo_script.Pause):
                await asyncio.sleep(entry.seconds)
                continue
            try:
                await session.send([spec.build(session.messages) for spec in entry])
            except SessionClosed:
                return
            for spec in entry:
                self._record(spec)

    def _record(self, spec):
        """A creature the script put on a tile stands there in the world too."""
        thing = spec.args.get("thing")
        if spec.name == "tile_add_thing" and isinstance(thing, Creature):
            self.world.place(thing, spec.args["position"])

    # walking

    async def _step(self, session, direction):
        m, player = session.messages, self.world.player
        dx, dy = STEPS[direction]
        target = player.position.moved(dx, dy)
        player.direction = FACING[direction]
        if not self.world.walkable(target):
            log.info("session %d: step to %s refused", session.number, tuple(target))
            await session.send([m.cancel_walk(player.direction)])
            return False
        source = player.position
        stack = self.world.move(player, target)
        parts = [m.creature_move(target, position=source, stack_position=stack)]
        if dy:
            parts.append(m.map_slice(NORTH if dy < 0 else SOUTH))
        if dx:
            parts.append(m.map_slice(WEST if dx < 0 else EAST))
        await session.send(parts)
        return True

    async def _walk_path(self, session, message):
        self._cancel_auto_walk()
        self._auto_walk = asyncio.create_task(self._walk_steps(session, message.fields["steps"]))

    async def _walk_steps(self, session, steps):
        for direction in steps:
            if direction not in STEPS or not await self._step(session, direction):
                return
            await asyncio.sleep(AUTO_WALK_STEP_SECONDS)

    def _cancel_auto_walk(self):
        if self._auto_walk:
            self._auto_walk.cancel()
            self._auto_walk = None

    async def _stop(self, session, message):
        self._cancel_auto_walk()

    async def _turn(self, session, direction):
        player = self.world.player
        player.direction = direction
        await session.send([session.messages.creature_turn(player)])

    # talk

    async def _talk(self, session, message):
        mode, text = message.fields["mode"], message.fields["text"]
        if mode not in SPOKEN_MODES:
            log.info("session %d: talk of mode %d is not echoed", session.number, mode)
            return
        m, player = session.messages, self.world.player
        self._statement += 1
        parts = [m.talk(CHARACTER, mode, text, position=player.position, level=LEVEL, statement=self._statement)]
        if text.strip().lower() in NPC_GREETINGS:
            npc = self.world.npc
            self._statement += 1
            parts.append(m.talk(npc.name, SAY_MODE, NPC_ANSWER.format(CHARACTER), position=npc.position,
                                statement=self._statement))
        await session.send(parts)

    # the bag

    async def _use(self, session, message):
        position, index = message.fields["position"], message.fields["index"]
        m = session.messages
        if position.x == SLOT_X and position.y & CONTAINER_BIT:
            await self._use_in_container(session, position.y & ~CONTAINER_BIT, position.z)
        elif message.fields["item_id"] == BAG and self.world.item_at(position, BAG):
            self._open.add(index)
            await session.send([m.open_container(index, Item(BAG), BAG_NAME, BAG_CAPACITY, self.world.bag)])
        else:
            await session.send([m.text_message(LOOK_MODE, "You cannot use this object.")])

    async def _use_in_container(self, session, container, slot):
        m = session.messages
        if container not in self._open or not 0 <= slot < len(self.world.bag):
            await session.send([m.text_message(LOOK_MODE, "You cannot use this object.")])
            return
        item = self.world.bag[slot]
        if item.id != FLASK:
            await session.send([m.text_message(LOOK_MODE, f"You see {item.count} gold coins.")])
            return
        item.count = FLASK_EMPTY if item.count == FLASK_FILLED else FLASK_FILLED
        await session.send([m.container_update_item(container, slot, item)])

    async def _close(self, session, message):
        container = message.fields["container_id"]
        if container in self._open:
            self._open.discard(container)
            await session.send([session.messages.close_container(container)])

    async def _look(self, session, message):
        things = self.world.tiles.things(message.fields["position"])
        stack = message.fields["stack_position"]
        if not 0 <= stack < len(things):
            return
        thing = things[stack]
        name = thing.name if isinstance(thing, Creature) else f"a {self.world.items.get(thing.id).name}"
        await session.send([session.messages.text_message(LOOK_MODE, f"You see {name}.")])


def config(script=None, hostile=False, load=False, connections=1, run_seconds=3600.0):
    """The Config of a demo server: with a script (the test mode), hostile (its hostile run) and
    load (the load mode); it serves connections sessions one after the other."""
    script = script or demo_script.Script()
    if hostile:
        script = demo_script.hostile(script)
    limits = Limits(run_seconds=run_seconds, connections=connections, read_seconds=10.0, ping_seconds=1.5)
    player = {"player_id": PLAYER_ID, "beat": 50, "can_report_bugs": False, **script.player}
    return Config(Profile(VERSION), Account(ACCOUNT, PASSWORD, CHARACTER), limits, player,
                  lambda item_types: DemoPlay(item_types, script, load))
