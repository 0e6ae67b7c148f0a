"""One client's connection: the login flow of its profile, then a play (a scenario's steps, or
the demo) over framed messages, with the server's pings and the answers to the client's.

The login flow: the challenge (with feature 3), the login packet checked against the account,
then one batch (the login message and the entry messages) encrypted with the client's key. A
logout or the client going ends the connection. Every decrypted client message is logged by
opcode and size; the login packet only by its outcome, never by content.
"""

import asyncio
import logging
import secrets
import struct
import time
from dataclasses import dataclass

import client_messages
from framing import FrameError, Framing, read_payload
from login import LoginError, decode_login, version_refusal
from messages import ServerMessages
from profiles import Feature

CLIENT_PING = 29
CLIENT_PING_ANSWER = 30
CLIENT_LOGOUT = 20
CLIENT_ENTER_GAME = 15
# at most this many client messages per connection
MAX_MESSAGES = 100000

log = logging.getLogger("gameserver")


class SessionClosed(Exception):
    """The connection ended (the client went, logged out, or the server closed it)."""


class PlayError(Exception):
    """What a play cannot do: a message it cannot build, a client message it does not get."""


@dataclass
class Limits:
    # the whole server's run time
    run_seconds: float = 60.0
    # connections accepted before the server stops listening
    connections: int = 1
    # how long one awaited client message may take
    read_seconds: float = 10.0
    # the pause between the server's pings; 0 sends none
    ping_seconds: float = 1.5


