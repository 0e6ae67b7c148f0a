"""Fields of the game protocol: little-endian integers, strings with a u16 length, positions.

The writer builds what the server sends; the reader takes apart what a client sent, and every
read is checked against what is really there.
"""

import struct
from typing import NamedTuple


class WireError(ValueError):
    """A field that cannot be written or read."""


class Position(NamedTuple):
    x: int
    y: int
    z: int

    @classmethod
    def of(cls, value):
        """A position from three numbers (a list in a scenario) or a position."""
        if isinstance(value, Position):
            return value
        if not isinstance(value, (list, tuple)) or len(value) != 3 or not all(isinstance(v, int) for v in value):
            raise WireError(f"a position is three integers, not {value!r}")
        return cls(*value)

    def moved(self, dx, dy, dz=0):
        return Position(self.x + dx, self.y + dy, self.z + dz)


# the client's text is Latin-1
ENCODING = "latin-1"

_FORMATS = {1: "<B", 2: "<H", 4: "<I", 8: "<Q"}


def encode_text(text):
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    try:
        return text.encode(ENCODING)
    except UnicodeEncodeError as error:
        raise WireError(f"text is not Latin-1: {error}") from None


class Writer:
    """The body of one message, field by field; each method returns the writer."""

    def __init__(self):
        self._data = bytearray()

    def _int(self, width, value):
        if not isinstance(value, int) or not 0 <= value < 1 << (8 * width):
            raise WireError(f"{value!r} does not fit an unsigned {8 * width}-bit field")
        self._data += struct.pack(_FORMATS[width], value)
        return self

    def u8(self, value):
        return self._int(1, value)

    def u16(self, value):
        return self._int(2, value)

    def u32(self, value):
        return self._int(4, value)

    def u64(self, value):
        return self._int(8, value)

    def flag(self, value):
        return self.u8(1 if value else 0)

    def string(self, text):
        data = encode_text(text)
        self.u16(len(data))
        self._data += data
        return self

    def position(self, position):
        x, y, z = Position.of(position)
        return self.u16(x).u16(y).u8(z)

    def double(self, value, precision=2):
        """A byte of decimal precision p and a u32 v, meaning (v - 2147483647) / 10^p."""
        return self.u8(precision).u32(round(value * 10**precision) + 2147483647)

    def raw(self, data):
        self._data += data
        return self

    def bytes(self):
        return bytes(self._data)


class Reader:
    """Reads one received body front to back; a read past its end raises WireError."""

    def __init__(self, data):
        self._data = bytes(data)
        self._pos = 0

    @property
    def remaining(self):
        return len(self._data) - self._pos

    def _take(self, count):
        if count > self.remaining:
            raise WireError(f"message ends inside a field ({count} bytes wanted, {self.remaining} left)")
        chunk = self._data[self._pos : self._pos + count]
        self._pos += count
        return chunk

    def _int(self, width):
        return struct.unpack(_FORMATS[width], self._take(width))[0]

    def u8(self):
        return self._int(1)

    def u16(self):
        return self._int(2)

    def u32(self):
        return self._int(4)

    def peek_u16(self):
        value = self._int(2)
        self._pos -= 2
        return value

    def string(self):
        return self._take(self.u16()).decode(ENCODING)

    def position(self):
        return Position(self.u16(), self.u16(), self.u8())

    def rest(self):
        return self._take(self.remaining)
