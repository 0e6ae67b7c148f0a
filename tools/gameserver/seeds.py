"""Seed inputs for the client's fuzz targets, made with the server's own message builders.

    python3 tools/gameserver/seeds.py TARGET DIRECTORY

Each seed is the target's version byte (0: 860, 1: 1051) followed by one message, as the target
reads it. Existing files of the same name are replaced.
"""

import os
import sys

from messages import ServerMessages
from profiles import Profile
from things import ItemType, ItemTypes

VERSIONS = {0: 860, 1: 1051}
# the items of the fixture generator's small file that the seeds carry: a plain stone and the
# stackable gold coins
STONE = 100
ITEMS = ItemTypes([ItemType(STONE, "stone"), ItemType(102, "gold coin", frozenset({"stackable"}))])


def session_messages(m):
    """The login and session family."""
    seeds = {
        "login": m.login(0x10000001, beat=50, can_report_bugs=True),
        "enter-game": m.enter_game(),
        "gm-actions": m.gm_actions([1, 2, 3]),
        "update-needed": m.update_needed("signature"),
        "login-error": m.login_error("Account name or password is not correct."),
        "login-advice": m.login_advice("Mind the rats."),
        "login-wait": m.login_wait("Too many players online.", 5),
        "ping": m.ping(),
        "ping-answer": m.ping_answer(),
        "challenge": m.challenge(0x12345678, 7),
        "death": m.death(20),
        "login-batch": m.login(0x10000001, beat=0) + m.enter_game() + m.ping(),
    }
    if m.profile.version > 980:
        seeds["pending-game"] = m.pending_game()
    return seeds


PLAYER_ID, CREATURE_ID = 0x10000001, 0x40000001
OUTFIT = {"look_type": 1, "head": 1, "body": 2, "legs": 3, "feet": 4}


def player_messages(m):
    """The local player's family."""
    return {
        "inventory": m.add_inventory_item(5, 102),
        "inventory-removed": m.remove_inventory_item(5),
        "info": m.player_info(True, 4, (1, 2, 3)),
        "stats": m.player_stats(150, 200, 300, 5000, 20, 40, 80, 90, 7, 30, 100, total_capacity=400,
                                base_magic_level=6, stamina=2520, base_speed=110, regeneration=60, training=43),
        "skills": m.player_skills([(10 + i, 9 + i, 50) for i in range(7)]),
        "state": m.player_state(3),
        "cancel-attack": m.cancel_attack(5),
        "spell-cooldown": m.spell_cooldown(7, 1500),
        "group-cooldown": m.spell_group_cooldown(2, 4000),
        "multi-use-cooldown": m.multi_use_cooldown(900),
        "modes": m.player_modes(1, 1, False, 2),
        "cancel-walk": m.cancel_walk(2),
        "walk-wait": m.walk_wait(300),
        "outfit-window": m.outfit_window(OUTFIT, outfits=[(1, "Citizen", 3)], first=1, last=3, mounts=[(1, "Horse")]),
    }


def creature_messages(m):
    """The family of single creatures: the player, the other creature the map knows, or neither."""
    return {
        "emblem": m.creature_vocation_emblem(CREATURE_ID, 3),
        "mark": m.creature_mark(PLAYER_ID, 180),
        "trappers": m.trappers([CREATURE_ID, PLAYER_ID, 5]),
        "health": m.creature_health(CREATURE_ID, 50),
        "light": m.creature_light(PLAYER_ID, 6, 215),
        "outfit": m.creature_outfit(CREATURE_ID, OUTFIT),
        "speed": m.creature_speed(PLAYER_ID, 0),
        "skull": m.creature_skull(CREATURE_ID, 2),
        "shield": m.creature_shield(CREATURE_ID, 1),
        "unpass": m.creature_unpass(CREATURE_ID, True),
        "marks": m.creatures_mark([(CREATURE_ID, 1, 90)]),
        "helpers": m.player_helpers(PLAYER_ID, 3),
    }


def container_messages(m):
    """Containers and item descriptions."""
    return {
        "open": m.open_container(1, STONE, "bag", 8, [STONE, STONE], has_parent=True),
        "close": m.close_container(1),
        "add": m.container_add_item(1, STONE, 0),
        "update": m.container_update_item(1, 0, STONE),
        "remove": m.container_remove_item(1, 0, STONE),
        "item-info": m.item_info([(STONE, 1, "a stone"), (60000, 0, "")]),
    }


