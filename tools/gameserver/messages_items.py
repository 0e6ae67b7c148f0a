"""Server messages of container windows and trades."""

from encoder import Encoder
from profiles import Feature

OPEN_CONTAINER = 110
CLOSE_CONTAINER = 111
CONTAINER_ADD_ITEM = 112
CONTAINER_UPDATE_ITEM = 113
CONTAINER_REMOVE_ITEM = 114
OPEN_NPC_TRADE = 122
PLAYER_GOODS = 123
CLOSE_NPC_TRADE = 124
OWN_TRADE = 125
COUNTER_TRADE = 126
CLOSE_TRADE = 127
ITEM_INFO = 244


class ItemMessages(Encoder):
    def _items(self, w, items):
        w.u8(len(items))
        for item in items:
            self.item(w, item)

    def open_container(self, container_id, item, name, capacity, items=(), has_parent=False, unlocked=True,
                       has_pages=False, size=None, first_index=0):
        w = self.begin(OPEN_CONTAINER).u8(container_id)
        self.item(w, item)
        w.string(name).u8(capacity).flag(has_parent)
        if self.has(Feature.GameContainerPages):
            w.flag(unlocked).flag(has_pages).u16(len(items) if size is None else size).u16(first_index)
        self._items(w, items)
        return w.bytes()

    def close_container(self, container_id):
        return self.begin(CLOSE_CONTAINER).u8(container_id).bytes()

    def container_add_item(self, container_id, item, slot=0):
        w = self.begin(CONTAINER_ADD_ITEM).u8(container_id)
        if self.has(Feature.GameContainerPages):
            w.u16(slot)
        self.item(w, item)
        return w.bytes()

    def container_update_item(self, container_id, slot, item):
        w = self.begin(CONTAINER_UPDATE_ITEM).u8(container_id)
        self.sized(w, slot, self.has(Feature.GameContainerPages))
        self.item(w, item)
        return w.bytes()

    def container_remove_item(self, container_id, slot, last_item=None):
        """last_item: with container pages, the item that moves into view at the page's end."""
        w = self.begin(CONTAINER_REMOVE_ITEM).u8(container_id)
        if not self.has(Feature.GameContainerPages):
            return w.u8(slot).bytes()
        w.u16(slot)
        if last_item is None:
            return w.u16(0).bytes()
        self.item(w, last_item)
        return w.bytes()

    def open_npc_trade(self, offers, npc_name=""):
        """offers: (item id, subtype, name, weight, buy price, sell price)."""
        w = self.begin(OPEN_NPC_TRADE)
        if self.has(Feature.GameNpcTradeName):
            w.string(npc_name)
        self.sized(w, len(offers), self.profile.version >= 900)
        for item_id, subtype, name, weight, buy, sell in offers:
            w.u16(item_id).u8(subtype).string(name).u32(weight).u32(buy).u32(sell)
        return w.bytes()

    def player_goods(self, money, goods):
        """goods: (item id, amount)."""
        w = self.begin(PLAYER_GOODS)
        (w.u64 if self.profile.version > 972 else w.u32)(money)
        w.u8(len(goods))
        for item_id, amount in goods:
            w.u16(item_id)
            self.sized(w, amount, self.has(Feature.GameGoodsAmountU16))
        return w.bytes()

    def close_npc_trade(self):
        return self.begin(CLOSE_NPC_TRADE).bytes()

    def _trade(self, opcode, name, items):
        w = self.begin(opcode).string(name)
        self._items(w, items)
        return w.bytes()

    def own_trade(self, name, items):
        return self._trade(OWN_TRADE, name, items)

    def counter_trade(self, name, items):
        return self._trade(COUNTER_TRADE, name, items)

    def close_trade(self):
        return self.begin(CLOSE_TRADE).bytes()

    def item_info(self, entries):
        """entries: (item id, count or subtype, description); the ids are taken as they come."""
        w = self.begin(ITEM_INFO).u8(len(entries))
        for item_id, count, description in entries:
            w.u16(item_id).u8(count).string(description)
        return w.bytes()
