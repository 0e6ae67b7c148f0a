"""Server messages about the player and about single creatures."""

from encoder import Encoder
from profiles import Feature
from things import Outfit

ADD_INVENTORY_ITEM = 120
REMOVE_INVENTORY_ITEM = 121
CREATURE_VOCATION_EMBLEM = 128
CREATURE_MARK = 134
TRAPPERS = 135
CREATURE_HEALTH = 140
CREATURE_LIGHT = 141
CREATURE_OUTFIT = 142
CREATURE_SPEED = 143
CREATURE_SKULL = 144
CREATURE_SHIELD = 145
CREATURE_UNPASS = 146
CREATURES_MARK = 147
PLAYER_HELPERS = 148
PLAYER_INFO = 159
PLAYER_STATS = 160
PLAYER_SKILLS = 161
PLAYER_STATE = 162
CANCEL_ATTACK = 163
SPELL_COOLDOWN = 164
SPELL_GROUP_COOLDOWN = 165
MULTI_USE_COOLDOWN = 166
PLAYER_MODES = 167
CANCEL_WALK = 181
WALK_WAIT = 182
OUTFIT_WINDOW = 200

SKILL_COUNT = 7


class PlayerMessages(Encoder):
    def add_inventory_item(self, slot, item):
        w = self.begin(ADD_INVENTORY_ITEM).u8(slot)
        self.item(w, item)
        return w.bytes()

    def remove_inventory_item(self, slot):
        return self.begin(REMOVE_INVENTORY_ITEM).u8(slot).bytes()

    def player_info(self, premium=False, vocation=0, spells=()):
        w = self.begin(PLAYER_INFO).flag(premium).u8(vocation)
        if self.has(Feature.GamePlayerInfoValue):
            w.u32(0)
        w.u16(len(spells))
        for spell in spells:
            w.u8(spell)
        return w.bytes()

    def player_stats(self, health, max_health, free_capacity, experience, level, level_percent, mana, max_mana,
                     magic_level, magic_level_percent, soul, total_capacity=0, base_magic_level=None, stamina=0,
                     base_speed=0, regeneration=0, training=0):
        """Capacities in whole units; the wire carries hundredths."""
        wide_points = self.has(Feature.GameHealthManaU32)
        w = self.begin(PLAYER_STATS)
        points = w.u32 if wide_points else w.u16
        points(health)
        points(max_health)
        (w.u32 if self.has(Feature.GameFreeCapacityU32) else w.u16)(round(free_capacity * 100))
        if self.has(Feature.GameTotalCapacity):
            w.u32(round(total_capacity * 100))
        (w.u64 if self.has(Feature.GameExperienceU64) else w.u32)(experience)
        w.u16(level).u8(level_percent)
        points(mana)
        points(max_mana)
        w.u8(magic_level)
        if self.has(Feature.GameBaseSkills):
            w.u8(magic_level if base_magic_level is None else base_magic_level)
        w.u8(magic_level_percent).u8(soul)
        if self.has(Feature.GameStamina):
            w.u16(stamina)
        if self.has(Feature.GameBaseSkills):
            w.u16(base_speed)
        if self.has(Feature.GameRegenerationTime):
            w.u16(regeneration)
        if self.has(Feature.GameOfflineTrainingTime):
            w.u16(training)
        return w.bytes()

    def player_skills(self, skills):
        """Seven (level, base level, percent) triples."""
        if len(skills) != SKILL_COUNT:
            raise ValueError(f"the skills message carries {SKILL_COUNT} skills, not {len(skills)}")
        w = self.begin(PLAYER_SKILLS)
        for level, base, percent in skills:
            self.sized(w, level, self.has(Feature.GameSkillsU16))
            if self.has(Feature.GameBaseSkills):
                self.sized(w, base, self.has(Feature.GameBaseSkillsU16))
            w.u8(percent)
        return w.bytes()

    def player_state(self, states):
        return self.sized(self.begin(PLAYER_STATE), states, self.has(Feature.GamePlayerStatesU16)).bytes()

    def cancel_attack(self, sequence=0):
        w = self.begin(CANCEL_ATTACK)
        if self.has(Feature.GameAttackSequence):
            w.u32(sequence)
        return w.bytes()

    def spell_cooldown(self, spell, milliseconds):
        return self.begin(SPELL_COOLDOWN).u8(spell).u32(milliseconds).bytes()

    def spell_group_cooldown(self, group, milliseconds):
        return self.begin(SPELL_GROUP_COOLDOWN).u8(group).u32(milliseconds).bytes()

    def multi_use_cooldown(self, milliseconds):
        return self.begin(MULTI_USE_COOLDOWN).u32(milliseconds).bytes()

    def player_modes(self, fight, chase, safe_fight, pvp=0):
        w = self.begin(PLAYER_MODES).u8(fight).u8(chase).flag(safe_fight)
        if self.has(Feature.GamePvpMode):
            w.u8(pvp)
        return w.bytes()

    def cancel_walk(self, direction):
        return self.begin(CANCEL_WALK).u8(direction).bytes()

    def walk_wait(self, milliseconds):
        return self.begin(WALK_WAIT).u16(milliseconds).bytes()

    def outfit_window(self, outfit, outfits=(), first=0, last=0, mounts=()):
        """outfits: (look type, name, addons) with feature 49; first..last without it."""
        w = self.begin(OUTFIT_WINDOW)
        self.outfit(w, Outfit.of(outfit))
        if self.has(Feature.GameOutfitList):
            w.u8(len(outfits))
            for look_type, name, addons in outfits:
                w.u16(look_type).string(name).u8(addons)
        else:
            wide = self.has(Feature.GameLookTypeU16)
            self.sized(w, first, wide)
            self.sized(w, last, wide)
        if self.has(Feature.GameMounts):
            w.u8(len(mounts))
            for mount, name in mounts:
                w.u16(mount).string(name)
        return w.bytes()

    def _creature_byte(self, opcode, creature_id, value):
        return self.begin(opcode).u32(creature_id).u8(value).bytes()

    def creature_vocation_emblem(self, creature_id, emblem):
        return self._creature_byte(CREATURE_VOCATION_EMBLEM, creature_id, emblem)

    def creature_mark(self, creature_id, colour):
        return self._creature_byte(CREATURE_MARK, creature_id, colour)

    def creature_health(self, creature_id, percent):
        return self._creature_byte(CREATURE_HEALTH, creature_id, percent)

    def creature_skull(self, creature_id, skull):
        return self._creature_byte(CREATURE_SKULL, creature_id, skull)

    def creature_shield(self, creature_id, shield):
        return self._creature_byte(CREATURE_SHIELD, creature_id, shield)

    def creature_unpass(self, creature_id, unpassable):
        return self._creature_byte(CREATURE_UNPASS, creature_id, 1 if unpassable else 0)

    def creature_light(self, creature_id, intensity, colour):
        return self.begin(CREATURE_LIGHT).u32(creature_id).u8(intensity).u8(colour).bytes()

    def creature_outfit(self, creature_id, outfit):
        w = self.begin(CREATURE_OUTFIT).u32(creature_id)
        self.outfit(w, Outfit.of(outfit))
        return w.bytes()

    def creature_speed(self, creature_id, speed):
        return self.begin(CREATURE_SPEED).u32(creature_id).u16(speed).bytes()

    def trappers(self, creature_ids):
        w = self.begin(TRAPPERS).u8(len(creature_ids))
        for creature_id in creature_ids:
            w.u32(creature_id)
        return w.bytes()

    def creatures_mark(self, marks):
        """(creature id, mark type, colour) entries; from version 1035 on exactly one, uncounted."""
        w = self.begin(CREATURES_MARK)
        if self.profile.version > 1034:
            if len(marks) != 1:
                raise ValueError("from version 1035 on the marks message carries one creature")
        else:
            w.u8(len(marks))
        for creature_id, mark_type, colour in marks:
            w.u32(creature_id).u8(mark_type).u8(colour)
        return w.bytes()

    def player_helpers(self, creature_id, helpers):
        return self.begin(PLAYER_HELPERS).u32(creature_id).u16(helpers).bytes()