class Session:
    def __init__(self, reader, writer, config, key, items, number):
        self._reader = reader
        self._writer = writer
        self.config = config
        self.profile = config.profile
        self._key = key
        self.number = number
        # what this connection plays: its tiles, its entry messages and the game after them
        self.play = config.make_play(items)
        self.messages = ServerMessages(self.profile, items, self.play.tiles)
        self._framing = Framing(checksum=self.profile.checksum)
        self._first = True
        self._inbox = asyncio.Queue()
        self._closed = False
        self._logged_out = False
        self.pings_sent = 0
        self.pings_answered = 0

    # sending

    async def send(self, parts, quiet=False):
        """One message made of the given message bodies, framed as the connection stands; a
        quiet one (the load mode's many) is not logged."""
        if self._closed or self._logged_out:
            raise SessionClosed("the connection is closed" if self._closed else "the client has logged out")
        body = b"".join(parts)
        if self._first and self.profile.first_message_sized:
            body = struct.pack("<H", len(body)) + body
        self._first = False
        data = self._framing.pack(body)
        if not quiet:
            opcodes = " ".join(str(part[0]) for part in parts if part)
            log.info("session %d: sent %d bytes, opcodes %s", self.number, len(data), opcodes or "none")
        self._writer.write(data)
        try:
            await self._writer.drain()
        except ConnectionError as error:
            self._closed = True
            raise SessionClosed(f"the client went while the server sent ({error})") from None

    # receiving

    async def _next_body(self, timeout):
        payload = await read_payload(self._reader, timeout)
        if payload is None:
            return None
        return self._framing.unpack(payload)

    async def next_message(self, timeout):
        """The next client message in order, or None once the connection is over. Raises
        asyncio.TimeoutError when none comes in time."""
        if self._closed and self._inbox.empty():
            return None
        message = await asyncio.wait_for(self._inbox.get(), timeout)
        if message is None:
            self._closed = True
        return message

    async def _read_messages(self):
        """Logs and queues each client message; answers the client's pings itself."""
        try:
            for _ in range(MAX_MESSAGES):
                body = await self._next_body(self.config.limits.run_seconds)
                if body is None:
                    log.info("session %d: the client closed the connection", self.number)
                    break
                message = client_messages.decode(body, self.profile)
                self._log_message(message)
                if message.opcode == CLIENT_PING and not message.error:
                    await self.send([self.messages.ping_answer()])
                elif message.opcode == CLIENT_PING_ANSWER:
                    self.pings_answered += 1
                self._inbox.put_nowait(message)
                if message.opcode == CLIENT_LOGOUT:
                    log.info("session %d: the client logged out", self.number)
                    self._logged_out = True
                    break
            else:
                log.error("session %d: more than %d client messages, closing", self.number, MAX_MESSAGES)
        except FrameError as error:
            log.error("session %d: %s, closing", self.number, error)
        except (asyncio.TimeoutError, ConnectionError, SessionClosed) as error:
            log.info("session %d: reading ended (%s)", self.number, type(error).__name__)
        self._inbox.put_nowait(None)

    def _log_message(self, message):
        text = f"session {self.number}: client message {message.opcode} ({message.name}), {message.size} bytes"
        if message.error:
            log.error("%s: cannot be read: %s", text, message.error)
        else:
            log.info("%s", text)

    async def _ping(self):
        interval = self.config.limits.ping_seconds
        if interval <= 0:
            return
        for _ in range(int(self.config.limits.run_seconds / interval) + 1):
            await asyncio.sleep(interval)
            if self.pings_sent != self.pings_answered:
                continue
            try:
                await self.send([self.messages.ping()])
            except SessionClosed:
                return
            self.pings_sent += 1

    # the login flow

    async def _login(self):
        """True once the client is in the game; False after a refused login (answered with a
        login error)."""
        challenge = None
        if self.profile.challenge:
            challenge = (int(time.time()) & 0xFFFFFFFF, secrets.randbelow(256))
            await self.send([self.messages.challenge(*challenge)])
        body = await self._next_body(self.config.limits.read_seconds)
        if body is None:
            raise SessionClosed("the client went before its login packet")
        try:
            request = decode_login(body, self.profile, self._key)
        except LoginError as error:
            log.error("session %d: login packet refused: %s", self.number, error)
            return False
        if request.xtea_key is not None:
            self._framing.enable_xtea(request.xtea_key)
        refusal = version_refusal(request, self.profile) or self.config.account.refusal(request, challenge)
        if refusal:
            log.error("session %d: login refused: %s", self.number, refusal)
            await self.send([self.messages.login_error(refusal)])
            return False
        log.info("session %d: login accepted (protocol %d, client %d) from os %d", self.number,
                 request.protocol_version, request.client_version, request.os)
        await self._enter()
        return True

    async def _enter(self):
        login = self.messages.login(**self.config.player)
        if not self.messages.has(Feature.GameLoginPending):
            await self.send([login] + self.play.entry(self.messages))
            return
        await self.send([login, self.messages.pending_game()])
        body = await self._next_body(self.config.limits.read_seconds)
        message = client_messages.decode(body or b"", self.profile)
        self._log_message(message)
        if message.opcode != CLIENT_ENTER_GAME:
            raise SessionClosed(f"the client answered the pending game with opcode {message.opcode}")
        await self.send([self.messages.enter_game()] + self.play.entry(self.messages))

    async def run(self):
        """Plays the session to its end; True when its play succeeded."""
        peer = self._writer.get_extra_info("peername")
        log.info("session %d: connection from %s:%d", self.number, *peer[:2])
        tasks = []
        try:
            if not await self._login():
                return False
            tasks = [asyncio.create_task(self._read_messages()), asyncio.create_task(self._ping())]
            return await self.play.run(self)
        except (SessionClosed, FrameError, PlayError) as error:
            log.error("session %d: %s", self.number, error)
            return False
        except ConnectionError as error:
            log.error("session %d: the connection broke (%s)", self.number, error)
            return False
        except asyncio.TimeoutError:
            log.error("session %d: the client did not answer within %.1f s", self.number,
                      self.config.limits.read_seconds)
            return False
        finally:
            for task in tasks:
                task.cancel()
            self.close()

    def close(self):
        self._closed = True
        if not self._writer.is_closing():
            self._writer.close()
