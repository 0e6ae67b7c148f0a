"""The load mode: a crowd of monsters north of the start that step to and fro, 1000 moves and
200 effects a second in ticks of 20 ms, only where the client sees them."""

import asyncio
import logging
from dataclasses import dataclass

from demo_world import FIRST_MONSTER_ID, FLOOR, MONSTER_LOOK, outfit
from things import Creature
from wire import Position

MOVES_PER_SECOND = 1000
EFFECTS_PER_SECOND = 200
TICK_SECONDS = 0.02
# the crowd: each monster owns two tiles side by side, (x, y) and (x + 1, y)
CROWD_COLUMNS = range(981, 1018, 2)
CROWD_ROWS = range(990, 997)
EFFECT = 1
# the square around the centre the effects land in
EFFECT_REACH = 5
REPORT_SECONDS = 10.0

log = logging.getLogger("gameserver")


def crowd():
    monsters = []
    for y in CROWD_ROWS:
        for x in CROWD_COLUMNS:
            monster = Creature(FIRST_MONSTER_ID + len(monsters), "Rat", outfit(MONSTER_LOOK, (0, 0, 0, 0)),
                               Position(x, y, FLOOR), speed=400)
            monsters.append(monster)
    return monsters


@dataclass
class Counts:
    moves: int = 0
    effects: int = 0


class Load:
    def __init__(self, world, monsters):
        self._world = world
        self.monsters = monsters
        # each monster's western tile
        self._homes = {monster.id: monster.position for monster in monsters}
        self._next_monster = 0
        self._next_effect = 0
        self.counts = Counts()

    def home(self, monster):
        return self._homes[monster.id]

    def _visible(self, messages, position):
        return messages.center is not None and messages.aware.contains(messages.center, position)

    def _moves(self, messages, wanted):
        parts = []
        for _ in range(len(self.monsters)):
            if len(parts) == wanted:
                break
            monster = self.monsters[self._next_monster]
            self._next_monster = (self._next_monster + 1) % len(self.monsters)
            home = self.home(monster)
            target = home.moved(1, 0) if monster.position == home else home
            if not (self._visible(messages, monster.position) and self._visible(messages, target)):
                continue
            if not self._world.walkable(target):
                continue
            source = monster.position
            stack = self._world.move(monster, target)
            parts.append(messages.creature_move(target, position=source, stack_position=stack))
        return parts

    def _effects(self, messages, wanted):
        parts = []
        side = 2 * EFFECT_REACH + 1
        for _ in range(wanted):
            offset = self._next_effect % (side * side)
            self._next_effect += 1
            center = messages.center
            position = Position(center.x - EFFECT_REACH + offset % side, center.y - EFFECT_REACH + offset // side,
                                center.z)
            parts.append(messages.magic_effect(position, EFFECT))
        return parts

    def tick(self, messages):
        """One tick's messages: its share of the moves (fewer where monsters are out of sight or
        blocked) and of the effects."""
        moves = self._moves(messages, round(MOVES_PER_SECOND * TICK_SECONDS))
        effects = self._effects(messages, round(EFFECTS_PER_SECOND * TICK_SECONDS))
        self.counts.moves += len(moves)
        self.counts.effects += len(effects)
        return moves + effects

    async def run(self, session):
        """Ticks until the session ends or its run time is over."""
        loop = asyncio.get_running_loop()
        start = reported = loop.time()
        for tick in range(int(session.config.limits.run_seconds / TICK_SECONDS) + 1):
            await asyncio.sleep(max(0.0, start + tick * TICK_SECONDS - loop.time()))
            if session.messages.center is None:
                continue
            await session.send(self.tick(session.messages), quiet=True)
            if loop.time() - reported >= REPORT_SECONDS:
                reported = loop.time()
                log.info("session %d: load: %d creature moves and %d effects so far", session.number,
                         self.counts.moves, self.counts.effects)