def trade_messages(m):
    """NPC trade and player trade."""
    return {
        "npc-trade": m.open_npc_trade([(STONE, 0, "stone", 10, 20, 5)], npc_name="Tobin"),
        # past 32 bits where the value is a u64
        "goods": m.player_goods(5000000000 if m.profile.version > 972 else 5000, [(STONE, 3)]),
        "close-npc-trade": m.close_npc_trade(),
        "own-trade": m.own_trade("bob", [STONE]),
        "counter-trade": m.counter_trade("ann", [STONE, STONE]),
        "close-trade": m.close_trade(),
    }


def chat_messages(m):
    """Talk, channels, text messages and VIPs."""
    seeds = {
        "talk-say": m.talk("Ann", 1, "hello", (100, 100, 7)),
        "talk-channel": m.talk("Ann", 7, "hello", channel=5),
        "channels": m.channel_list([(1, "Trade"), (5, "Help")]),
        "open-channel": m.open_channel(5, "Help", joined=["Ann"], invited=["Bob"]),
        "private-channel": m.open_private_channel("Bob"),
        "own-channel": m.open_own_private_channel(9, "Mine"),
        "close-channel": m.close_channel(5),
        "text": m.text_message(17, "Welcome"),
        "vip": m.vip_add(7, "Sam", True),
        "vip-state": m.vip_state(7, 1),
        "vip-logout": m.vip_logout(7),
    }
    # the numbers on the map have modes of their own from 900 on
    if m.profile.version >= 900:
        seeds["damage"] = m.text_message(21, "", (100, 100, 7), [(2147483647, 180), (15, 35)])
        seeds["healing"] = m.text_message(23, "", (100, 100, 7), [(0, 30)])
    return seeds


def dialog_messages(m):
    """Text windows, hints, map marks, quests and modal dialogs."""
    seeds = {
        "edit-list": m.edit_list(3, 8, "names"),
        "hint": m.tutorial_hint(4),
        "map-mark": m.automap_flag((100, 100, 7), 2, "cave"),
        "quest-log": m.quest_log([(1, "Rats", False), (2, "Orcs", True)]),
        "quest-line": m.quest_line(1, [("Camp", "Find it")]),
        "modal-dialog": m.modal_dialog(70, "Title", "Pick", [("Ok", 1), ("No", 2)], [("red", 9)], 1, 2, True),
    }
    if m.profile.version < 1010:
        seeds["edit-text"] = m.edit_text(5, STONE, 200, "abc", "me")
    return seeds


def extended_opcodes(m):
    """The client's own extended opcodes and one for scripts."""
    texts = {
        "pouch": (215, "c:1:2:50"),
        "own-water": (215, "42"),
        "gif-aura": (178, "gif-aura:1073741825:2"),
        "frost-set": (178, "frost-set:1073741825:8"),
        "rock-orbit": (178, "rock-orbit:1073741825:3:6000:1:100:100:7"),
        "aura": (231, "1073741825:1045"),
        "second-bar": (232, "-1"),
        "script": (3, "hello"),
    }
    return {name: m.extended_opcode(opcode, text) for name, (opcode, text) in texts.items()}


TARGETS = {"session_messages": session_messages, "player_messages": player_messages,
           "creature_messages": creature_messages, "container_messages": container_messages,
           "trade_messages": trade_messages, "chat_messages": chat_messages,
           "dialog_messages": dialog_messages, "extended_opcodes": extended_opcodes}


def main(argv):
    if len(argv) != 2 or argv[0] not in TARGETS:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        print("targets: " + ", ".join(sorted(TARGETS)), file=sys.stderr)
        return 2
    target, directory = argv
    os.makedirs(directory, exist_ok=True)
    for selector, version in VERSIONS.items():
        messages = ServerMessages(Profile(version), ITEMS)
        for name, body in TARGETS[target](messages).items():
            with open(os.path.join(directory, f"{name}-{version}"), "wb") as file:
                file.write(bytes([selector]) + body)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
