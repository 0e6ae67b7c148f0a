"""What the client sends, taken apart for the log and for scenarios that check it.

Each client opcode has a layout of fields: "type:name" always, "type?F:name" only with feature F,
"wide/narrow@F:name" wide with feature F and narrow without it, "type<V:name" only below client
version V. Talk and auto walk have fields that depend on earlier ones and are read by functions.
"""

from dataclasses import dataclass, field

from profiles import CHANNEL_MODES, RECEIVER_MODES
from wire import Reader, WireError

LAYOUTS = {
    15: ("enter_game", ""),
    20: ("logout", ""),
    29: ("ping", ""),
    30: ("ping_answer", ""),
    50: ("extended_opcode", "u8:opcode str:text"),
    51: ("change_aware_range", "u8:x_range u8:y_range"),
    101: ("walk_north", ""),
    102: ("walk_east", ""),
    103: ("walk_south", ""),
    104: ("walk_west", ""),
    105: ("stop", ""),
    106: ("walk_north_east", ""),
    107: ("walk_south_east", ""),
    108: ("walk_south_west", ""),
    109: ("walk_north_west", ""),
    111: ("turn_north", ""),
    112: ("turn_east", ""),
    113: ("turn_south", ""),
    114: ("turn_west", ""),
    119: ("equip_item", "u16:item_id u8:count"),
    120: ("move", "pos:from_position u16:thing_id u8:stack_position pos:to_position u16:count"),
    121: ("inspect_npc_trade", "u16:item_id u8:count"),
    122: ("buy_item", "u16:item_id u8:subtype u8:amount u8:flag1 u8:flag2"),
    123: ("sell_item", "u16:item_id u8:subtype u16/u8@39:amount u8:flag"),
    124: ("close_npc_trade", ""),
    125: ("request_trade", "pos:position u16:item_id u8:stack_position u32:creature_id"),
    126: ("inspect_trade", "u8:counter_offer u8:index"),
    127: ("accept_trade", ""),
    128: ("reject_trade", ""),
    130: ("use_item", "pos:position u16:item_id u8:stack_position u8:index"),
    131: ("use_item_with",
          "pos:from_position u16:item_id u8:from_stack_position pos:to_position u16:to_thing_id u8:to_stack_position"),
    132: ("use_on_creature", "pos:position u16:item_id u8:stack_position u32:creature_id"),
    133: ("rotate_item", "pos:position u16:item_id u8:stack_position"),
    135: ("close_container", "u8:container_id"),
    136: ("up_container", "u8:container_id"),
    137: ("edit_text", "u32:text_id str:text"),
    138: ("edit_list", "u8:list_type u32:list_id str:text"),
    140: ("look", "pos:position u16:thing_id u8:stack_position"),
    141: ("look_creature", "u32:creature_id"),
    151: ("request_channels", ""),
    152: ("join_channel", "u16:channel_id"),
    153: ("leave_channel", "u16:channel_id"),
    154: ("open_private_channel", "str:receiver"),
    155: ("open_rule_violation", "str:name"),
    156: ("close_rule_violation", "str:name"),
    157: ("cancel_rule_violation", ""),
    158: ("close_npc_channel", ""),
    160: ("change_fight_modes", "u8:fight u8:chase u8:safe_fight u8?50:pvp"),
    161: ("attack", "u32:creature_id u32:sequence"),
    162: ("follow", "u32:creature_id u32:sequence"),
    163: ("party_invite", "u32:creature_id"),
    164: ("party_join", "u32:creature_id"),
    165: ("party_revoke_invitation", "u32:creature_id"),
    166: ("party_pass_leadership", "u32:creature_id"),
    167: ("party_leave", ""),
    168: ("party_share_experience", "u8:active u8<910:zero"),
    170: ("open_own_channel", ""),
    171: ("invite_to_own_channel", "str:name"),
    172: ("exclude_from_own_channel", "str:name"),
    190: ("cancel_attack_and_follow", ""),
    202: ("refresh_container", "u8:container_id"),
    203: ("browse_field", "pos:position"),
    204: ("seek_in_container", "u8:container_id u16:index"),
    210: ("request_outfit", ""),
    211: ("change_outfit", "u16/u8@42:look_type u8:head u8:body u8:legs u8:feet u8?44:addons u16?12:mount"),
    212: ("mount_status", "u8:mounted"),
    220: ("add_vip", "str:name"),
    221: ("remove_vip", "u32:player_id"),
    222: ("edit_vip", "u32:player_id str:description u32:icon u8:notify"),
    230: ("report_bug", "str:comment"),
    231: ("report_rule_violation",
          "str:target u8:reason u8:action str:comment str:statement u16:statement_id u8:ip_banishment"),
    232: ("debug_report", "str:a str:b str:c str:d"),
    240: ("request_quest_log", ""),
    241: ("request_quest_line", "u16:quest_id"),
    243: ("request_item_info", "u8:subtype u16:item_id u8:index"),
    249: ("answer_modal_dialog", "u32:dialog_id u8:button u8:choice"),
}

