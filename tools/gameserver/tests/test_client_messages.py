import unittest

from client_messages import decode, opcode_of
from profiles import Profile
from wire import Position


def hexed(text):
    return bytes.fromhex(text)


# (name, version, bytes, opcode name, fields)
CASES = [
    ("logout", 860, "14", "logout", {}),
    ("walk", 860, "65", "walk_north", {}),
    ("auto walk south, south, east", 860, "64 03 07 07 01", "auto_walk", {"steps": [2, 2, 1]}),
    ("auto walk with a bad step", 860, "64 02 03 09", "auto_walk", {"steps": [0, 8]}),
    ("say", 860, "96 01 02 00 68 69", "talk", {"mode": 1, "text": "hi"}),
    ("private talk shares its byte at 860", 860, "96 06 01 00 41 02 00 68 69", "talk",
     {"mode": 5, "receiver": "A", "text": "hi"}),
    ("channel talk", 860, "96 07 05 00 02 00 68 69", "talk", {"mode": 7, "channel_id": 5, "text": "hi"}),
    ("move counts in 16 bits", 860, "78 01 00 02 00 07 66 00 01 03 00 04 00 07 2c 01", "move",
     {"from_position": Position(1, 2, 7), "thing_id": 102, "stack_position": 1, "to_position": Position(3, 4, 7),
      "count": 300}),
    ("use item", 860, "82 01 00 02 00 07 65 00 01 00", "use_item",
     {"position": Position(1, 2, 7), "item_id": 101, "stack_position": 1, "index": 0}),
    ("fight modes without PvP", 860, "a0 01 01 01", "change_fight_modes", {"fight": 1, "chase": 1, "safe_fight": 1}),
    ("fight modes with PvP", 1000, "a0 01 01 01 02", "change_fight_modes",
     {"fight": 1, "chase": 1, "safe_fight": 1, "pvp": 2}),
    ("party share before 910", 909, "a8 01 00", "party_share_experience", {"active": 1, "zero": 0}),
    ("party share from 910", 910, "a8 01", "party_share_experience", {"active": 1}),
    ("sell amount in 16 bits", Profile(860, enable=[39]), "7b 64 00 00 2c 01 00", "sell_item",
     {"item_id": 100, "subtype": 0, "amount": 300, "flag": 0}),
    ("outfit at 860", 860, "d3 80 00 01 02 03 04 05", "change_outfit",
     {"look_type": 128, "head": 1, "body": 2, "legs": 3, "feet": 4, "addons": 5}),
    ("outfit at 760", 760, "d3 80 01 02 03 04", "change_outfit",
     {"look_type": 128, "head": 1, "body": 2, "legs": 3, "feet": 4}),
    ("outfit with a mount", 1000, "d3 80 00 01 02 03 04 05 09 00", "change_outfit",
     {"look_type": 128, "head": 1, "body": 2, "legs": 3, "feet": 4, "addons": 5, "mount": 9}),
    ("item info puts the subtype first", 860, "f3 02 64 00 01", "request_item_info",
     {"subtype": 2, "item_id": 100, "index": 1}),
]


class Decoding(unittest.TestCase):
    def test_client_messages(self):
        for name, version, body, message_name, fields in CASES:
            with self.subTest(name):
                profile = version if isinstance(version, Profile) else Profile(version)
                message = decode(hexed(body), profile)
                self.assertEqual(message.error, "")
                self.assertEqual((message.name, message.size, message.fields), (message_name, len(hexed(body)), fields))
                self.assertEqual(message.opcode, opcode_of(message_name))

    def test_messages_that_cannot_be_read(self):
        cases = [
            ("cut short", "78 01 00", "ends inside"),
            ("bytes after the fields", "14 00", "after its fields"),
            ("an opcode the client never sends", "0c", "no such client opcode"),
            ("nothing at all", "", "without an opcode"),
            ("a talk byte with no mode", "96 fe 00 00", "no message mode"),
        ]
        for name, body, error in cases:
            with self.subTest(name):
                self.assertIn(error, decode(hexed(body), Profile(860)).error)


if __name__ == "__main__":
    unittest.main()
