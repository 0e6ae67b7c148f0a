"""All server message builders of one connection, and the names a scenario calls them by.

Each builder returns the bytes of one message (its opcode first); a batch is their
concatenation, framed as one message.
"""

import inspect

from messages_chat import ChatMessages
from messages_items import ItemMessages
from messages_map import MapMessages
from messages_player import PlayerMessages
from messages_session import SessionMessages


class ServerMessages(SessionMessages, PlayerMessages, MapMessages, ItemMessages, ChatMessages):
    pass


def builder_names():
    """The public builders, by name: the methods the topic classes define (not the records)."""
    names = set()
    for topic in (SessionMessages, PlayerMessages, MapMessages, ItemMessages, ChatMessages):
        names.update(name for name, member in vars(topic).items()
                     if inspect.isfunction(member) and not name.startswith("_"))
    return sorted(names)
