"""The client's login packet (client opcode 10), taken apart by the rules of its profile.

The packet holds the password and the session's XTEA key: neither the packet, its block nor a
request made from it is ever written to the log (LoginRequest's repr shows neither).
"""

import hmac
from dataclasses import dataclass, field

from profiles import Feature
from rsakey import RsaError
from wire import Reader, WireError

LOGIN_OPCODE = 10


class LoginError(ValueError):
    """A login packet that cannot be read; its text never quotes the packet."""


@dataclass(repr=False)
class LoginRequest:
    os: int
    protocol_version: int
    client_version: int
    account: str
    character: str
    password: str = field(repr=False)
    xtea_key: tuple = field(default=None, repr=False)
    challenge: tuple = None
    extended: str = ""

    def __repr__(self):
        return f"LoginRequest(protocol {self.protocol_version}, client {self.client_version}, os {self.os})"


def _block(reader, profile, key):
    """The reader over the login block after its leading zero byte."""
    rest = reader.rest()
    if profile.xtea:
        if key is None:
            raise LoginError("the server has no RSA key for an encrypted login block")
        if len(rest) != key.size:
            raise LoginError(f"login block of {len(rest)} bytes is not one RSA block of {key.size}")
        try:
            rest = key.decrypt(rest)
        except RsaError:
            raise LoginError("login block is not below the key's modulus (wrong key?)") from None
    if not rest or rest[0] != 0:
        raise LoginError("login block does not start with a zero byte (wrong key?)")
    return Reader(rest[1:])


def decode_login(body, profile, key=None):
    """The LoginRequest of a received login packet's body."""
    try:
        reader = Reader(body)
        if reader.u8() != LOGIN_OPCODE:
            raise LoginError("first client message is not a login packet")
        os, protocol_version = reader.u16(), reader.u16()
        client_version = profile.version
        if profile.version > 979:
            client_version = reader.u32()
            reader.u8()
        block = _block(reader, profile, key)
        xtea_key = None
        if profile.xtea:
            xtea_key = (block.u32(), block.u32(), block.u32(), block.u32())
            block.u8()
        account = block.string() if profile.has(Feature.GameAccountAsText) else str(block.u32())
        character, password = block.string(), block.string()
        challenge = (block.u32(), block.u8()) if profile.challenge else None
        # the padding is zeros, so a zero length means no extended data
        extended = block.string() if block.remaining >= 2 and block.peek_u16() else ""
        if any(block.rest()):
            raise LoginError("login block has bytes after its fields that are not padding")
    except WireError as error:
        raise LoginError(f"login packet too short: {error}") from None
    return LoginRequest(os, protocol_version, client_version, account, character, password, xtea_key,
                        challenge, extended)


def version_refusal(request, profile):
    """None when the client speaks the server's versions, else the text of the login error."""
    if request.protocol_version != profile.protocol_version or request.client_version != profile.version:
        return f"Only clients of version {profile.version} may log in here."
    return None


@dataclass(repr=False)
class Account:
    """The one account a server accepts, with its character."""

    name: str
    password: str = field(repr=False)
    character: str

    def refusal(self, request, challenge=None):
        """None when the request logs this account in, else the text of the login error."""
        same_password = hmac.compare_digest(request.password.encode("latin-1"), self.password.encode("latin-1"))
        if request.account != self.name or not same_password:
            return "Account name or password is not correct."
        if request.character != self.character:
            return "Character could not be found."
        if challenge is not None and request.challenge != challenge:
            return "The login does not answer the server's challenge."
        return None

    def __repr__(self):
        return "Account(...)"
