import asyncio
import json
import struct
import sys
import tempfile
import unittest
from pathlib import Path

import demo
import demo_load
import demo_script
import demo_world
from demo_world import BAG_POSITION, PLAYER_ID, START
from messages import ServerMessages
from profiles import Profile
from scenario import ScenarioError
from server import GameServer
from rsakey import RsaKey
from tests.fixtures import GROUND, REPOSITORY, item_types, sample_manifest, test_key
from tests.loopback_client import TestClient
from tests.test_maps import ClientMap
from tests.test_scenario import wait_for_info
from things import Item
from wire import Position, Reader

PROFILE = Profile(860)
NORTH_STEP, EAST_STEP, SOUTH_STEP, WEST_STEP, NORTH_EAST_STEP = 101, 102, 103, 104, 106
# the server's ping, and its answer to the client's (at 860 the two opcodes are not swapped)
SERVER_PING, PING_ANSWER = 30, 29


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
        config.profile = self.profile = getattr(self, "profile", PROFILE)
        self.servers += 1
        self.info = Path(self.directory.name) / f"demo-{self.servers}.info"
        self.server = asyncio.create_task(GameServer(config, test_key(), item_types()).run(str(self.info)))
        port = int((await wait_for_info(self.info))["port"])
        client = TestClient(self.profile, test_key())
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
        client.send(bytes([PING_ANSWER]))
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

    async def test_spoken_texts_are_echoed_as_the_players_talk(self):
        client = await self.serve()
        hero = struct.pack("<H", 4) + b"Hero" + struct.pack("<H", demo_world.LEVEL)
        # (the mode, the server byte of it at 860)
        for number, (mode, byte) in enumerate([(1, 1), (2, 2), (3, 3)], 1):
            with self.subTest(mode=mode):
                echo = await self.answer(client, talk(mode, "hello"))
                expected = bytes([170]) + struct.pack("<I", number) + hero + bytes([byte]) + position(START)
                self.assertEqual(echo, expected + b"\x05\x00hello")
        # the NPC answers a greeting after the echo
        both = await self.answer(client, talk(1, "hi"))
        self.assertIn(b"\x02\x00hi", both)
        self.assertIn(b"Mira", both[both.index(b"\x02\x00hi") :])
        # a channel message is not echoed
        client.send(bytes([150, 7]) + struct.pack("<H", 5) + b"\x02\x00yo")
        await self.nothing_more(client)
        client.send(b"\x14")
        self.assertEqual(await self.outcome(), 0)

    async def test_the_bag_opens_updates_and_closes(self):
        client = await self.serve()
        opened = await self.answer(client, use(BAG_POSITION, demo_world.BAG, 1, index=2))
        header = bytes([110, 2]) + struct.pack("<H", demo_world.BAG) + b"\x03\x00Bag" + bytes([20, 0, 4])
        self.assertEqual(opened[: len(header)], header)
        self.assertEqual(opened[len(header) : len(header) + 4], struct.pack("<HH", demo_world.COINS, 100))
        flask_slot = Position(0xFFFF, 0x40 | 2, 3)
        # the flask fills, then empties
        for fluid in (1, 0):
            updated = await self.answer(client, use(flask_slot, demo_world.FLASK, 0))
            self.assertEqual(updated, bytes([113, 2, 3]) + struct.pack("<H", demo_world.FLASK) + bytes([fluid]))
        self.assertEqual(await self.answer(client, bytes([135, 2])), bytes([111, 2]))
        # a container that is not open is neither closed nor used
        client.send(bytes([135, 2]))
        await self.nothing_more(client)
        refusal = await self.answer(client, use(flask_slot, demo_world.FLASK, 0))
        self.assertEqual(refusal[0], 180)
        self.assertIn(b"You cannot use this object.", refusal)
        # nor is a bag where there is none
        self.assertEqual((await self.answer(client, use(START, demo_world.BAG, 1)))[0], 180)
        client.send(b"\x14")
        self.assertEqual(await self.outcome(), 0)

    async def test_the_server_pings_and_waits_for_each_answer(self):
        client = await self.serve(ping_seconds=0.05)
        for _ in range(3):
            self.assertEqual(await client.receive(), bytes([SERVER_PING]))
            client.send(bytes([SERVER_PING]))
        client.send(b"\x14")
        self.assertEqual(await self.outcome(), 0)

    async def test_the_session_and_the_server_end_with_a_logout_or_the_client_going(self):
        for how in ("logout", "close"):
            with self.subTest(how):
                client = await self.serve()
                with self.assertLogs("gameserver", "INFO") as logs:
                    if how == "logout":
                        client.send(b"\x14")
                        self.assertIsNone(await client.receive())
                    else:
                        await client.close()
                    self.assertEqual(await self.outcome(), 0)
                text = "\n".join(logs.output)
                self.assertIn("served 1 connections, all played through", text)
                for secret in (demo_world.PASSWORD, str(client.xtea_key[0])):
                    self.assertNotIn(secret, text)

    async def test_a_second_connection_is_served_after_the_first(self):
        client = await self.serve(connections=2)
        client.send(b"\x14")
        self.assertIsNone(await client.receive())
        again = TestClient(PROFILE, test_key())
        await again.connect(int((await wait_for_info(self.info))["port"]))
        self.addAsyncCleanup(again.close)
        await again.login(demo_world.ACCOUNT, demo_world.PASSWORD, demo_world.CHARACTER)
        self.assertEqual((await again.receive())[0], 10)
        again.send(b"\x14")
        self.assertEqual(await self.outcome(), 0)

    async def test_the_run_time_ends_an_idle_session(self):
        client = await self.serve(run_seconds=2)
        with self.assertLogs("gameserver", "INFO") as logs:
            self.assertIsNone(await client.receive())
            await self.outcome()
        self.assertIn("run time of 2.0 s is over", "\n".join(logs.output))

    async def test_the_scripts_messages_follow_the_login_one_by_one(self):
        monster = {"id": 0x40000009, "name": "Rat", "outfit": {"look_type": 3}}
        script = demo_script.parse({"player": {"beat": 75}, "after_login": [
            {"message": "tile_add_thing", "position": [1001, 1000, 7], "thing": {"creature": monster},
             "stack_position": 1},
            {"pause": 0.05},
            [{"bytes": "8301"}, {"bytes": "8302"}],
        ]})
        client = await self.serve(script=script)
        self.assertEqual(self.batch[5:7], struct.pack("<H", 75))
        added = await client.receive()
        self.assertEqual(added[:7], bytes([106]) + position((1001, 1000, 7)) + b"\x01")
        self.assertIn(b"Rat", added)
        self.assertEqual(await client.receive(), bytes.fromhex("8301 8302"))
        # the monster stands in the player's way
        self.assertEqual(await self.answer(client, bytes([EAST_STEP])), bytes([181, 1]))
        client.send(b"\x14")
        self.assertEqual(await self.outcome(), 0)

    async def test_the_hostile_run(self):
        mount = b"\xff\xff"
        # (the features the profile adds, whether the outfit carries the mount)
        for enable, mounted in [((), False), ((12,), True)]:
            with self.subTest(enable=enable):
                self.profile = Profile(860, enable=enable)
                client = await self.serve(hostile=True)
                self.assertEqual(self.batch[:7], bytes([10]) + struct.pack("<IH", PLAYER_ID, 0))
                frames = [await client.receive() for _ in range(7)]
                self.assertEqual([frame[0] for frame in frames], [143, 142, 131, 100, 50, 171, 254])
                self.assertEqual(frames[0], bytes([143]) + struct.pack("<IH", PLAYER_ID, 0))
                self.assertEqual(frames[1].endswith(mount), mounted)
                effect = bytes([131]) + position(demo_script.HOSTILE_EFFECT_POSITION) + b"\x01"
                self.assertEqual(frames[2], effect * 300)
                self.assertEqual(frames[3], bytes([100]) + position(START)[:4] + b"\xff")
                self.assertIn(b"12345678901234567890", frames[4])
                self.assertEqual(frames[5][:2], bytes([171, 5]))
                self.assertEqual(frames[6], b"\xfe")
                # the demo goes on
                self.assertEqual((await self.answer(client, bytes([EAST_STEP])))[0], 109)
                client.send(b"\x14")
                self.assertEqual(await self.outcome(), 0)

    async def test_the_load_mode_moves_its_crowd_in_ticks(self):
        client = await self.serve(load=True)
        self.assertIn(b"Rat", self.batch)
        tick = await client.receive()
        moves = [tick[i : i + 12] for i in range(0, 20 * 12, 12)]
        self.assertTrue(all(move[0] == 109 for move in moves), tick.hex())
        self.assertEqual(tick[20 * 12 :][::7], bytes([131]) * 4)
        client.send(b"\x14")
        self.assertEqual(await self.outcome(), 0)


