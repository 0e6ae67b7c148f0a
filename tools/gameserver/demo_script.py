"""The test mode's script: what the demo sends after the login batch, one message per entry, read
from a JSON file, and the hostile run's messages.

    {"player": {"beat": 0},
     "after_login": [message, [message, ...], {"pause": seconds}, ...]}

A message is written as in scenarios ({"message": builder, its arguments...} or {"bytes": hex});
a list of them goes as one message; a pause waits before the next (at most 10 s each).
"""

from dataclasses import dataclass, field

from demo_world import PLAYER_ID, PLAYER_LOOK, START, outfit
from scenario import MessageSpec, ScenarioError, checked_keys, message_batch, read_json
from wire import Position

MAX_PAUSE = 10.0
# what a player's login may change
PLAYER_KEYS = {"beat", "can_report_bugs", "speed_formula"}

HOSTILE_EFFECTS = 300
HOSTILE_EFFECT_POSITION = Position(START.x + 1, START.y - 1, START.z)
# a map description whose centre lies on floor 255, and nothing after it
CENTRE_ON_FLOOR_255 = bytes([100]) + START.x.to_bytes(2, "little") + START.y.to_bytes(2, "little") + b"\xff"
# a channel list that counts five channels and holds one
COUNT_PAST_ITS_MESSAGE = bytes.fromhex("ab 05 0100 0500") + b"Trade"
UNKNOWN_OPCODE = b"\xfe"


@dataclass
class Pause:
    seconds: float


@dataclass
class Script:
    # what the login message of each session says beside the player id
    player: dict = field(default_factory=dict)
    # each a list of MessageSpec (one message) or a Pause
    after_login: list = field(default_factory=list)


def _entry(where, value):
    if isinstance(value, dict) and set(value) == {"pause"}:
        seconds = value["pause"]
        if not isinstance(seconds, (int, float)) or not 0 <= seconds <= MAX_PAUSE:
            raise ScenarioError(f"{where}: a pause is 0 to {MAX_PAUSE:g} seconds")
        return Pause(float(seconds))
    if isinstance(value, list):
        return message_batch(where, value)
    return message_batch(where, [value])


def parse(document):
    checked_keys("script", document, {"player", "after_login"})
    player = checked_keys("script.player", document.get("player", {}), PLAYER_KEYS)
    entries = document.get("after_login", [])
    if not isinstance(entries, list):
        raise ScenarioError("script.after_login is a list")
    return Script(dict(player), [_entry(f"after_login[{i}]", entry) for i, entry in enumerate(entries)])


def load(path):
    return parse(read_json(path, "script"))


def hostile(script):
    """The script with the hostile run: a login of beat 0, then a speed of 0, a mount of 65535
    (carried only where the profile has mounts, feature 12), 300 effects on one tile, a centre
    on floor 255, a 20-digit creature id in an extended opcode, a list count past its message
    and an unknown opcode, each a message of its own, after the script's own messages."""
    mounted = outfit(PLAYER_LOOK)
    mounted.mount = 0xFFFF
    effect = MessageSpec("magic_effect", {"position": HOSTILE_EFFECT_POSITION, "effect": 1})
    after = [
        [MessageSpec("creature_speed", {"creature_id": PLAYER_ID, "speed": 0})],
        [MessageSpec("creature_outfit", {"creature_id": PLAYER_ID, "outfit": mounted})],
        [effect] * HOSTILE_EFFECTS,
        [MessageSpec(raw=CENTRE_ON_FLOOR_255)],
        [MessageSpec("extended_opcode", {"opcode": 231, "text": "12345678901234567890:1044"})],
        [MessageSpec(raw=COUNT_PAST_ITS_MESSAGE)],
        [MessageSpec(raw=UNKNOWN_OPCODE)],
    ]
    return Script({**script.player, "beat": 0}, script.after_login + after)
