"""Scenarios: what a server plays to each client, read from a JSON file.

    {"profile": 860 | {"version": 860, "protocol": 860, "enable": [..], "disable": [..]},
     "account": {"name": "1", "password": "...", "character": "Hero"},
     "player": {"player_id": 268435457, "beat": 50, "can_report_bugs": false},
     "limits": {"run_seconds": 60, "connections": 1, "read_seconds": 10, "ping_seconds": 1.5},
     "manifest": "things.json",
     "tiles": [{"position": [x, y, z], "things": [{"item": 100}, {"creature": {...}}]},
               {"from": [x, y, z], "to": [x, y, z], "things": [...]}],
     "entry": [message, ...],
     "steps": [{"send": [message, ...]},
               {"expect": 150 | "talk", "fields": {...}, "body": "hex", "timeout": 5},
               {"close": true}]}

A message is {"message": builder name, its arguments...} or {"bytes": "hex"}. The entry messages
follow the login message in the login batch. Steps run in order; an expect waits for the next
client message with that opcode (others pass by, each logged) and checks its fields or whole body.
"""

import asyncio
import copy
import inspect
import json
import logging
import os
from dataclasses import dataclass, field

import client_messages
from login import Account
from maps import TileMap
from messages import ServerMessages, builder_names
from profiles import Profile, ProfileError
from session import CLIENT_LOGOUT, MAX_MESSAGES, Limits, PlayError, SessionClosed
from things import Creature, Item, Outfit, ThingError, thing_of
from wire import Position, WireError

log = logging.getLogger("gameserver")

# how a builder's argument is made from its JSON value, by the argument's name
CONVERSIONS = {
    "position": Position.of,
    "center": Position.of,
    "from_position": Position.of,
    "to_position": Position.of,
    "item": Item.of,
    "last_item": Item.of,
    "items": lambda items: [Item.of(item) for item in items],
    "thing": thing_of,
    "creature": Creature.of,
    "outfit": Outfit.of,
}
BUILDERS = frozenset(builder_names())


class ScenarioError(ValueError):
    pass


class StepFailed(PlayError):
    pass


def checked_keys(where, value, allowed, required=()):
    if not isinstance(value, dict):
        raise ScenarioError(f"{where} is an object")
    unknown = set(value) - set(allowed)
    if unknown:
        raise ScenarioError(f"{where} has unknown keys: {', '.join(sorted(unknown))}")
    missing = set(required) - set(value)
    if missing:
        raise ScenarioError(f"{where} lacks: {', '.join(sorted(missing))}")
    return value


@dataclass
class MessageSpec:
    """One message of a batch: a builder with its arguments, or raw bytes."""

    name: str = ""
    args: dict = field(default_factory=dict)
    raw: bytes = b""

    @classmethod
    def of(cls, where, value):
        if isinstance(value, dict) and set(value) == {"bytes"}:
            try:
                return cls(raw=bytes.fromhex(value["bytes"]))
            except (TypeError, ValueError):
                raise ScenarioError(f"{where}: bytes are hex text") from None
        if not isinstance(value, dict) or not isinstance(value.get("message"), str) or value["message"] not in BUILDERS:
            raise ScenarioError(f"{where}: a message names one of the builders, or is {{'bytes': hex}}")
        name = value["message"]
        args = {key: item for key, item in value.items() if key != "message"}
        try:
            inspect.signature(getattr(ServerMessages, name)).bind(None, **args)
            args = {key: CONVERSIONS.get(key, lambda v: v)(item) for key, item in args.items()}
        except (TypeError, ThingError, WireError) as error:
            raise ScenarioError(f"{where}: {name}: {error}") from None
        return cls(name, args)

    def build(self, messages):
        if not self.name:
            return self.raw
        try:
            return getattr(messages, self.name)(**self.args)
        except (ValueError, KeyError, TypeError) as error:
            raise StepFailed(f"{self.name} cannot be built: {error}") from None


def message_batch(where, value):
    if not isinstance(value, list):
        raise ScenarioError(f"{where} is a list of messages")
    return [MessageSpec.of(f"{where}[{i}]", item) for i, item in enumerate(value)]


