"""Whatever bytes a client sends, the readers answer with their own errors, never another."""

import random
import struct
import unittest

from client_messages import decode
from framing import FrameError, Framing, adler32
from login import LoginError, decode_login
from profiles import Profile
from tests.fixtures import test_key
from tests.loopback_client import login_packet

ROUNDS = 400
VERSIONS = (760, 840, 860, 1000)


class HostileInput(unittest.TestCase):
    def setUp(self):
        # one seed: a failure comes back the same on every run
        self.random = random.Random(44)

    def noise(self, largest):
        return self.random.randbytes(self.random.randrange(largest))

    def test_login_packets(self):
        key = test_key()
        for version in VERSIONS:
            profile = Profile(version)
            good = login_packet(profile, key, "1", "pw", "Hero", (1, 2))
            head = len(good) - key.size
            for _ in range(ROUNDS):
                cut = self.random.randrange(len(good) + 1)
                # noise, a cut packet with noise after, a cut packet, a block of noise of the right size
                for body in (self.noise(300), good[:cut] + self.noise(200), bytes([10]) + good[1:cut],
                             good[:head] + self.random.randbytes(key.size)):
                    with self.subTest(version=version, body=body.hex()):
                        try:
                            decode_login(body, profile, key)
                        except LoginError:
                            pass

    def test_client_messages(self):
        for version in VERSIONS:
            profile = Profile(version)
            for _ in range(ROUNDS):
                body = bytes([self.random.randrange(256)]) + self.noise(40)
                message = decode(body, profile)
                self.assertEqual(message.size, len(body))

    def test_frames(self):
        framings = [Framing(), Framing(True), Framing(False, (1, 2, 3, 4)), Framing(True, (1, 2, 3, 4))]
        for framing in framings:
            for _ in range(ROUNDS):
                payload = self.noise(64)
                if framing.checksum and self.random.random() < 0.5:
                    payload = struct.pack("<I", adler32(payload[4:])) + payload[4:]
                try:
                    framing.unpack(payload)
                except FrameError:
                    pass


if __name__ == "__main__":
    unittest.main()
