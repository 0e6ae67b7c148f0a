"""Seed inputs for the client's fuzz targets, made with the server's own message builders.

    python3 tools/gameserver/seeds.py TARGET DIRECTORY

Each seed is read as the target reads it: the index of the message's opcode among the family's,
the version byte (0: 860, 1: 1051), then the message after its opcode. Existing files of the
same name are replaced.
"""

import os
import sys

from messages import ServerMessages
from profiles import Profile
from things import ItemTypes

VERSIONS = {0: 860, 1: 1051}


def messages_session(m):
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


# each target's family of opcodes, in the target's order, and its seeds
TARGETS = {"messages_session": ((10, 11, 15, 17, 20, 21, 22, 23, 29, 30, 31, 40), messages_session)}


def main(argv):
    if len(argv) != 2 or argv[0] not in TARGETS:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        print("targets: " + ", ".join(sorted(TARGETS)), file=sys.stderr)
        return 2
    target, directory = argv
    os.makedirs(directory, exist_ok=True)
    family, make = TARGETS[target]
    for selector, version in VERSIONS.items():
        messages = ServerMessages(Profile(version), ItemTypes())
        for name, message in make(messages).items():
            with open(os.path.join(directory, f"{name}-{version}"), "wb") as file:
                file.write(bytes([family.index(message[0]), selector]) + message[1:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
