import unittest

from maps import AwareRange, TileMap
from messages import ServerMessages
from profiles import Feature, Profile
from things import EAST, NORTH, SOUTH, WEST, Item
from tests.fixtures import COINS, GROUND, WALL, item_types
from wire import Position, Reader


class ClientMap:
    """Reads map messages by the client's rules (items only), keeping every tile it was told of,
    empty ones too, and the floors in the order it read them."""

    def __init__(self, profile):
        self.profile = profile
        self.types = item_types()
        self.aware = AwareRange()
        self.tiles = {}
        self.floors = []
        self.center = None

    def tile(self, r, position):
        self.tiles[position] = []
        environment = False
        for _ in range(256):
            if r.peek_u16() >= 0xFF00:
                return r.u16() & 0xFF
            if self.profile.has(Feature.GameTileEnvironmentValue) and not environment:
                r.u16()
                environment = True
                continue
            item = Item(r.u16())
            if self.types.get(item.id).stackable:
                item.count = r.u16()
            self.tiles[position].append(item)
        return 0

    def floor(self, r, x, y, z, width, height, offset, skip):
        self.floors.append((z, offset))
        for nx in range(width):
            for ny in range(height):
                position = Position(x + nx + offset, y + ny + offset, z)
                if skip > 0:
                    self.tiles[position] = []
                    skip -= 1
                else:
                    skip = self.tile(r, position)
        return skip

    def area(self, r, x, y, z, width, height):
        floors = range(z - 2, min(z + 2, 15) + 1) if z > 7 else range(7, -1, -1)
        skip = 0
        for f in floors:
            skip = self.floor(r, x, y, f, width, height, z - f, skip)

    def read(self, body):
        r = Reader(body)
        opcode = r.u8()
        a = self.aware
        if opcode == 100:
            self.center = r.position()
            self.area(r, self.center.x - a.left, self.center.y - a.top, self.center.z, a.width, a.height)
        elif opcode in (101, 102, 103, 104):
            p = r.position() if self.profile.has(Feature.GameMapMessagePosition) else self.center
            x, y, width, height, step = {
                101: (p.x - a.left, p.y - a.top - 1, a.width, 1, (0, -1)),
                102: (p.x + a.right + 1, p.y - a.top, 1, a.height, (1, 0)),
                103: (p.x - a.left, p.y + a.bottom + 1, a.width, 1, (0, 1)),
                104: (p.x - a.left - 1, p.y - a.top, 1, a.height, (-1, 0)),
            }[opcode]
            self.area(r, x, y, p.z, width, height)
            self.center = p.moved(*step)
        elif opcode == 190:
            p, z = self.center, self.center.z - 1
            if z == 7:
                skip = 0
                for f in range(5, -1, -1):
                    skip = self.floor(r, p.x - a.left, p.y - a.top, f, a.width, a.height, 8 - f, skip)
            elif z > 7:
                self.floor(r, p.x - a.left, p.y - a.top, z - 2, a.width, a.height, 3, 0)
            self.center = Position(p.x + 1, p.y + 1, z)
        elif opcode == 191:
            p, z = self.center, self.center.z + 1
            if z == 8:
                skip = 0
                for f in range(8, 11):
                    skip = self.floor(r, p.x - a.left, p.y - a.top, f, a.width, a.height, 7 - f, skip)
            elif 9 <= z <= 13:
                self.floor(r, p.x - a.left, p.y - a.top, z + 2, a.width, a.height, -3, 0)
            self.center = Position(p.x - 1, p.y - 1, z)
        elif opcode == 105:
            position = r.position()
            self.tile(r, position)
        if r.remaining:
            raise AssertionError(f"{r.remaining} bytes left after opcode {opcode}")

    def things(self):
        return {position: things for position, things in self.tiles.items() if things}


def world():
    """Grass around (100, 100) on floors 6 to 8, walls and coins here and there, and a tile far
    outside any aware area."""
    tiles = TileMap()
    for z in (6, 7, 8):
        tiles.fill((80, 85, z), (120, 115, z), lambda position: [Item(GROUND)])
    tiles.add((100, 99, 7), Item(WALL))
    tiles.add((101, 100, 7), Item(COINS, 300))
    tiles.set((95, 105, 6), [Item(GROUND), Item(WALL), Item(COINS, 2)])
    tiles.set((500, 500, 7), [Item(GROUND)])
    return tiles


def known_tiles(tiles, positions):
    return {position: tiles.things(position) for position in positions if tiles.things(position)}


