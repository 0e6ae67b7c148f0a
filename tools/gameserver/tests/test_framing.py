import asyncio
import struct
import unittest

from framing import FrameError, Framing, adler32, read_payload, xtea_decipher, xtea_encipher

# the key of the client's own framing tests
KEY = (0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210)
PUBLISHED_KEY = (0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F)

# (key, plain words, cipher words): the published vectors the client's cipher is tested on
XTEA_VECTORS = [
    (PUBLISHED_KEY, (0x41424344, 0x45464748), (0x497DF3D0, 0x72612CB5)),
    (PUBLISHED_KEY, (0x41414141, 0x41414141), (0xE78F2D13, 0x744341D8)),
    (PUBLISHED_KEY, (0x5A5B6E27, 0x8948D77F), (0x41414141, 0x41414141)),
    ((0, 0, 0, 0), (0x41424344, 0x45464748), (0xA0390589, 0xF8B8EFA5)),
    ((0, 0, 0, 0), (0x70E1225D, 0x6E4E7655), (0x41414141, 0x41414141)),
    ((0, 0, 0, 0), (0, 0), (0xDEE9D4D8, 0xF7131ED9)),
]

# (name, checksum, xtea, body, wire): the frames the client sends and reads for these bodies
WIRE_CASES = [
    ("both on", True, True, b"hello", bytes.fromhex("0c005c045d113082ba35afc78db7")),
    ("both on, two blocks", True, True, b"0123456789",
     bytes.fromhex("14001808 89475e68 f371e500 b1e7b706 8372 6319 6ed4".replace(" ", ""))),
    ("checksum only", True, False, b"abc", bytes.fromhex("07002701 4d02".replace(" ", "")) + b"abc"),
    ("XTEA only", False, True, b"hello", bytes.fromhex("08003082ba35afc78db7")),
    ("both off, empty", False, False, b"", b"\x00\x00"),
]


def block(words):
    return struct.pack("<2I", *words)


class Xtea(unittest.TestCase):
    def test_published_vectors_both_ways(self):
        for key, plain, cipher in XTEA_VECTORS:
            with self.subTest(key=key, plain=plain):
                self.assertEqual(xtea_encipher(block(plain), key), block(cipher))
                self.assertEqual(xtea_decipher(block(cipher), key), block(plain))

    def test_blocks_are_enciphered_each_on_their_own(self):
        data = block((1, 2)) + block((3, 4)) + block((1, 2))
        enciphered = xtea_encipher(data, KEY)
        self.assertEqual(enciphered[:8], enciphered[16:])
        self.assertNotEqual(enciphered[:8], enciphered[8:16])
        self.assertEqual(xtea_decipher(enciphered, KEY), data)

    def test_refuses_partial_blocks_and_bad_keys(self):
        with self.assertRaises(FrameError):
            xtea_encipher(b"1234567", KEY)
        with self.assertRaises(FrameError):
            xtea_encipher(b"12345678", (1, 2, 3))
        with self.assertRaises(FrameError):
            xtea_encipher(b"12345678", (1, 2, 3, 1 << 32))


class Frames(unittest.TestCase):
    def test_adler32_of_a_known_text(self):
        self.assertEqual(adler32(b"Wikipedia"), 0x11E60398)

    def test_packs_and_unpacks_the_client_frames(self):
        for name, checksum, xtea, body, wire in WIRE_CASES:
            with self.subTest(name):
                framing = Framing(checksum, KEY if xtea else None)
                self.assertEqual(framing.pack(body), wire)
                self.assertEqual(framing.unpack(wire[2:]), body)

    def test_unpack_refuses_what_does_not_check_out(self):
        both = Framing(True, KEY)
        xtea = Framing(False, KEY)
        good = both.pack(b"hello")[2:]
        cases = [
            ("checksum differs", both, good[:4] + bytes([good[4] ^ 1]) + good[5:], "checksum"),
            ("too short for a checksum", both, b"\x01\x02\x03", "too short"),
            ("not whole blocks", xtea, bytes(12), "not whole blocks"),
            ("no blocks at all", xtea, b"", "not whole blocks"),
            ("inner size past the blocks", xtea, xtea_encipher(struct.pack("<H", 7) + bytes(6), KEY), "exceeds"),
        ]
        for name, framing, payload, error in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(FrameError, error):
                    framing.unpack(payload)

    def test_inner_size_cuts_the_padding(self):
        payload = xtea_encipher(struct.pack("<H", 6) + b"sixsix", KEY)
        self.assertEqual(Framing(False, KEY).unpack(payload), b"sixsix")

    def test_the_largest_body_fits_and_one_byte_more_is_refused(self):
        # what the u16 size leaves after the checksum, the inner size and the padding, and the
        # frame's length then
        cases = [("plain", Framing(), 65535, 65537), ("checksum", Framing(True), 65531, 65537),
                 ("XTEA", Framing(False, KEY), 65526, 65530), ("both", Framing(True, KEY), 65526, 65534)]
        for name, framing, largest, frame in cases:
            with self.subTest(name):
                self.assertEqual(len(framing.pack(bytes(largest))), frame)
                with self.assertRaises(FrameError):
                    framing.pack(bytes(largest + 1))


class ReadPayload(unittest.TestCase):
    def read(self, data):
        async def run():
            reader = asyncio.StreamReader()
            reader.feed_data(data)
            reader.feed_eof()
            return await read_payload(reader, 1.0)

        return asyncio.run(run())

    def test_reads_one_message_and_knows_a_clean_end(self):
        self.assertEqual(self.read(b"\x03\x00abcdef"), b"abc")
        self.assertIsNone(self.read(b""))

    def test_an_end_inside_a_message_is_an_error(self):
        for data in (b"\x03", b"\x03\x00ab"):
            with self.subTest(data=data):
                with self.assertRaises(FrameError):
                    self.read(data)


if __name__ == "__main__":
    unittest.main()