class DemoScript(unittest.TestCase):
    def test_documents_that_are_refused(self):
        cases = [
            ({"after_login": {}}, "after_login is a list"),
            ({"after_login": [{"pause": -1}]}, "a pause is 0 to 10 seconds"),
            ({"after_login": [{"pause": 11}]}, "a pause is 0 to 10 seconds"),
            ({"after_login": [{"pause": "1"}]}, "a pause is 0 to 10 seconds"),
            ({"after_login": [{"bytes": "zz"}]}, "bytes are hex text"),
            ({"player": {"player_id": 5}}, "unknown keys: player_id"),
            ({"steps": []}, "unknown keys: steps"),
        ]
        for document, error in cases:
            with self.subTest(error=error, document=document):
                with self.assertRaisesRegex(ScenarioError, error):
                    demo_script.parse(document)


class Load(unittest.TestCase):
    def setUp(self):
        self.play = demo.DemoPlay(item_types(), demo_script.Script(), load=True)
        self.messages = ServerMessages(PROFILE, item_types(), self.play.tiles)
        self.messages.map_description(START)

    def moves(self, parts):
        """(from, to, stack position) of each creature move."""
        moves = []
        for part in parts:
            if part[0] == 109:
                r = Reader(part[1:])
                moves.append((r.position(), r.u8(), r.position()))
        return moves

    def test_a_second_of_ticks_moves_creatures_1000_times_and_shows_200_effects(self):
        load = self.play.load
        ticks = round(1 / demo_load.TICK_SECONDS)
        parts = [part for _ in range(ticks) for part in load.tick(self.messages)]
        moves = self.moves(parts)
        self.assertEqual((len(moves), load.counts.moves), (1000, 1000))
        self.assertEqual((len(parts) - len(moves), load.counts.effects), (200, 200))
        for source, stack, target in moves:
            self.assertEqual(stack, 1)
            self.assertEqual(abs(target.x - source.x) + abs(target.y - source.y), 1)
            for p in (source, target):
                self.assertTrue(self.messages.aware.contains(START, p), p)
        # every monster stands on its own tile or the one east of it, and the tiles know it
        for monster in load.monsters:
            self.assertIn(monster.position, (load.home(monster), load.home(monster).moved(1, 0)))
            self.assertIn(monster, self.play.tiles.things(monster.position))

    def test_monsters_out_of_sight_do_not_move(self):
        self.messages.center = Position(1000, 1030, 7)
        parts = self.play.load.tick(self.messages)
        self.assertEqual(self.moves(parts), [])
        self.assertEqual(len(parts), 4)


