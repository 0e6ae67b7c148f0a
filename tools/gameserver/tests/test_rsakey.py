import secrets
import tempfile
import unittest
from pathlib import Path

import rsakey
from tests.fixtures import TEST_KEY_HEADER, test_key


def random_block(key):
    """A block as the client makes one: a zero byte first, so it is below the modulus."""
    return b"\x00" + secrets.token_bytes(key.size - 1)


class Keys(unittest.TestCase):
    def test_the_repository_test_key_is_read_and_works_both_ways(self):
        key = test_key()
        self.assertEqual(key.n.bit_length(), 1024)
        self.assertEqual(key.e, 65537)
        self.assertEqual(key.size, 128)
        block = random_block(key)
        encrypted = key.encrypt(block)
        self.assertNotEqual(encrypted, block)
        self.assertEqual(key.decrypt(encrypted), block)

    def test_an_own_key_has_1024_bits_works_and_is_new_each_time(self):
        key = rsakey.generate()
        self.assertEqual(key.n.bit_length(), 1024)
        for _ in range(3):
            block = random_block(key)
            self.assertEqual(key.decrypt(key.encrypt(block)), block)
        self.assertNotEqual(rsakey.generate().n, key.n)

    def test_blocks_of_another_size_or_not_below_the_modulus_are_refused(self):
        key = test_key()
        for block in (bytes(127), bytes(129), b"\xff" * 128):
            with self.subTest(size=len(block)):
                with self.assertRaises(rsakey.RsaError):
                    key.decrypt(block)

    def test_the_text_of_a_key_shows_no_part_of_it(self):
        key = test_key()
        self.assertNotIn(str(key.n)[:12], repr(key))
        self.assertEqual(repr(key), "RsaKey(1024 bits)")


class MillerRabin(unittest.TestCase):
    def test_primes_and_composites(self):
        primes = [2, 3, 5, 7919, 2**61 - 1, 2**127 - 1]
        # Carmichael numbers fool the Fermat test; the last is 2^67 - 1 = 193707721 * 761838257287
        composites = [0, 1, 4, 561, 41041, 825265, 2**61 + 1, 193707721 * 761838257287]
        for n in primes:
            self.assertTrue(rsakey.is_probable_prime(n), n)
        for n in composites:
            self.assertFalse(rsakey.is_probable_prime(n), n)


class Headers(unittest.TestCase):
    def header(self, text):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        path = Path(directory.name) / "Key.h"
        path.write_text(text)
        return path

    def test_parts_that_make_no_key_are_refused(self):
        text = TEST_KEY_HEADER.read_text()
        broken = {
            "no public key": text.replace("rsaSetPublicKey", "rsaSetSomething"),
            "a prime changed": text.replace('"116875807916584627', '"116875807916584629', 1),
            "a part not a number": text.replace('"65537"', '"x"'),
        }
        for name, body in broken.items():
            with self.subTest(name):
                with self.assertRaises(rsakey.RsaError):
                    rsakey.load_header(self.header(body))


if __name__ == "__main__":
    unittest.main()