def _build_all(specs, messages):
    return [spec.build(messages) for spec in specs]


@dataclass
class SendStep:
    parts: list

    async def run(self, session):
        await session.send(_build_all(self.parts, session.messages))


def _plain(value):
    """A decoded field as JSON writes it."""
    if isinstance(value, tuple):
        return [_plain(item) for item in value]
    if isinstance(value, list):
        return [_plain(item) for item in value]
    return value


@dataclass
class ExpectStep:
    opcode: int
    fields: dict
    body: bytes
    timeout: float

    async def run(self, session):
        loop = asyncio.get_running_loop()
        deadline = loop.time() + self.timeout
        for _ in range(MAX_MESSAGES):
            try:
                message = await session.next_message(max(0.0, deadline - loop.time()))
            except asyncio.TimeoutError:
                raise StepFailed(f"no client message {self.opcode} within {self.timeout:.1f} s") from None
            if message is None:
                raise StepFailed(f"the connection ended while client message {self.opcode} was awaited")
            if message.opcode == self.opcode:
                return self._check(message)
            if message.opcode == CLIENT_LOGOUT:
                raise StepFailed(f"the client logged out while client message {self.opcode} was awaited")
        raise StepFailed(f"client message {self.opcode} not among {MAX_MESSAGES} messages")

    def _check(self, message):
        if message.error:
            raise StepFailed(f"client message {self.opcode} ({message.name}) cannot be read: {message.error}")
        if self.body and message.body != self.body:
            raise StepFailed(f"client message {self.opcode} is {message.body.hex()}, not {self.body.hex()}")
        for name, wanted in self.fields.items():
            got = _plain(message.fields.get(name))
            if got != wanted:
                raise StepFailed(f"client message {self.opcode} ({message.name}) has {name} {got!r}, not {wanted!r}")


@dataclass
class CloseStep:
    async def run(self, session):
        session.close()


def _step(where, value, default_timeout):
    if not isinstance(value, dict) or len(set(value) & {"send", "expect", "close"}) != 1:
        raise ScenarioError(f"{where} is one of send, expect or close")
    if "send" in value:
        checked_keys(where, value, {"send"})
        return SendStep(message_batch(f"{where}.send", value["send"]))
    if "close" in value:
        checked_keys(where, value, {"close"})
        return CloseStep()
    checked_keys(where, value, {"expect", "fields", "body", "timeout"})
    opcode = value["expect"]
    if isinstance(opcode, str):
        try:
            opcode = client_messages.opcode_of(opcode)
        except KeyError:
            raise ScenarioError(f"{where}: no client message is named {value['expect']!r}") from None
    if not isinstance(opcode, int) or not 0 <= opcode <= 255:
        raise ScenarioError(f"{where}: expect names a client opcode")
    try:
        body = bytes.fromhex(value.get("body", ""))
    except (TypeError, ValueError):
        raise ScenarioError(f"{where}: body is hex text") from None
    fields = value.get("fields", {})
    if not isinstance(fields, dict):
        raise ScenarioError(f"{where}: fields is an object")
    return ExpectStep(opcode, fields, body, float(value.get("timeout", default_timeout)))


class ScenarioPlay:
    def __init__(self, steps, config):
        self._steps = steps
        self._config = config
        self.tiles = config.make_tiles()

    def entry(self, messages):
        return self._config.build_entry(messages)

    async def run(self, session):
        for number, step in enumerate(self._steps, 1):
            try:
                await step.run(session)
            except (StepFailed, SessionClosed) as error:
                log.error("session %d: step %d failed: %s", session.number, number, error)
                return False
        log.info("session %d: all %d steps done", session.number, len(self._steps))
        await hold(session)
        return True


async def hold(session):
    """Keeps the connection until the client goes or logs out (or the run time ends)."""
    for _ in range(MAX_MESSAGES):
        try:
            if await session.next_message(session.config.limits.run_seconds) is None:
                return
        except asyncio.TimeoutError:
            return


