"""What several of the server's tests share: the repository's test key, the sample's manifest
and a small table of item types of the same kinds."""

import functools
import os
from pathlib import Path

import rsakey
from things import ItemType, ItemTypes

REPOSITORY = Path(__file__).resolve().parents[3]
TEST_KEY_HEADER = REPOSITORY / "tests" / "net" / "RsaTestKey.h"

GROUND, BAG, COINS, WALL, FLASK, SPLASH, ANIMATED = 100, 101, 102, 103, 104, 105, 106


@functools.lru_cache(maxsize=None)
def test_key():
    return rsakey.load_header(TEST_KEY_HEADER)


def sample_manifest():
    """The manifest the build makes for the sample (the build tree ctest names, or build/)."""
    return Path(os.environ.get("QRV_SAMPLE_DIR", REPOSITORY / "build" / "data")) / "things" / "860" / "things.json"


def item_types():
    return ItemTypes([
        ItemType(GROUND, "grass", frozenset(), {"groundSpeed": 150}),
        ItemType(BAG, "bag", frozenset({"container", "pickupable"})),
        ItemType(COINS, "gold coins", frozenset({"stackable", "pickupable"})),
        ItemType(WALL, "stone wall", frozenset({"onBottom", "notWalkable"})),
        ItemType(FLASK, "flask", frozenset({"fluidContainer", "pickupable"})),
        ItemType(SPLASH, "splash", frozenset({"splash"})),
        ItemType(ANIMATED, "torch", frozenset(), {"phases": 3}),
    ])
