"""A client for the server's tests, written from the client's rules: it builds its login packet
field by field as the client does and speaks the framing of its profile over loopback."""

import asyncio
import secrets
import struct

from framing import Framing, read_payload
from profiles import Feature

TIMEOUT = 10.0


def string(text):
    data = text.encode("latin-1")
    return struct.pack("<H", len(data)) + data


def login_packet(profile, key, account, password, character, challenge=(0, 0), xtea_key=(1, 2, 3, 4),
                 os=11, extended=""):
    """Client opcode 10 with the fields of its profile; the block encrypted when the version
    has XTEA, else in the clear and padded to the key size."""
    head = struct.pack("<BHH", 10, os, profile.protocol_version)
    if profile.version > 979:
        head += struct.pack("<IB", profile.version, 0)
    block = b"\x00"
    if profile.xtea:
        block += struct.pack("<4IB", *xtea_key, 0)
    if profile.has(Feature.GameAccountAsText):
        block += string(account)
    else:
        block += struct.pack("<I", int(account) if account.isdigit() else 0)
    block += string(character) + string(password)
    if profile.challenge:
        block += struct.pack("<IB", *challenge)
    if extended:
        block += string(extended)
    block += bytes(max(0, key.size - len(block)))
    if profile.xtea:
        block = key.encrypt(block)
    return head + block


class TestClient:
    def __init__(self, profile, key):
        self.profile = profile
        self.key = key
        self.framing = Framing(checksum=profile.checksum)
        self.xtea_key = tuple(secrets.randbits(32) for _ in range(4))
        self._first = True
        self.reader = self.writer = None

    async def connect(self, port):
        self.reader, self.writer = await asyncio.open_connection("127.0.0.1", port)

    async def receive(self, timeout=TIMEOUT):
        """The body of the next server message, without the first message's size field (which
        it checks); None when the server closed the connection."""
        payload = await read_payload(self.reader, timeout)
        if payload is None:
            return None
        body = self.framing.unpack(payload)
        if self._first and self.profile.first_message_sized:
            (size,) = struct.unpack_from("<H", body)
            assert size == len(body) - 2, f"first message says {size} bytes, has {len(body) - 2}"
            body = body[2:]
        self._first = False
        return body

    def send(self, body):
        self.writer.write(self.framing.pack(body))

    async def login(self, account, password, character, **fields):
        """Answers the challenge (when the profile has one) with the login packet, then turns
        XTEA on; returns the challenge."""
        challenge = (0, 0)
        if self.profile.challenge:
            body = await self.receive()
            assert body[0] == 31, f"first server message is opcode {body[0]}, not the challenge"
            challenge = struct.unpack_from("<IB", body, 1)
        self.send(login_packet(self.profile, self.key, account, password, character, challenge, self.xtea_key,
                               **fields))
        if self.profile.xtea:
            self.framing.enable_xtea(self.xtea_key)
        return challenge

    async def close(self):
        if self.writer:
            self.writer.close()
            try:
                await self.writer.wait_closed()
            except ConnectionError:
                pass
