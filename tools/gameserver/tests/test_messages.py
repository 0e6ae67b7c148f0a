import struct
import unittest

from messages import ServerMessages, builder_names
from profiles import Profile, ProfileError
from things import Creature, Item, Outfit
from tests.fixtures import BAG, COINS, FLASK, GROUND, item_types

HERO = 0x10000001
POS = (0x0102, 0x0304, 7)
POS_HEX = "02 01 04 03 07"


def messages(profile):
    profile = profile if isinstance(profile, Profile) else Profile(profile)
    return ServerMessages(profile, item_types())


# (name, profile, builder call, bytes): the layouts the client reads; None where the value does
# not fit the profile's field
CASES = [
    ("login", 860, lambda m: m.login(HERO, beat=50, can_report_bugs=True), "0a 01 00 00 10 32 00 01"),
    ("enter game", 860, lambda m: m.enter_game(), "0f"),
    ("pending game", 1000, lambda m: m.pending_game(), "0a"),
    ("server ping", 860, lambda m: m.ping(), "1e"),
    ("answer to a client ping", 860, lambda m: m.ping_answer(), "1d"),
    ("server ping, swapped opcodes", 1000, lambda m: m.ping(), "1d"),
    ("answer, swapped opcodes", 1000, lambda m: m.ping_answer(), "1e"),
    ("challenge", 860, lambda m: m.challenge(0x01020304, 9), "1f 04 03 02 01 09"),
    ("login error", 860, lambda m: m.login_error("no"), "14 02 00 6e 6f"),
    ("login wait", 860, lambda m: m.login_wait("w", 5), "16 01 00 77 05"),
    ("death without penalty", 860, lambda m: m.death(50), "28"),
    ("death with penalty", 870, lambda m: m.death(50), "28 32"),
    ("extended opcode", 860, lambda m: m.extended_opcode(3, "ab"), "32 03 02 00 61 62"),
    ("stats at 860", 860, lambda m: m.player_stats(150, 200, 12.34, 70000, 8, 40, 30, 35, 2, 10, 100, stamina=2520),
     "a0 96 00 c8 00 d2 04 00 00 70 11 01 00 08 00 28 1e 00 23 00 02 0a 64 d8 09"),
    ("stats at 1000", 1000,
     lambda m: m.player_stats(150, 200, 12.34, 70000, 8, 40, 30, 35, 2, 10, 100, total_capacity=400,
                              base_magic_level=1, stamina=2520, base_speed=220, regeneration=3, training=4),
     "a0 96 00 c8 00 d2 04 00 00 40 9c 00 00 70 11 01 00 00 00 00 00 08 00 28 1e 00 23 00 02 01 0a 64 d8 09"
     " dc 00 03 00 04 00"),
    ("skills at 860", 860, lambda m: m.player_skills([(10, 9, 50)] * 7), "a1" + " 0a 32" * 7),
    ("skills at 1035", 1035, lambda m: m.player_skills([(10, 9, 50)] * 7), "a1" + " 0a 00 09 00 32" * 7),
    ("player state at 760", 760, lambda m: m.player_state(0x0102), None),
    ("player state at 860", 860, lambda m: m.player_state(0x0102), "a2 02 01"),
    ("cancel attack with a sequence", 860, lambda m: m.cancel_attack(7), "a3 07 00 00 00"),
    ("player modes with PvP", 1000, lambda m: m.player_modes(1, 1, True, 2), "a7 01 01 01 02"),
    ("cancel walk", 860, lambda m: m.cancel_walk(2), "b5 02"),
    ("inventory item", 860, lambda m: m.add_inventory_item(3, Item(COINS, 5)), "78 03 66 00 05 00"),
    ("outfit window with a list", 860,
     lambda m: m.outfit_window(Outfit(128, 1, 2, 3, 4, 0), outfits=[(128, "A", 3)]),
     "c8 80 00 01 02 03 04 00 01 80 00 01 00 41 03"),
    ("outfit window with a range", 760, lambda m: m.outfit_window(Outfit(128, 1, 2, 3, 4), first=128, last=130),
     "c8 80 01 02 03 04 80 82"),
    ("creature health", 860, lambda m: m.creature_health(HERO, 55), "8c 01 00 00 10 37"),
    ("creature speed", 860, lambda m: m.creature_speed(HERO, 300), "8f 01 00 00 10 2c 01"),
    ("creature outfit", 860, lambda m: m.creature_outfit(HERO, Outfit(0, item_look_type=GROUND)),
     "8e 01 00 00 10 00 00 64 00"),
    ("trappers", 860, lambda m: m.trappers([1, 2]), "87 02 01 00 00 00 02 00 00 00"),
    ("marks with a count", 1034, lambda m: m.creatures_mark([(HERO, 1, 5)]), "93 01 01 00 00 10 01 05"),
    ("one mark without", 1035, lambda m: m.creatures_mark([(HERO, 1, 5)]), "93 01 00 00 10 01 05"),
    ("add thing with a stack position", 860, lambda m: m.tile_add_thing(POS, Item(GROUND), 1),
     f"6a {POS_HEX} 01 64 00"),
    ("add thing without", 840, lambda m: m.tile_add_thing(POS, Item(GROUND), 1), f"6a {POS_HEX} 64 00"),
    ("remove by creature id", 860, lambda m: m.tile_remove_thing(creature_id=HERO), "6c ff ff 01 00 00 10"),
    ("creature move", 860, lambda m: m.creature_move(POS, (1, 1, 7), 2), f"6d 01 00 01 00 07 02 {POS_HEX}"),
    ("creature turn", 860, lambda m: m.creature_turn(Creature(HERO, "Hero", direction=3)),
     "6b ff ff 01 00 00 10 63 00 01 00 00 10 03"),
    ("magic effect, byte id", 860, lambda m: m.magic_effect(POS, 300), None),
    ("magic effect, 16-bit id", Profile(860, enable=[16]), lambda m: m.magic_effect(POS, 300),
     f"83 {POS_HEX} 2c 01"),
    ("animated text", 860, lambda m: m.animated_text(POS, 5, "12"), f"84 {POS_HEX} 05 02 00 31 32"),
    ("missile", 860, lambda m: m.distance_missile(POS, POS, 1), f"85 {POS_HEX} {POS_HEX} 01"),
    ("world light", 860, lambda m: m.world_light(250, 215), "82 fa d7"),
    ("open container", 860,
     lambda m: m.open_container(1, Item(BAG), "bag", 8, [Item(COINS, 3), Item(FLASK, 2)], has_parent=True),
     "6e 01 65 00 03 00 62 61 67 08 01 02 66 00 03 00 68 00 02"),
    ("open container with pages", 1000, lambda m: m.open_container(1, Item(BAG), "bag", 8, [Item(GROUND)]),
     "6e 01 65 00 03 00 62 61 67 08 00 01 00 01 00 00 00 01 64 00"),
    ("container add without pages", 860, lambda m: m.container_add_item(1, Item(GROUND), 4), "70 01 64 00"),
    ("container update", 860, lambda m: m.container_update_item(1, 4, Item(GROUND)), "71 01 04 64 00"),
    ("container remove", 860, lambda m: m.container_remove_item(1, 4), "72 01 04"),
    ("container remove, pages, none moves up", 1000, lambda m: m.container_remove_item(1, 4), "72 01 04 00 00 00"),
    ("container remove, pages, one moves up", 1000, lambda m: m.container_remove_item(1, 4, Item(COINS, 2)),
     "72 01 04 00 66 00 02 00"),
    ("close container", 860, lambda m: m.close_container(1), "6f 01"),
    ("NPC trade, byte count", 899,
     lambda m: m.open_npc_trade([(GROUND, 0, "g", 1, 2, 3)], "Npc"),
     "7a 01 64 00 00 01 00 67 01 00 00 00 02 00 00 00 03 00 00 00"),
    ("NPC trade, u16 count", 910, lambda m: m.open_npc_trade([], "Npc"), "7a 03 00 4e 70 63 00 00"),
    ("player goods", 860, lambda m: m.player_goods(5, [(GROUND, 2)]), "7b 05 00 00 00 01 64 00 02"),
    ("say at 860", 860, lambda m: m.talk("Npc", 1, "hi", POS),
     f"aa 00 00 00 00 03 00 4e 70 63 00 00 01 {POS_HEX} 02 00 68 69"),
    ("channel talk at 760", 760, lambda m: m.talk("A", 7, "hi", channel=5), "aa 01 00 41 05 05 00 02 00 68 69"),
    ("private talk shares byte 6 at 860", 860, lambda m: m.talk("A", 4, "hi"),
     "aa 00 00 00 00 01 00 41 00 00 06 02 00 68 69"),
    ("newer modes move up from 1036", 1036, lambda m: m.talk("A", 12, "x"),
     "aa 00 00 00 00 01 00 41 00 00 0d 01 00 78"),
    ("text message", 860, lambda m: m.text_message(17, "hello"), "b4 15 05 00 68 65 6c 6c 6f"),
    ("damage numbers", 1000, lambda m: m.text_message(21, "", POS, [(0, 1), (15, 2)]),
     f"b4 15 {POS_HEX} 00 00 00 00 01 0f 00 00 00 02 00 00"),
    ("channel list", 860, lambda m: m.channel_list([(1, "A")]), "ab 01 01 00 01 00 41"),
    ("open channel with player lists", 1000, lambda m: m.open_channel(1, "A", ["B"], []),
     "ac 01 00 01 00 41 01 00 01 00 42 00 00"),
    ("VIP state with a status", 1000, lambda m: m.vip_state(HERO, 2), "d3 01 00 00 10 02"),
    ("VIP state without", 860, lambda m: m.vip_state(HERO, 2), "d3 01 00 00 10"),
    ("item info", 860, lambda m: m.item_info([(100, 1, "x")]), "f4 01 64 00 01 01 00 78"),
    ("modal dialog ids A, B", 970, lambda m: m.modal_dialog(1, "t", "m", [], [], 3, 4),
     "fa 01 00 00 00 01 00 74 01 00 6d 00 00 03 04 00"),
    ("modal dialog ids B, A", 971, lambda m: m.modal_dialog(1, "t", "m", [], [], 3, 4),
     "fa 01 00 00 00 01 00 74 01 00 6d 00 00 04 03 00"),
]


