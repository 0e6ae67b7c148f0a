"""The base of the server message builders: one connection's records writer, plus what the
client's map holds as the server last told it (the central position and the aware range)."""

from maps import AwareRange, TileMap
from records import Records
from wire import Writer


class Encoder(Records):
    def __init__(self, profile, items, tiles=None):
        super().__init__(profile, items)
        self.tiles = tiles if tiles is not None else TileMap()
        self.aware = AwareRange()
        # the client's central position, once a full map description has set it
        self.center = None

    @staticmethod
    def begin(opcode):
        return Writer().u8(opcode)

    def sized(self, w, value, wide):
        """A value written as a u16 when wide, else as a byte."""
        return (w.u16 if wide else w.u8)(value)
