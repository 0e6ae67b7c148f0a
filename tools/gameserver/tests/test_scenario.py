import asyncio
import json
import os
import socket
import struct
import sys
import tempfile
import unittest
from pathlib import Path

import scenario
from profiles import Profile
from server import GameServer
from tests.fixtures import GROUND, REPOSITORY, TEST_KEY_HEADER, item_types, test_key
from tests.loopback_client import TestClient

HERO = 0x10000001
PASSWORD = "pass-word-7"
# how often a test looks for the info file, and how many times at most
POLL_SECONDS = 0.005
POLL_ROUNDS = 2000


def document(version=860, steps=(), **extra):
    doc = {
        "profile": version,
        "account": {"name": "4321", "password": PASSWORD, "character": "Hero"},
        "player": {"player_id": HERO, "beat": 50, "can_report_bugs": True},
        "limits": {"run_seconds": 20, "read_seconds": 5, "ping_seconds": 0},
        "tiles": [{"from": [90, 90, 7], "to": [110, 110, 7], "things": [{"item": GROUND}]},
                  {"position": [100, 100, 7],
                   "things": [{"item": GROUND}, {"creature": {"id": HERO, "name": "Hero"}}]}],
        "entry": [{"message": "map_description", "center": [100, 100, 7]}],
        "steps": list(steps),
    }
    doc.update(extra)
    return doc


async def wait_for_info(path):
    for _ in range(POLL_ROUNDS):
        if path.exists():
            return dict(line.split(" ", 1) for line in path.read_text().splitlines())
        await asyncio.sleep(POLL_SECONDS)
    raise AssertionError("the server wrote no info file")


