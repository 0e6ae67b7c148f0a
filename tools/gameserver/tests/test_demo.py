import asyncio
import struct
import tempfile
import unittest
from pathlib import Path

import demo
import demo_world
from demo_world import BAG_POSITION, PLAYER_ID, START
from profiles import Profile
from server import GameServer
from tests.fixtures import GROUND, item_types, test_key
from tests.loopback_client import TestClient
from tests.test_maps import ClientMap
from tests.test_scenario import wait_for_info
from things import Item
from wire import Position

PROFILE = Profile(860)
NORTH_STEP, EAST_STEP, SOUTH_STEP, WEST_STEP, NORTH_EAST_STEP = 101, 102, 103, 104, 106
PING_ANSWER = 30


def position(p):
    return struct.pack("<HHB", *p)


def talk(mode, text):
    data = text.encode("latin-1")
    return bytes([150, mode]) + struct.pack("<H", len(data)) + data


def use(p, item_id, stack_position, index=0):
    return bytes([130]) + position(p) + struct.pack("<HBB", item_id, stack_position, index)


class DemoLoopback(unittest.IsolatedAsyncioTestCase):
    async def asyncSetUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.servers = 0

    async def serve(self, ping_seconds=0.0, **options):
        """A demo server on the test key; returns a client logged in, its login batch read."""
        config = demo.config(**options)
        config.limits.ping_seconds = ping_seconds
        self.servers += 1
        self.info = Path(self.directory.name) / f"demo-{self.servers}.info"
        self.server = asyncio.create_task(GameServer(config, test_key(), item_types()).run(str(self.info)))
        port = int((await wait_for_info(self.info))["port"])
        client = TestClient(PROFILE, test_key())
        await client.connect(port)
        self.addAsyncCleanup(client.close)
        await client.login(demo_world.ACCOUNT, demo_world.PASSWORD, demo_world.CHARACTER)
        self.batch = await client.receive()
        return client

    async def outcome(self):
        return await asyncio.wait_for(self.server, 10)

    async def answer(self, client, body):
        """The server's next message after the client's body, pings left out."""
        client.send(body)
        return await client.receive()

    async def nothing_more(self, client):
        """Proves that the server sent nothing since: a ping is answered next."""
        client.send(b"\x1d")
        self.assertEqual(await client.receive(), bytes([PING_ANSWER]))

    async def test_the_login_batch_puts_the_player_at_the_start(self):
        client = await self.serve()
        login = bytes([10]) + struct.pack("<IHB", PLAYER_ID, 50, 0)
        self.assertEqual(self.batch[: len(login)], login)
        self.assertEqual(self.batch[len(login) : len(login) + 6], bytes([100]) + position(START))
        self.assertIn(b"Hero", self.batch)
        self.assertIn(b"Welcome to the demo field", self.batch)
        client.send(b"\x14")
        self.assertEqual(await self.outcome(), 0)

    def read_slices(self, body, center):
        """The client's map after the slices that make up body, read from center: the split
        between two slices is where both halves read whole."""
        client_map = ClientMap(PROFILE)
        client_map.center = center
        for split in range(1, len(body) + 1):
            if split < len(body) and body[split] not in (101, 102, 103, 104):
                continue
            probe = ClientMap(PROFILE)
            probe.center = client_map.center
            try:
                probe.read(body[:split])
            except (AssertionError, ValueError):
                continue
            rest = self.read_slices(body[split:], probe.center) if split < len(body) else probe
            rest.tiles.update({p: t for p, t in probe.tiles.items() if p not in rest.tiles})
            return rest
        raise AssertionError(f"{body.hex()} is not made of map slices")

    async def test_a_step_moves_the_player_and_sends_what_comes_into_view(self):
        # (the step, the tile it goes to, the new row or column, the slices' opcodes)
        cases = [
            (EAST_STEP, (1, 0), [Position(1017, y, 7) for y in range(992, 1010)]),
            (SOUTH_STEP, (0, 1), [Position(x, 1010, 7) for x in range(985, 1017)]),
            (NORTH_EAST_STEP, (1, -1), [Position(1017, y, 7) for y in range(991, 1009)]
             + [Position(x, 991, 7) for x in range(985, 1017)]),
        ]
        for step, (dx, dy), seen in cases:
            with self.subTest(step=step):
                client = await self.serve()
                answer = await self.answer(client, bytes([step]))
                target = START.moved(dx, dy)
                self.assertEqual(answer[:12], bytes([109]) + position(START) + b"\x01" + position(target))
                client_map = self.read_slices(answer[12:], START)
                self.assertEqual(client_map.center, target)
                for p in seen:
                    self.assertEqual(client_map.tiles.get(p), [Item(GROUND)], p)
                client.send(b"\x14")
                self.assertEqual(await self.outcome(), 0)

    async def test_a_step_into_a_wall_or_a_creature_is_cancelled(self):
        east, south, north = bytes([EAST_STEP]), bytes([SOUTH_STEP]), bytes([NORTH_STEP])
        # (what it is, the steps that go through, the refused one, the direction the cancel faces)
        cases = [
            ("the inner wall", [east, east, east, south, south], east, 1),
            ("the NPC", [east, east, east, north, north], north, 0),
            ("the field's wall", [south] * 11, south, 2),
        ]
        for what, steps, refused, facing in cases:
            with self.subTest(what):
                client = await self.serve()
                for step in steps:
                    self.assertEqual((await self.answer(client, step))[0], 109)
                self.assertEqual(await self.answer(client, refused), bytes([181, facing]))
                # the player stays where the last step took it
                self.assertEqual((await self.answer(client, bytes([WEST_STEP])))[0], 109)
                client.send(b"\x14")
                self.assertEqual(await self.outcome(), 0)
