"""Framing of the game protocol: the size, the optional Adler-32 checksum and optional XTEA.

One framed message is a u16 size, then (checksum on) the Adler-32 of everything after it, then
the payload: the body itself, or (XTEA on) whole 8-byte blocks that deciphered hold a u16 inner
size, the body and zero padding. XTEA is the published cipher, 32 cycles, each block on its own.
"""

import asyncio
import struct
import zlib

XTEA_DELTA = 0x9E3779B9
XTEA_CYCLES = 32
BLOCK = 8
MASK = 0xFFFFFFFF
MAX_FRAME = 0xFFFF


class FrameError(ValueError):
    """A message that cannot be framed, or a received one that does not check out."""


def adler32(data):
    return zlib.adler32(data) & MASK


def _check_key(key):
    if len(key) != 4 or not all(0 <= word <= MASK for word in key):
        raise FrameError("an XTEA key is four 32-bit words")


def _blocks(data):
    if len(data) % BLOCK:
        raise FrameError(f"XTEA works on whole 8-byte blocks, not {len(data)} bytes")
    return struct.unpack(f"<{len(data) // 4}I", data)


def xtea_encipher(data, key):
    _check_key(key)
    words = list(_blocks(data))
    for i in range(0, len(words), 2):
        v0, v1, total = words[i], words[i + 1], 0
        for _ in range(XTEA_CYCLES):
            v0 = (v0 + ((((v1 << 4) ^ (v1 >> 5)) + v1) ^ (total + key[total & 3]))) & MASK
            total = (total + XTEA_DELTA) & MASK
            v1 = (v1 + ((((v0 << 4) ^ (v0 >> 5)) + v0) ^ (total + key[(total >> 11) & 3]))) & MASK
        words[i], words[i + 1] = v0, v1
    return struct.pack(f"<{len(words)}I", *words)


def xtea_decipher(data, key):
    _check_key(key)
    words = list(_blocks(data))
    for i in range(0, len(words), 2):
        v0, v1, total = words[i], words[i + 1], (XTEA_DELTA * XTEA_CYCLES) & MASK
        for _ in range(XTEA_CYCLES):
            v1 = (v1 - ((((v0 << 4) ^ (v0 >> 5)) + v0) ^ (total + key[(total >> 11) & 3]))) & MASK
            total = (total - XTEA_DELTA) & MASK
            v0 = (v0 - ((((v1 << 4) ^ (v1 >> 5)) + v1) ^ (total + key[total & 3]))) & MASK
        words[i], words[i + 1] = v0, v1
    return struct.pack(f"<{len(words)}I", *words)


class Framing:
    """The switches of one connection, the same in both directions: checksum on or off, and
    the XTEA key (None while XTEA is off). Both only ever go on."""

    def __init__(self, checksum=False, key=None):
        self.checksum = checksum
        self.key = None
        if key is not None:
            self.enable_xtea(key)

    def enable_xtea(self, key):
        _check_key(key)
        self.key = tuple(key)

    def pack(self, body):
        """The wire bytes of one message with this body."""
        payload = bytes(body)
        if self.key is not None:
            if len(payload) > MAX_FRAME:
                raise FrameError(f"a body of {len(payload)} bytes does not fit one message")
            inner = struct.pack("<H", len(payload)) + payload
            inner += bytes(-len(inner) % BLOCK)
            payload = xtea_encipher(inner, self.key)
        if self.checksum:
            payload = struct.pack("<I", adler32(payload)) + payload
        if len(payload) > MAX_FRAME:
            raise FrameError(f"a body of {len(body)} bytes does not fit one message")
        return struct.pack("<H", len(payload)) + payload

    def unpack(self, payload):
        """The body of a received message, given the bytes after its size."""
        if self.checksum:
            if len(payload) < 4:
                raise FrameError("message too short for its checksum")
            (received,) = struct.unpack_from("<I", payload)
            payload = payload[4:]
            if received != adler32(payload):
                raise FrameError("message with invalid checksum")
        if self.key is None:
            return bytes(payload)
        if not payload or len(payload) % BLOCK:
            raise FrameError(f"encrypted message of {len(payload)} bytes is not whole blocks")
        plain = xtea_decipher(payload, self.key)
        (inner,) = struct.unpack_from("<H", plain)
        if inner + 2 > len(plain):
            raise FrameError(f"decrypted size {inner} exceeds the {len(plain) - 2} bytes received")
        return plain[2 : 2 + inner]


async def read_payload(reader: asyncio.StreamReader, timeout):
    """The bytes after the size of the next message; None when the peer closed between
    messages. Raises asyncio.TimeoutError after timeout seconds without a whole message."""

    async def whole():
        try:
            header = await reader.readexactly(2)
        except asyncio.IncompleteReadError as error:
            if error.partial:
                raise FrameError("connection closed inside a message size") from None
            return None
        (size,) = struct.unpack("<H", header)
        try:
            return await reader.readexactly(size)
        except asyncio.IncompleteReadError:
            raise FrameError(f"connection closed inside a message of {size} bytes") from None

    return await asyncio.wait_for(whole(), timeout)