class Loopback(unittest.IsolatedAsyncioTestCase):
    async def asyncSetUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.servers = 0

    async def serve(self, doc):
        """Starts a server on the document, with an info file of its own; returns a client of
        its profile."""
        self.servers += 1
        self.info = Path(self.directory.name) / f"server-{self.servers}.info"
        config = scenario.parse(doc)
        self.server = asyncio.create_task(GameServer(config, test_key(), item_types()).run(str(self.info)))
        self.port = int((await wait_for_info(self.info))["port"])
        client = TestClient(config.profile, test_key())
        await client.connect(self.port)
        self.addAsyncCleanup(client.close)
        return client

    async def outcome(self):
        return await asyncio.wait_for(self.server, 10)

    async def test_a_scenario_played_at_860(self):
        steps = [
            {"send": [{"message": "talk", "name": "Npc", "mode": 1, "text": "hello", "position": [100, 100, 7]}]},
            {"expect": "talk", "fields": {"mode": 1, "text": "hi"}},
            {"send": [{"message": "magic_effect", "position": [100, 100, 7], "effect": 1}, {"bytes": "1e"}]},
            {"expect": 30},
            {"expect": "logout", "body": "14"},
        ]
        client = await self.serve(document(860, steps))
        with self.assertLogs("gameserver", "INFO") as logs:
            await client.login("4321", PASSWORD, "Hero")
            batch = await client.receive()
            self.assertEqual(batch[:8].hex(" "), "0a 01 00 00 10 32 00 01")
            self.assertEqual(batch[8:14], bytes([100]) + struct.pack("<HHB", 100, 100, 7))
            talk = await client.receive()
            self.assertEqual(talk[0], 170)
            self.assertIn(b"hello", talk)
            client.send(bytes.fromhex("96 01 02 00 68 69"))
            self.assertEqual((await client.receive()).hex(" "), "83 64 00 64 00 07 01 1e")
            client.send(b"\x1e")
            client.send(b"\x14")
            self.assertIsNone(await client.receive())
            self.assertEqual(await self.outcome(), 0)
        text = "\n".join(logs.output)
        self.assertIn("client message 150 (talk), 6 bytes", text)
        self.assertIn("all 5 steps done", text)
        for secret in (PASSWORD, "4321", str(client.xtea_key[0])):
            self.assertNotIn(secret, text)

    async def test_a_client_message_unlike_the_expected_fails_the_scenario(self):
        # (expect step, what the client sends, the failure)
        cases = [
            ({"expect": "talk", "fields": {"text": "hi"}}, "96 01 02 00 68 6f",
             "client message 150 (talk) has text 'ho', not 'hi'"),
            ({"expect": 150, "body": "960102006869"}, "96 01 02 00 68 6f",
             "client message 150 is 96010200686f, not 960102006869"),
            ({"expect": "talk"}, "96 01 02 00 68", "client message 150 (talk) cannot be read"),
            ({"expect": "talk"}, "14", "the client logged out while client message 150 was awaited"),
        ]
        for step, sent, failure in cases:
            with self.subTest(failure):
                client = await self.serve(document(860, [step]))
                with self.assertLogs("gameserver", "INFO") as logs:
                    await client.login("4321", PASSWORD, "Hero")
                    await client.receive()
                    client.send(bytes.fromhex(sent))
                    self.assertIsNone(await client.receive())
                    self.assertEqual(await self.outcome(), 1)
                self.assertIn(f"step 1 failed: {failure}", "\n".join(logs.output))

    async def test_a_wrong_password_gets_a_login_error_and_the_end(self):
        client = await self.serve(document(860))
        with self.assertLogs("gameserver", "INFO") as logs:
            await client.login("4321", PASSWORD + "x", "Hero")
            answer = await client.receive()
            self.assertEqual(answer[0], 20)
            self.assertIn(b"password is not correct", answer)
            self.assertIsNone(await client.receive())
            self.assertEqual(await self.outcome(), 1)
        self.assertNotIn(PASSWORD, "\n".join(logs.output))

    async def test_a_client_of_another_version_is_refused(self):
        client = await self.serve(document(860))
        client.profile = Profile(861)
        await client.login("4321", PASSWORD, "Hero")
        answer = await client.receive()
        self.assertEqual(answer[0], 20)
        self.assertIn(b"version 860", answer)
        self.assertEqual(await self.outcome(), 1)

    async def test_pending_game_at_1000(self):
        client = await self.serve(document(1000, [{"expect": "logout"}]))
        await client.login("4321", PASSWORD, "Hero")
        login = await client.receive()
        self.assertEqual((login[0], login[-1]), (23, 10))
        client.send(b"\x0f")
        entered = await client.receive()
        self.assertEqual(entered[:2], bytes([15, 100]))
        client.send(b"\x14")
        self.assertIsNone(await client.receive())
        self.assertEqual(await self.outcome(), 0)

    async def test_760_speaks_in_the_clear(self):
        client = await self.serve(document(760, [{"expect": "logout"}]))
        await client.login("4321", PASSWORD, "Hero")
        payload = await asyncio.wait_for(client.reader.readexactly(2), 5)
        (size,) = struct.unpack("<H", payload)
        body = await client.reader.readexactly(size)
        self.assertEqual(body[:5], bytes([10]) + struct.pack("<I", HERO))
        client.send(b"\x14")
        self.assertEqual(await self.outcome(), 0)

    async def test_pings_both_ways_and_the_close_step(self):
        doc = document(860, [{"expect": "ping_answer"}, {"close": True}])
        doc["limits"]["ping_seconds"] = 0.01
        client = await self.serve(doc)
        await client.login("4321", PASSWORD, "Hero")
        await client.receive()
        client.send(b"\x1d")
        answers = [await client.receive(), await client.receive()]
        # the server's own ping and the answer to the client's, in either order
        self.assertEqual(sorted(answers), [b"\x1d", b"\x1e"])
        client.send(b"\x1e")
        # the close step follows the answer; a ping may come first, then the end
        pings = []
        for _ in range(10):
            body = await client.receive()
            if body is None:
                break
            pings.append(body)
        self.assertEqual(pings, [b"\x1e"] * len(pings))
        self.assertLessEqual(len(pings), 1)
        self.assertEqual(await self.outcome(), 0)

    async def test_a_client_that_goes_before_its_login_ends_its_session(self):
        for abort in (False, True):
            with self.subTest(abort=abort):
                client = await self.serve(document(860))
                with self.assertLogs("gameserver", "INFO") as logs:
                    await client.receive()
                    if abort:
                        # a reset instead of an orderly close
                        client.writer.get_extra_info("socket").setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                                                          struct.pack("ii", 1, 0))
                    await client.close()
                    self.assertEqual(await self.outcome(), 1)
                text = "\n".join(logs.output)
                self.assertIn("the connection broke" if abort else "the client went before its login packet", text)

    async def test_connections_past_the_limit_are_refused(self):
        client = await self.serve(document(860, [{"expect": "logout"}]))
        second = TestClient(Profile(860), test_key())
        with self.assertLogs("gameserver", "INFO") as logs:
            await second.connect(self.port)
            self.addAsyncCleanup(second.close)
            self.assertEqual(await asyncio.wait_for(second.reader.read(), 5), b"")
        self.assertIn("connection refused", "\n".join(logs.output))
        await client.login("4321", PASSWORD, "Hero")
        await client.receive()
        client.send(b"\x14")
        self.assertEqual(await self.outcome(), 0)

    async def test_the_run_time_ends_a_server_nobody_plays_with(self):
        self.info = Path(self.directory.name) / "server.info"
        doc = document(860)
        doc["limits"]["run_seconds"] = 0.1
        config = scenario.parse(doc)
        with self.assertLogs("gameserver", "INFO") as logs:
            self.assertEqual(await GameServer(config, test_key(), item_types()).run(str(self.info)), 1)
        self.assertIn("run time of 0.1 s is over", "\n".join(logs.output))