TALK = 150
AUTO_WALK = 100
# the wire byte of each step of an auto walk -> the client's direction (north 0 ... north-west 7)
AUTO_WALK_STEPS = {3: 0, 1: 1, 7: 2, 5: 3, 2: 4, 8: 5, 6: 6, 4: 7}
INVALID_DIRECTION = 8


@dataclass
class ClientMessage:
    opcode: int
    name: str
    size: int
    fields: dict = field(default_factory=dict)
    body: bytes = b""
    # why the fields could not be read, when they could not
    error: str = ""


def _read(reader, kind):
    return {"u8": reader.u8, "u16": reader.u16, "u32": reader.u32, "str": reader.string,
            "pos": reader.position}[kind]()


def _layout_field(reader, token, profile, fields):
    kind, name = token.split(":")
    if "?" in kind:
        kind, feature = kind.split("?")
        if not profile.has(int(feature)):
            return
    elif "<" in kind:
        kind, version = kind.split("<")
        if profile.version >= int(version):
            return
    elif "@" in kind:
        kinds, feature = kind.split("@")
        wide, narrow = kinds.split("/")
        kind = wide if profile.has(int(feature)) else narrow
    fields[name] = _read(reader, kind)


def _talk(reader, profile, fields):
    """The mode on the wire is the server byte; where several modes share it, the one a client
    sends with a receiver or a channel is the one meant."""
    byte = reader.u8()
    modes = profile.modes_of_byte(byte)
    meant = [mode for mode in modes if mode in RECEIVER_MODES | CHANNEL_MODES]
    mode = (meant or modes or [None])[0]
    if mode is None:
        raise WireError(f"talk mode byte {byte} has no message mode at protocol {profile.protocol_version}")
    fields["mode"] = mode
    if mode in RECEIVER_MODES:
        fields["receiver"] = reader.string()
    if mode in CHANNEL_MODES:
        fields["channel_id"] = reader.u16()
    fields["text"] = reader.string()


def _auto_walk(reader, profile, fields):
    count = reader.u8()
    fields["steps"] = [AUTO_WALK_STEPS.get(reader.u8(), INVALID_DIRECTION) for _ in range(count)]


SPECIAL = {TALK: ("talk", _talk), AUTO_WALK: ("auto_walk", _auto_walk)}


def decode(body, profile):
    """The client message of one received body (never the login packet, which holds secrets)."""
    if not body:
        return ClientMessage(-1, "empty", 0, error="message without an opcode")
    reader = Reader(body)
    opcode = reader.u8()
    if opcode not in SPECIAL and opcode not in LAYOUTS:
        return ClientMessage(opcode, "unknown", len(body), body=bytes(body), error="no such client opcode")
    name, layout = SPECIAL.get(opcode) or LAYOUTS[opcode]
    message = ClientMessage(opcode, name, len(body), body=bytes(body))
    try:
        if callable(layout):
            layout(reader, profile, message.fields)
        else:
            for token in layout.split():
                _layout_field(reader, token, profile, message.fields)
        if reader.remaining:
            message.error = f"{reader.remaining} bytes after its fields"
    except WireError as error:
        message.error = str(error)
    return message


def opcode_of(name):
    """The client opcode of a message name, for scenarios that expect it by name."""
    for opcode, (other, _) in list(LAYOUTS.items()) + list(SPECIAL.items()):
        if other == name:
            return opcode
    raise KeyError(name)
