"""Protocol profiles: a client version, the game features it switches on (as the client does),
and the server's numbers of the message modes for the protocol version."""

from enum import IntEnum


class Feature(IntEnum):
    """The features the server's messages depend on, named as the client names them."""

    GameChecksum = 1
    GameAccountAsText = 2
    GameLoginChallenge = 3
    GameDeathPenalty = 4
    GameNpcTradeName = 5
    GameFreeCapacityU32 = 6
    GameExperienceU64 = 7
    GameTotalCapacity = 8
    GameBaseSkills = 9
    GameRegenerationTime = 10
    GameChannelPlayerLists = 11
    GameMounts = 12
    GameTileEnvironmentValue = 13
    GameCreatureEmblems = 14
    GameItemPhaseByte = 15
    GameMagicEffectU16 = 16
    GameOfflineTrainingTime = 20
    GamePingOpcodesSwapped = 24
    GamePingAsExtendedOpcode = 25
    GameHealthManaU32 = 28
    GameSkillsU16 = 29
    GameMapMessagePosition = 31
    GameAttackSequence = 32
    GameLoginPending = 35
    GameSpeedFormula = 36
    GameAutomapRemove = 38
    GameGoodsAmountU16 = 39
    GameContainerPages = 40
    GameThingMarks = 41
    GameLookTypeU16 = 42
    GameStamina = 43
    GameAddons = 44
    GameTalkStatementId = 45
    GameTalkLevel = 46
    GamePlayerStatesU16 = 48
    GameOutfitList = 49
    GamePvpMode = 50
    GameEditTextDate = 51
    GameVipDetails = 52
    GameBaseSkillsU16 = 53
    GameCreatureIcons = 54
    GamePlayerInfoValue = 57


MIN_VERSION = 740
MAX_VERSION = 1051
MAX_FEATURE = 100

# (the version must be above, features switched on), as the client switches them
FEATURES_BY_VERSION = [
    (769, (42, 45)),
    (779, (43, 44, 46, 47, 48, 49)),
    (789, (51,)),
    (839, (1, 2, 6)),
    (840, (3,)),
    (853, (14,)),
    (859, (32,)),
    (861, (4,)),
    (869, (7, 12, 23)),
    (909, (5, 8, 9, 10, 11, 13, 15)),
    (939, (17,)),
    (952, (21, 24)),
    (959, (18, 20)),
    (962, (52,)),
    (980, (35, 36)),
    (983, (40, 58)),
    (999, (50,)),
    (1034, (29, 53)),
    (1035, (55,)),
    (1037, (57,)),
    (1049, (59,)),
]
ALWAYS_ON = 22

_MODES_FROM_861 = {0: 0, 1: 1, 2: 2, 3: 3, 11: 4, 10: 5, 4: 6, 5: 6, 7: 7, 6: 8, 12: 9, 13: 10, 14: 11, 15: 11,
                   8: 12, 43: 13, 42: 14, 17: 15, 18: 16, 16: 17, 28: 18, 20: 19, 19: 20, 45: 21, 44: 22}
_MODES_FROM_840 = {0: 0, 1: 1, 2: 2, 3: 3, 11: 4, 10: 5, 4: 6, 5: 6, 7: 7, 6: 8, 46: 9, 47: 10, 48: 11, 12: 12,
                   13: 13, 14: 14, 15: 14, 8: 15, 44: 18, 43: 19, 42: 20, 17: 21, 18: 22, 16: 23, 28: 24,
                   20: 25, 19: 26, 45: 27}
_MODES_FROM_760 = {0: 0, 1: 1, 2: 2, 3: 3, 4: 4, 5: 4, 7: 5, 46: 6, 47: 7, 48: 8, 12: 9, 13: 10, 14: 11, 15: 11,
                   8: 12, 43: 16, 42: 17, 17: 18, 18: 19, 16: 20, 28: 21, 20: 22, 19: 23, 45: 24, 44: 25}

# talk modes whose client message names a receiver, and those that name a channel
RECEIVER_MODES = frozenset({5, 15, 47})
CHANNEL_MODES = frozenset({6, 7, 8, 13})


class ProfileError(ValueError):
    pass


def features_of(version):
    on = {ALWAYS_ON}
    for above, features in FEATURES_BY_VERSION:
        if version > above:
            on.update(features)
    return on


def message_modes(protocol_version):
    """message mode -> server byte for a protocol version."""
    if protocol_version >= 1036:
        return {mode: mode if mode <= 10 else mode + 1 for mode in range(42)}
    if protocol_version >= 900:
        return {mode: mode for mode in range(42)}
    if protocol_version >= 861:
        return dict(_MODES_FROM_861)
    if protocol_version >= 840:
        return dict(_MODES_FROM_840)
    if protocol_version >= 760:
        return dict(_MODES_FROM_760)
    return {}


class Profile:
    """What one client speaks: its client and protocol versions and its features, which a
    scenario may switch one by one as the client's scripts can."""

    def __init__(self, version, protocol_version=None, enable=(), disable=()):
        self.version = version
        self.protocol_version = version if protocol_version is None else protocol_version
        for value in (self.version, self.protocol_version):
            if not isinstance(value, int) or not MIN_VERSION <= value <= MAX_VERSION:
                raise ProfileError(f"version {value!r} is not from {MIN_VERSION} to {MAX_VERSION}")
        features = features_of(version)
        for feature in list(enable) + list(disable):
            if not isinstance(feature, int) or not 0 <= feature <= MAX_FEATURE:
                raise ProfileError(f"feature {feature!r} is not from 0 to {MAX_FEATURE}")
        self.features = frozenset((features | set(enable)) - set(disable))
        self._modes = message_modes(self.protocol_version)

    def has(self, feature):
        return int(feature) in self.features

    @property
    def checksum(self):
        return self.has(Feature.GameChecksum)

    @property
    def xtea(self):
        return self.version > 769

    @property
    def challenge(self):
        return self.has(Feature.GameLoginChallenge)

    @property
    def first_message_sized(self):
        """The first message of a connection starts with a u16 of the bytes after it."""
        return self.version > 840

    def server_mode(self, mode):
        """The server byte of a message mode; ProfileError when this protocol has none."""
        if mode not in self._modes:
            raise ProfileError(f"message mode {mode} has no server byte at protocol {self.protocol_version}")
        return self._modes[mode]

    def modes_of_byte(self, byte):
        """Every message mode that a server byte stands for, lowest first."""
        return sorted(mode for mode, value in self._modes.items() if value == byte)

    def __repr__(self):
        return f"Profile({self.version})"