class Descriptions(unittest.TestCase):
    def setUp(self):
        self.tiles = world()

    def described(self, version, center, **enable):
        profile = Profile(version, **enable)
        server = ServerMessages(profile, item_types(), self.tiles)
        client = ClientMap(profile)
        client.read(server.map_description(center))
        return server, client

    def test_floors_of_a_full_description(self):
        cases = [((100, 100, 7), [(f, 7 - f) for f in range(7, -1, -1)]),
                 ((100, 100, 8), [(6, 2), (7, 1), (8, 0), (9, -1), (10, -2)]),
                 ((100, 100, 14), [(12, 2), (13, 1), (14, 0), (15, -1)])]
        for center, floors in cases:
            with self.subTest(center=center):
                _, client = self.described(860, center)
                self.assertEqual(client.floors, floors)
                self.assertEqual(len(client.tiles), len(floors) * 32 * 18)
                self.assertEqual(client.things(), known_tiles(self.tiles, client.tiles))
                self.assertNotIn(Position(500, 500, 7), client.tiles)
        _, client = self.described(860, (100, 100, 7))
        self.assertEqual(client.tiles[Position(101, 100, 7)], [Item(GROUND), Item(COINS, 300)])
        self.assertEqual(client.tiles[Position(95, 105, 6)], [Item(GROUND), Item(WALL), Item(COINS, 2)])

    def test_an_empty_world_is_a_few_end_markers(self):
        self.tiles = TileMap()
        server = ServerMessages(Profile(860), item_types(), self.tiles)
        body = server.map_description((100, 100, 7))
        # 8 floors of 32 x 18 tiles, each end marker covering itself and 255 more
        self.assertEqual(len(body), 1 + 5 + 2 * (8 * 32 * 18 // 256))
        self.assertEqual(body[6:8], b"\xff\xff")
        client = ClientMap(Profile(860))
        client.read(body)
        self.assertEqual(len(client.tiles), 8 * 32 * 18)

    def test_environment_values_precede_the_things_of_a_tile(self):
        server, client = self.described(1000, (100, 100, 7))
        self.assertEqual(client.things(), known_tiles(self.tiles, client.tiles))
        self.assertEqual(server.update_tile((101, 100, 7)).hex(" "), "69 65 00 64 00 07 00 00 64 00 66 00 2c 01 00 ff")

    def test_single_tiles(self):
        server = ServerMessages(Profile(860), item_types(), self.tiles)
        self.assertEqual(server.update_tile((100, 99, 7)).hex(" "), "69 64 00 63 00 07 64 00 67 00 00 ff")
        self.assertEqual(server.update_tile((10, 10, 7)).hex(" "), "69 0a 00 0a 00 07 00 ff")

    def test_slices_follow_the_centre(self):
        for version, enable in ((860, ()), (860, (31,))):
            server, client = self.described(version, (100, 100, 7), enable=enable)
            for direction in (NORTH, EAST, EAST, SOUTH, WEST, SOUTH):
                with self.subTest(enable=enable, direction=direction):
                    client.read(server.map_slice(direction))
                    self.assertEqual(client.center, server.center)
                    self.assertEqual(client.things(), known_tiles(self.tiles, client.tiles))
            self.assertEqual(client.center, Position(101, 101, 7))

    def test_floor_changes(self):
        server, client = self.described(860, (100, 100, 8))
        client.read(server.floor_change_up())
        self.assertEqual(client.floors[-6:], [(f, 8 - f) for f in range(5, -1, -1)])
        self.assertEqual(client.center, Position(101, 101, 7))
        client.read(server.floor_change_down())
        self.assertEqual(client.floors[-3:], [(8, -1), (9, -2), (10, -3)])
        self.assertEqual((client.center, server.center), (Position(100, 100, 8), Position(100, 100, 8)))
        self.assertEqual(client.things(), known_tiles(self.tiles, client.tiles))

    def test_slices_need_a_centre(self):
        server = ServerMessages(Profile(860), item_types(), self.tiles)
        with self.assertRaises(ValueError):
            server.map_slice(NORTH)


class AwareRanges(unittest.TestCase):
    def test_the_client_reading_of_the_ranges(self):
        cases = [((18, 14), (8, 9, 6, 7)), ((17, 13), (8, 8, 6, 6)), ((1, 1), (0, 0, 0, 0)), ((32, 18), (15, 16, 8, 9))]
        for ranges, (left, right, top, bottom) in cases:
            with self.subTest(ranges=ranges):
                self.assertEqual(AwareRange.of_ranges(*ranges), AwareRange(left, right, top, bottom))

    def test_a_changed_range_changes_the_descriptions(self):
        server = ServerMessages(Profile(860), item_types(), world())
        self.assertEqual(server.change_aware_range(18, 14), bytes([51, 18, 14]))
        client = ClientMap(Profile(860))
        client.aware = AwareRange.of_ranges(18, 14)
        client.read(server.map_description((100, 100, 7)))
        self.assertEqual(len(client.tiles), 8 * 18 * 14)


if __name__ == "__main__":
    unittest.main()