class Builders(unittest.TestCase):
    def test_bytes_of_each_message(self):
        for name, profile, build, wire in CASES:
            with self.subTest(name):
                try:
                    body = build(messages(profile))
                except ValueError:
                    # a value the profile cannot carry is refused, never cut short
                    self.assertIsNone(wire, "refused")
                    continue
                self.assertEqual(body.hex(" "), wire)

    def test_gm_actions_count_by_version(self):
        for version, count in ((839, 32), (845, 23), (850, 20)):
            with self.subTest(version=version):
                self.assertEqual(len(messages(version).gm_actions([1, 2])), 1 + count)
        with self.assertRaises(ValueError):
            messages(850).gm_actions([0] * 21)

    def test_the_speed_formula_reads_back_as_the_client_reads_doubles(self):
        body = messages(1000).login(HERO, 50, False, (857.36, 261.29, -4795.01))
        values = []
        for offset in (7, 12, 17):
            precision, raw = struct.unpack_from("<BI", body, offset)
            values.append((raw - 2147483647) / 10**precision)
        self.assertEqual(values, [857.36, 261.29, -4795.01])
        self.assertEqual(len(body), 1 + 4 + 2 + 15 + 1)

    def test_what_a_profile_cannot_say_is_refused(self):
        refusals = [
            ("pending without feature 35", 860, lambda m: m.pending_game()),
            ("talk in a mode the version has no byte for", 760, lambda m: m.talk("A", 9, "x", POS)),
            ("talk in a mode the client does not read", 1000, lambda m: m.talk("A", 5, "x")),
            ("damage message with one pair", 1000, lambda m: m.text_message(21, "", POS, [(1, 1)])),
            ("two marks from 1035 on", 1035, lambda m: m.creatures_mark([(1, 1, 1), (2, 1, 1)])),
            ("a value too wide for its field", 860, lambda m: m.creature_health(HERO, 256)),
        ]
        for name, profile, build in refusals:
            with self.subTest(name):
                with self.assertRaises((ValueError, ProfileError)):
                    build(messages(profile))

    def test_the_scenario_names_are_the_builders(self):
        names = builder_names()
        self.assertIn("map_description", names)
        self.assertIn("talk", names)
        self.assertNotIn("item", names)
        self.assertNotIn("begin", names)


if __name__ == "__main__":
    unittest.main()
