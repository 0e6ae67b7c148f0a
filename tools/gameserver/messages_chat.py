"""Server messages of talk, text messages and channels, and the texts, lists and dialogs the
player reads."""

from encoder import Encoder
from profiles import Feature
from wire import Position

EDIT_TEXT = 150
EDIT_LIST = 151
TALK = 170
CHANNEL_LIST = 171
OPEN_CHANNEL = 172
OPEN_PRIVATE_CHANNEL = 173
OPEN_OWN_PRIVATE_CHANNEL = 178
CLOSE_CHANNEL = 179
TEXT_MESSAGE = 180
VIP_ADD = 210
VIP_STATE = 211
VIP_LOGOUT = 212
TUTORIAL_HINT = 220
AUTOMAP_FLAG = 221
QUEST_LOG = 240
QUEST_LINE = 241
MODAL_DIALOG = 250

# message modes (the client's numbers) by what follows them in a talk message
TALK_POSITION_MODES = frozenset({1, 2, 3, 9, 10, 11, 34, 35, 42, 43})
TALK_CHANNEL_MODES = frozenset({6, 7, 8, 13})
TALK_STATEMENT_MODE = 46
TALK_PLAIN_MODES = frozenset({4, 12, 14, 47, 48})
# text-message modes that carry numbers for the map
TEXT_CHANNEL_MODE = 6
TEXT_TWO_VALUE_MODES = frozenset({21, 22, 25})
TEXT_ONE_VALUE_MODES = frozenset({23, 24, 26, 27})


class ChatMessages(Encoder):
    def talk(self, name, mode, text, position=None, channel=0, level=0, statement=0):
        """mode is the client's message mode; the server byte of the profile goes on the wire."""
        w = self.begin(TALK)
        if self.has(Feature.GameTalkStatementId):
            w.u32(statement)
        w.string(name)
        if self.has(Feature.GameTalkLevel):
            w.u16(level)
        w.u8(self.profile.server_mode(mode))
        if mode in TALK_POSITION_MODES:
            w.position(Position.of(position))
        elif mode in TALK_CHANNEL_MODES:
            w.u16(channel)
        elif mode == TALK_STATEMENT_MODE:
            w.u32(statement)
        elif mode not in TALK_PLAIN_MODES:
            raise ValueError(f"message mode {mode} is no talk the client reads")
        return w.string(text).bytes()

    def text_message(self, mode, text, position=None, values=(), channel=0):
        """values: the (value, colour) pairs a damage or healing message shows on the map."""
        w = self.begin(TEXT_MESSAGE).u8(self.profile.server_mode(mode))
        if mode == TEXT_CHANNEL_MODE:
            w.u16(channel)
        elif mode in TEXT_TWO_VALUE_MODES | TEXT_ONE_VALUE_MODES:
            wanted = 2 if mode in TEXT_TWO_VALUE_MODES else 1
            if len(values) != wanted:
                raise ValueError(f"text message mode {mode} carries {wanted} (value, colour) pairs")
            w.position(Position.of(position))
            for value, colour in values:
                w.u32(value).u8(colour)
        return w.string(text).bytes()

    def channel_list(self, channels):
        """channels: (id, name)."""
        w = self.begin(CHANNEL_LIST).u8(len(channels))
        for channel_id, name in channels:
            w.u16(channel_id).string(name)
        return w.bytes()

    def open_channel(self, channel_id, name, joined=(), invited=()):
        w = self.begin(OPEN_CHANNEL).u16(channel_id).string(name)
        if self.has(Feature.GameChannelPlayerLists):
            for names in (joined, invited):
                w.u16(len(names))
                for player in names:
                    w.string(player)
        return w.bytes()

    def open_private_channel(self, name):
        return self.begin(OPEN_PRIVATE_CHANNEL).string(name).bytes()

    def open_own_private_channel(self, channel_id, name):
        return self.begin(OPEN_OWN_PRIVATE_CHANNEL).u16(channel_id).string(name).bytes()

    def close_channel(self, channel_id):
        return self.begin(CLOSE_CHANNEL).u16(channel_id).bytes()

    def vip_add(self, player_id, name, online, description="", icon=0, notify=False):
        w = self.begin(VIP_ADD).u32(player_id).string(name)
        if self.has(Feature.GameVipDetails):
            w.string(description).u32(icon).flag(notify)
        return w.u8(online).bytes()

    def vip_state(self, player_id, status=1):
        w = self.begin(VIP_STATE).u32(player_id)
        if self.has(Feature.GameLoginPending):
            w.u8(status)
        return w.bytes()

    def vip_logout(self, player_id):
        return self.begin(VIP_LOGOUT).u32(player_id).bytes()

    def tutorial_hint(self, hint):
        return self.begin(TUTORIAL_HINT).u8(hint).bytes()

    def automap_flag(self, position, icon, description, remove=False):
        w = self.begin(AUTOMAP_FLAG).position(position).u8(icon).string(description)
        if self.has(Feature.GameAutomapRemove):
            w.flag(remove)
        return w.bytes()

    def quest_log(self, quests):
        """quests: (id, name, completed)."""
        w = self.begin(QUEST_LOG).u16(len(quests))
        for quest_id, name, completed in quests:
            w.u16(quest_id).string(name).flag(completed)
        return w.bytes()

    def quest_line(self, quest_id, entries):
        """entries: (name, description)."""
        w = self.begin(QUEST_LINE).u16(quest_id).u8(len(entries))
        for name, description in entries:
            w.string(name).string(description)
        return w.bytes()

    def edit_text(self, text_id, item_id, max_length, text, writer="", date=""):
        if self.profile.version >= 1010:
            raise ValueError("from version 1010 on the edit-text message carries an item record")
        w = self.begin(EDIT_TEXT).u32(text_id).u16(item_id).u16(max_length).string(text).string(writer)
        if self.has(Feature.GameEditTextDate):
            w.string(date)
        return w.bytes()

    def edit_list(self, list_type, list_id, text):
        return self.begin(EDIT_LIST).u8(list_type).u32(list_id).string(text).bytes()

    def modal_dialog(self, dialog_id, title, message, first_list, second_list, id_a, id_b, flag=False):
        """The lists hold (text, id) entries; ids A and B, as the client hands them on, swap
        places on the wire after version 970."""
        w = self.begin(MODAL_DIALOG).u32(dialog_id).string(title).string(message)
        for entries in (first_list, second_list):
            w.u8(len(entries))
            for text, entry_id in entries:
                w.string(text).u8(entry_id)
        first, second = (id_b, id_a) if self.profile.version > 970 else (id_a, id_b)
        return w.u8(first).u8(second).u8(1 if flag else 0).bytes()