@dataclass
class TileSpec:
    first: Position
    last: Position
    things: list

    @classmethod
    def of(cls, where, value):
        checked_keys(where, value, {"position", "from", "to", "things"}, {"things"})
        try:
            if "position" in value:
                first = last = Position.of(value["position"])
            else:
                first, last = Position.of(value.get("from")), Position.of(value.get("to"))
            things = [thing_of(thing) for thing in value["things"]]
        except (ThingError, WireError, TypeError) as error:
            raise ScenarioError(f"{where}: {error}") from None
        if first.z != last.z:
            raise ScenarioError(f"{where}: a filled area lies on one floor")
        return cls(first, last, things)


@dataclass
class Config:
    """Everything a server plays, the same to each connection."""

    profile: Profile
    account: Account
    limits: Limits
    player: dict
    # items -> the play of one connection (its tiles, entry messages and game)
    make_play: object
    tiles: list = field(default_factory=list)
    entry: list = field(default_factory=list)
    manifest: str = None

    def make_tiles(self):
        tiles = TileMap()
        for spec in self.tiles:
            tiles.fill(spec.first, spec.last, lambda position: copy.deepcopy(spec.things))
        return tiles

    def build_entry(self, messages):
        return _build_all(self.entry, messages)


def _profile(value):
    try:
        if isinstance(value, int):
            return Profile(value)
        checked_keys("profile", value, {"version", "protocol", "enable", "disable"}, {"version"})
        return Profile(value["version"], value.get("protocol"), value.get("enable", ()), value.get("disable", ()))
    except (ProfileError, TypeError) as error:
        raise ScenarioError(f"profile: {error}") from None


def _limits(value):
    checked_keys("limits", value, {"run_seconds", "connections", "read_seconds", "ping_seconds"})
    limits = Limits(**value)
    try:
        valid = (0 < limits.run_seconds <= 3600 and 1 <= limits.connections <= 100 and 0 < limits.read_seconds
                 and limits.ping_seconds >= 0 and isinstance(limits.connections, int))
    except TypeError:
        valid = False
    if not valid:
        raise ScenarioError("limits: run time up to an hour, 1 to 100 connections, a read time-out, pings >= 0")
    return limits


def _account(value):
    checked_keys("account", value, {"name", "password", "character"}, {"name", "password", "character"})
    try:
        for text in value.values():
            text.encode("latin-1")
    except (AttributeError, UnicodeEncodeError):
        raise ScenarioError("account: name, password and character are Latin-1 texts") from None
    return Account(value["name"], value["password"], value["character"])


def _player(value):
    checked_keys("player", value, {"player_id", "beat", "can_report_bugs", "speed_formula"}, {"player_id"})
    return dict(value)


def parse(document):
    """The Config of a scenario's parsed JSON."""
    checked_keys("scenario", document, {"profile", "account", "player", "limits", "manifest", "tiles", "entry", "steps"},
          {"profile", "account", "player"})
    limits = _limits(document.get("limits", {}))
    steps = document.get("steps", [])
    if not isinstance(steps, list):
        raise ScenarioError("steps is a list")
    steps = [_step(f"steps[{i}]", step, limits.read_seconds) for i, step in enumerate(steps)]
    tiles = document.get("tiles", [])
    if not isinstance(tiles, list):
        raise ScenarioError("tiles is a list")
    if not isinstance(document.get("manifest", ""), str):
        raise ScenarioError("manifest is the path of the generator's manifest")
    config = Config(_profile(document["profile"]), _account(document["account"]), limits,
                    _player(document["player"]), None,
                    [TileSpec.of(f"tiles[{i}]", tile) for i, tile in enumerate(tiles)],
                    message_batch("entry", document.get("entry", [])), document.get("manifest"))
    config.make_play = lambda items: ScenarioPlay(steps, config)
    return config


def read_json(path, what):
    """The parsed JSON of a file; ScenarioError names what it is when it cannot be read."""
    try:
        with open(path, encoding="utf-8") as file:
            return json.load(file)
    except (OSError, ValueError) as error:
        raise ScenarioError(f"cannot read the {what} {path}: {error}") from None


def load(path):
    """The Config of a scenario file; its manifest is found from the file's folder."""
    config = parse(read_json(path, "scenario"))
    if config.manifest:
        config.manifest = os.path.join(os.path.dirname(os.path.abspath(path)), config.manifest)
    return config