class Parsing(unittest.TestCase):
    def test_documents_that_are_refused(self):
        def changed(**changes):
            doc = document()
            doc.update(changes)
            return doc

        cases = {
            "unknown key": (changed(extra=1), "unknown keys: extra"),
            "no account": ({k: v for k, v in document().items() if k != "account"}, "lacks: account"),
            "no builder of that name": (changed(entry=[{"message": "teleport"}]), "names one of the builders"),
            "no such argument": (changed(entry=[{"message": "talk", "nam": "A"}]), "talk:"),
            "a bad position": (changed(entry=[{"message": "map_description", "center": [1, 2]}]), "three integers"),
            "bytes not hex": (changed(entry=[{"bytes": "xyz"}]), "hex"),
            "two kinds in a step": (changed(steps=[{"send": [], "close": True}]), "one of send, expect or close"),
            "an unknown client message": (changed(steps=[{"expect": "dance"}]), "no client message"),
            "an opcode out of range": (changed(steps=[{"expect": 300}]), "names a client opcode"),
            "a version out of range": (changed(profile=1100), "profile"),
            "no connections": (changed(limits={"connections": 0}), "limits"),
            "a text run time": (changed(limits={"run_seconds": "long"}), "limits"),
            "a password beyond Latin-1": (changed(account={"name": "1", "password": "\u20ac", "character": "A"}),
                                          "Latin-1"),
            "an area over two floors": (changed(tiles=[{"from": [1, 1, 7], "to": [2, 2, 6], "things": []}]),
                                        "one floor"),
            "a thing of no kind": (changed(tiles=[{"position": [1, 1, 7], "things": [{"monster": 1}]}]), "a thing is"),
        }
        for name, (doc, error) in cases.items():
            with self.subTest(name):
                with self.assertRaisesRegex(scenario.ScenarioError, error):
                    scenario.parse(doc)


class CommandLine(unittest.IsolatedAsyncioTestCase):
    async def test_runs_a_scenario_file_and_says_where_it_listens(self):
        with tempfile.TemporaryDirectory() as directory:
            path = Path(directory) / "scenario.json"
            # the manifest is found beside the scenario
            path.write_text(json.dumps(document(860, [{"expect": "logout"}], manifest="things.json")))
            (Path(directory) / "things.json").write_text(json.dumps({"items": [{"id": GROUND, "flags": []}]}))
            info = Path(directory) / "server.info"
            process = await asyncio.create_subprocess_exec(
                sys.executable, str(REPOSITORY / "tools" / "gameserver"), "--info", str(info), "--scenario", str(path),
                "--key", str(TEST_KEY_HEADER), stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.STDOUT)
            try:
                fields = await wait_for_info(info)
                self.assertEqual(fields["host"], "127.0.0.1")
                self.assertEqual(int(fields["pid"]), process.pid)
                self.assertEqual((int(fields["rsa_n"]), int(fields["rsa_e"])), test_key().public())
                client = TestClient(Profile(860), test_key())
                await client.connect(int(fields["port"]))
                await client.login("4321", PASSWORD, "Hero")
                await client.receive()
                client.send(b"\x14")
                output, _ = await asyncio.wait_for(process.communicate(), 10)
                await client.close()
            finally:
                if process.returncode is None:
                    process.kill()
                    await process.wait()
            self.assertEqual(process.returncode, 0, output.decode())
            self.assertIn(b"login accepted", output)
            self.assertNotIn(PASSWORD.encode(), output)
            self.assertEqual(sorted(os.listdir(directory)), ["scenario.json", "server.info", "things.json"])

    async def test_a_bad_scenario_is_a_usage_error(self):
        with tempfile.TemporaryDirectory() as directory:
            path = Path(directory) / "scenario.json"
            path.write_text("{}")
            process = await asyncio.create_subprocess_exec(
                sys.executable, str(REPOSITORY / "tools" / "gameserver"), "--info", str(Path(directory) / "i"),
                "--scenario", str(path), stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.STDOUT)
            output, _ = await asyncio.wait_for(process.communicate(), 10)
        self.assertEqual(process.returncode, 2)
        self.assertIn(b"scenario lacks: account, player, profile", output)


if __name__ == "__main__":
    unittest.main()
