import struct
import unittest

import rsakey
from login import Account, LoginError, LoginRequest, decode_login
from profiles import Profile
from tests.fixtures import test_key
from tests.loopback_client import login_packet

KEY_WORDS = (0x11111111, 0x22222222, 0x33333333, 0x44444444)


class Decoding(unittest.TestCase):
    def test_packets_of_each_profile(self):
        # (version, account sent, account read, challenge sent, challenge read, extended data)
        cases = [
            (760, "1234", "1234", (0, 0), None, ""),
            (760, "hero", "0", (0, 0), None, ""),
            (840, "hero", "hero", (0, 0), None, ""),
            (860, "hero", "hero", (1700000000, 77), (1700000000, 77), ""),
            (860, "hero", "hero", (5, 6), (5, 6), "extra text"),
            (1000, "hero", "hero", (9, 255), (9, 255), ""),
        ]
        key = test_key()
        for version, account, read_account, challenge, read_challenge, extended in cases:
            with self.subTest(version=version, account=account):
                profile = Profile(version)
                body = login_packet(profile, key, account, "secret", "Hero Name", challenge, KEY_WORDS,
                                    os=11, extended=extended)
                request = decode_login(body, profile, key)
                self.assertEqual((request.os, request.protocol_version, request.client_version), (11, version, version))
                self.assertEqual((request.account, request.character, request.password),
                                 (read_account, "Hero Name", "secret"))
                self.assertEqual(request.xtea_key, KEY_WORDS if version > 769 else None)
                self.assertEqual(request.challenge, read_challenge)
                self.assertEqual(request.extended, extended)

    def test_a_clear_block_byte_by_byte(self):
        # version 760: no XTEA, the block in the clear with its account number; no key, no padding
        body = (bytes([10]) + struct.pack("<HH", 2, 760) + b"\x00" + struct.pack("<I", 4321)
                + b"\x02\x00Al" + b"\x03\x00pwd")
        request = decode_login(body, Profile(760))
        self.assertEqual((request.os, request.account, request.character, request.password), (2, "4321", "Al", "pwd"))

    def test_packets_that_cannot_be_read(self):
        key = test_key()
        profile = Profile(860)
        good = login_packet(profile, key, "hero", "secret", "Hero", (1, 2), KEY_WORDS)
        keys = b"\x00" + struct.pack("<4IB", *KEY_WORDS, 0)
        fields = keys + b"\x04\x00hero\x04\x00Hero\x06\x00secret" + struct.pack("<IB", 1, 2)

        def sealed(block):
            return good[:5] + key.encrypt(block + bytes(key.size - len(block)))

        cases = {
            "not a login opcode": (bytes([11]) + good[1:], key, "not a login packet"),
            "block cut short": (good[:-1], key, "not one RSA block"),
            "no server key": (good, None, "no RSA key"),
            "another key": (good, rsakey.generate(), "zero byte"),
            "a block not below the modulus": (good[:5] + b"\xff" * key.size, key, "modulus"),
            "header cut short": (good[:3], key, "too short"),
            "the block as it should be": (sealed(fields), key, None),
            "stray bytes after the fields": (sealed(fields + b"\x00\x00\x07"), key, "not padding"),
            "a name longer than the block": (sealed(keys + b"\xff\x00"), key, "too short"),
        }
        for name, (body, server_key, error) in cases.items():
            with self.subTest(name):
                if error is None:
                    self.assertEqual(decode_login(body, profile, server_key).password, "secret")
                    continue
                with self.assertRaisesRegex(LoginError, error):
                    decode_login(body, profile, server_key)

    def test_the_text_of_a_request_holds_no_secret(self):
        request = LoginRequest(11, 860, 860, "hero", "Hero", "secret", KEY_WORDS, (1, 2))
        text = repr(request) + str(request)
        for secret in ("secret", "hero", str(KEY_WORDS[0]), "11111111"):
            self.assertNotIn(secret, text)


class Accounts(unittest.TestCase):
    def test_refusals(self):
        account = Account("hero", "secret", "Hero")

        def request(name="hero", password="secret", character="Hero", challenge=(1, 2)):
            return LoginRequest(11, 860, 860, name, character, password, KEY_WORDS, challenge)

        cases = [
            ("all right", request(), None),
            ("wrong password", request(password="secreT"), "password"),
            ("wrong account", request(name="villain"), "password"),
            ("another character", request(character="Other"), "Character"),
            ("challenge not echoed", request(challenge=(1, 3)), "challenge"),
        ]
        for name, login, refusal in cases:
            with self.subTest(name):
                text = account.refusal(login, (1, 2))
                if refusal is None:
                    self.assertIsNone(text)
                else:
                    self.assertIn(refusal, text)
        self.assertNotIn("secret", repr(account))


if __name__ == "__main__":
    unittest.main()