async def start_demo(directory, *options):
    """The demo server as a process on the sample's manifest, its key made for the run; returns
    the process and its info file's fields."""
    info = Path(directory) / "demo.info"
    process = await asyncio.create_subprocess_exec(
        sys.executable, str(REPOSITORY / "tools" / "gameserver"), "--demo", "--info", str(info), "--manifest",
        str(sample_manifest()), *options, stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.STDOUT)
    return process, await wait_for_info(info)


class DemoCommandLine(unittest.IsolatedAsyncioTestCase):
    async def asyncSetUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)

    async def finish(self, process):
        try:
            output, _ = await asyncio.wait_for(process.communicate(), 10)
        finally:
            if process.returncode is None:
                process.kill()
                await process.wait()
        return output.decode()

    async def test_the_info_file_holds_the_key_of_this_run(self):
        process, fields = await start_demo(self.directory.name)
        self.assertEqual(int(fields["pid"]), process.pid)
        self.assertEqual((fields["account"], fields["character"], fields["world"]), ("demo", "Hero", "Demo"))
        self.assertEqual(tuple(int(fields[f"start_{axis}"]) for axis in "xyz"), tuple(START))
        # only the public half is there, and it is not the repository's test key
        self.assertEqual(sorted(fields), sorted(["host", "port", "pid", "rsa_n", "rsa_e", "account", "character",
                                                 "world", "start_x", "start_y", "start_z"]))
        public = RsaKey(int(fields["rsa_n"]), int(fields["rsa_e"]), None)
        self.assertNotEqual(public.public(), test_key().public())
        self.assertEqual(public.n.bit_length(), 1024)
        client = TestClient(PROFILE, public)
        await client.connect(int(fields["port"]))
        await client.login(demo_world.ACCOUNT, demo_world.PASSWORD, demo_world.CHARACTER)
        self.assertEqual((await client.receive())[0], 10)
        client.send(b"\x14")
        output = await self.finish(process)
        await client.close()
        self.assertEqual(process.returncode, 0, output)
        self.assertIn("login accepted", output)
        for secret in (demo_world.PASSWORD, fields["rsa_n"], str(client.xtea_key[0])):
            self.assertNotIn(secret, output)

    async def test_it_ends_when_the_watched_process_has_ended(self):
        watched = await asyncio.create_subprocess_exec("sleep", "30")
        try:
            process, _ = await start_demo(self.directory.name, "--watch-pid", str(watched.pid), "--key",
                                          str(REPOSITORY / "tests" / "net" / "RsaTestKey.h"))
        finally:
            watched.kill()
            await watched.wait()
        output = await self.finish(process)
        self.assertIn(f"process {watched.pid} has ended, so does the server", output)

    async def test_a_script_it_cannot_read_is_a_usage_error(self):
        script = Path(self.directory.name) / "script.json"
        script.write_text(json.dumps({"after_login": [{"message": "no_such_builder"}]}))
        process = await asyncio.create_subprocess_exec(
            sys.executable, str(REPOSITORY / "tools" / "gameserver"), "--demo", "--info",
            str(Path(self.directory.name) / "i"), "--manifest", str(sample_manifest()), "--script", str(script),
            stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.STDOUT)
        output = await self.finish(process)
        self.assertEqual(process.returncode, 2)
        self.assertIn("after_login[0][0]: a message names one of the builders", output)
