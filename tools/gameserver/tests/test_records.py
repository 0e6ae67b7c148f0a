import json
import unittest

from profiles import Profile
from records import Records
from things import Creature, Item, ItemTypes, Outfit, StaticText, ThingError
from tests.fixtures import ANIMATED, BAG, COINS, FLASK, GROUND, SPLASH, item_types, sample_manifest
from wire import Writer


def written(profile, write, *args, records=None):
    records = records or Records(profile if isinstance(profile, Profile) else Profile(profile), item_types())
    w = Writer()
    write(records, w, *args)
    return w.bytes().hex(" ")


HERO = Creature(0x10000001, "Hero", Outfit(look_type=1, head=2, body=3, legs=4, feet=5, addons=6), health=90,
                direction=1, light=(7, 8), speed=0x0120, skull=1, shield=2, vocation_emblem=3, aura_flags=4,
                emblem=5, icon=6, mark=9, helpers=0x0A0B, unpassable=True)


class Items(unittest.TestCase):
    def test_item_records(self):
        cases = [
            ("plain item", 860, Item(GROUND), "64 00"),
            ("stack of 300 as a u16", 860, Item(COINS, 300), "66 00 2c 01"),
            ("fluid subtype byte", 860, Item(FLASK, 7), "68 00 07"),
            ("splash subtype byte", 860, Item(SPLASH, 2), "69 00 02"),
            ("no subtype on a bag", 860, Item(BAG, 5), "65 00"),
            ("mark byte with feature 41", Profile(860, enable=[41]), Item(COINS, 3), "66 00 00 03 00"),
            ("phase byte with feature 15 and phases", 1000, Item(ANIMATED), "6a 00 00"),
            ("no phase byte without feature 15", 860, Item(ANIMATED), "6a 00"),
        ]
        for name, profile, item, wire in cases:
            with self.subTest(name):
                self.assertEqual(written(profile, Records.item, item), wire)

    def test_unknown_ids_and_marker_ids_are_refused(self):
        with self.assertRaises(ThingError):
            written(860, Records.item, Item(999))
        types = ItemTypes.from_manifest({"items": [{"id": 97, "name": "odd", "flags": []}]})
        with self.assertRaises(ThingError):
            written(860, Records.item, Item(97), records=Records(Profile(860), types))

    def test_the_sample_manifest_gives_the_flags_the_records_use(self):
        path = sample_manifest()
        self.assertTrue(path.exists(), f"{path} is made by the build (target sample_data)")
        types = ItemTypes.from_manifest(str(path))
        records = Records(Profile(860), types)
        with open(path, encoding="utf-8") as file:
            by_name = {entry["name"]: entry["id"] for entry in json.load(file)["items"]}
        self.assertEqual(written(860, Records.item, Item(by_name["gold coins"], 300), records=records)[6:], "2c 01")
        self.assertEqual(written(860, Records.item, Item(by_name["flask"], 4), records=records)[6:], "04")
        self.assertEqual(written(860, Records.item, Item(by_name["bag"]), records=records)[6:], "")
        self.assertEqual([t.name for t in types.with_flag("notWalkable")], ["stone wall"])


class Outfits(unittest.TestCase):
    def test_outfit_records(self):
        cases = [
            ("16-bit look type and addons", 860, Outfit(300, 1, 2, 3, 4, 5), "2c 01 01 02 03 04 05"),
            ("byte look type, no addons", 760, Outfit(130, 1, 2, 3, 4, 5), "82 01 02 03 04"),
            ("item look type", 860, Outfit(0, item_look_type=GROUND), "00 00 64 00"),
            ("mount", 1000, Outfit(1, 0, 0, 0, 0, 0, mount=0x0102), "01 00 00 00 00 00 00 02 01"),
        ]
        for name, version, outfit, wire in cases:
            with self.subTest(name):
                self.assertEqual(written(version, Records.outfit, outfit), wire)


class Creatures(unittest.TestCase):
    def test_first_unknown_then_known_at_860(self):
        records = Records(Profile(860), item_types())
        # marker 97, id to forget, id, name, health, direction, outfit, light, speed, skull,
        # shield, vocation emblem, aura flags, emblem (new creatures only), unpassable
        self.assertEqual(written(860, Records.creature, HERO, records=records),
                         "61 00 00 00 00 00 01 00 00 10 04 00 48 65 72 6f 5a 01 01 00 02 03 04 05 06 07 08 20 01"
                         " 01 02 03 04 05 01")
        self.assertEqual(written(860, Records.creature, HERO, records=records),
                         "62 00 01 00 00 10 5a 01 01 00 02 03 04 05 06 07 08 20 01 01 02 03 04 01")

    def test_version_and_feature_fields(self):
        cases = [
            ("no emblem, no unpassable at 853", Profile(853),
             "61 00 00 00 00 00 01 00 00 10 04 00 48 65 72 6f 5a 01 01 00 02 03 04 05 06 07 08 20 01 01 02 03 04"),
            ("marks, icon and helpers", Profile(860, enable=[41, 54]),
             "61 00 00 00 00 00 01 00 00 10 04 00 48 65 72 6f 5a 01 01 00 02 03 04 05 06 07 08 20 01 01 02 03 04 05"
             " 00 06 09 0b 0a 01"),
        ]
        for name, profile, wire in cases:
            with self.subTest(name):
                self.assertEqual(written(profile, Records.creature, HERO), wire)

    def test_a_creature_replacing_another_makes_the_client_forget_it(self):
        records = Records(Profile(860), item_types())
        written(860, Records.creature, HERO, records=records)
        other = Creature(0x40000001, "Rat", Outfit(3))
        self.assertTrue(written(860, Records.creature, other, 0x10000001, records=records).startswith(
            "61 00 01 00 00 10 01 00 00 40"))
        self.assertEqual(records.known, {0x40000001})

    def test_turns(self):
        self.assertEqual(written(952, Records.turn, HERO), "63 00 01 00 00 10 01")
        self.assertEqual(written(953, Records.turn, HERO), "63 00 01 00 00 10 01 01")

    def test_static_texts_and_references(self):
        self.assertEqual(written(860, Records.thing, StaticText(5, "f", "Hi")), "60 00 05 01 00 66 02 00 48 69")
        self.assertEqual(written(860, Records.reference, (1, 2, 7), 3), "01 00 02 00 07 03")
        self.assertEqual(written(860, Records.reference, None, 0, 0x10000001), "ff ff 01 00 00 10")


if __name__ == "__main__":
    unittest.main()
