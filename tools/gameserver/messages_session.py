"""Server messages of the login and the session."""

from encoder import Encoder
from profiles import Feature, ProfileError

LOGIN_OR_PENDING = 10
GM_ACTIONS = 11
ENTER_GAME = 15
UPDATE_NEEDED = 17
LOGIN_ERROR = 20
LOGIN_ADVICE = 21
LOGIN_WAIT = 22
LOGIN = 23
PING_ANSWER = 29
PING = 30
CHALLENGE = 31
DEATH = 40
EXTENDED_OPCODE = 50


class SessionMessages(Encoder):
    def login(self, player_id, beat=50, can_report_bugs=False, speed_formula=(857.36, 261.29, -4795.01)):
        """Opcode 10 where it is not the pending game, as those servers send it; else 23."""
        opcode = LOGIN if self.has(Feature.GameLoginPending) else LOGIN_OR_PENDING
        w = self.begin(opcode).u32(player_id).u16(beat)
        if self.has(Feature.GameSpeedFormula):
            for value in speed_formula:
                w.double(value)
        return w.flag(can_report_bugs).bytes()

    def pending_game(self):
        if not self.has(Feature.GameLoginPending):
            raise ProfileError("opcode 10 means pending only with feature 35; without it it is the login")
        return self.begin(LOGIN_OR_PENDING).bytes()

    def enter_game(self):
        return self.begin(ENTER_GAME).bytes()

    def gm_actions(self, actions=()):
        """The action bytes, padded with zeros to the count the version reads."""
        version = self.profile.version
        count = 20 if version > 849 else 23 if version >= 840 else 32
        if len(actions) > count:
            raise ValueError(f"version {version} reads {count} GM action bytes, not {len(actions)}")
        w = self.begin(GM_ACTIONS)
        for action in list(actions) + [0] * (count - len(actions)):
            w.u8(action)
        return w.bytes()

    def update_needed(self, signature=""):
        return self.begin(UPDATE_NEEDED).string(signature).bytes()

    def login_error(self, text):
        return self.begin(LOGIN_ERROR).string(text).bytes()

    def login_advice(self, text):
        return self.begin(LOGIN_ADVICE).string(text).bytes()

    def login_wait(self, text, seconds):
        return self.begin(LOGIN_WAIT).string(text).u8(seconds).bytes()

    def ping(self):
        """The server's own ping, which the client answers (the two opcodes swap with feature 24)."""
        return self.begin(PING_ANSWER if self.has(Feature.GamePingOpcodesSwapped) else PING).bytes()

    def ping_answer(self):
        """The answer to the client's ping."""
        return self.begin(PING if self.has(Feature.GamePingOpcodesSwapped) else PING_ANSWER).bytes()

    def challenge(self, timestamp, random):
        return self.begin(CHALLENGE).u32(timestamp).u8(random).bytes()

    def death(self, penalty=100):
        w = self.begin(DEATH)
        if self.has(Feature.GameDeathPenalty):
            w.u8(penalty)
        return w.bytes()

    def extended_opcode(self, opcode, text=""):
        return self.begin(EXTENDED_OPCODE).u8(opcode).string(text).bytes()
