#pragma once

#include "foundation/LuaFieldName.h"
#include "game/world/Creature.h"
#include "game/world/PathSearch.h"

#include <array>
#include <memory>
#include <vector>

namespace Qrv
{

// scripts pass any number as a skill or a slot: every int is a value of them, checked where
// they index the player's tables
enum Skill : int { Fist = 0, Club, Sword, Axe, Distance, Shielding, Fishing, LastSkill = Fishing };

enum InventorySlot : int {
    InventorySlotHead = 0,
    InventorySlotNecklace,
    InventorySlotBackpack,
    InventorySlotArmor,
    InventorySlotRight,
    InventorySlotLeft,
    InventorySlotLegs,
    InventorySlotFeet,
    InventorySlotRing,
    InventorySlotAmmo,
    InventorySlotPouch,
    LastInventorySlot = 15
};

} // namespace Qrv

class LocalPlayer;
using LocalPlayerPtr = stdext::shared_object_ptr<LocalPlayer>;

// The character this client plays: its statistics, each change raised as an event on the object,
// and the client side of moving. A step starts on screen before the server confirms it
// (pre-walking), refused steps lock walking a while, and a distant destination is walked leg by
// leg over paths the map searches in slices.
class LocalPlayer : public Player
{
public:
    enum { PreWalkTimeoutMs = 1000, CancelLockMs = 250, AutoWalkRetryMs = 500, ServerWalkEndMs = 100 };
    enum { MaxAutoWalkSteps = 127, AutoWalkComplexity = 50000 };

    bool isLocalPlayer() override { return true; }

    void setHealth(double health, double maxHealth);
    void setMana(double mana, double maxMana);
    void setLevel(double level, double percent);
    void setMagicLevel(double level, double percent);
    void setBaseMagicLevel(double level);
    void setFreeCapacity(double value);
    void setTotalCapacity(double value);
    void setExperience(double value);
    void setSoul(double value);
    void setStamina(double value);
    void setBaseSpeed(double value);
    void setRegenerationTime(double value);
    void setOfflineTrainingTime(double value);
    void setStates(int states);
    void setVocation(int vocation);
    void setPremium(bool premium);
    void setSkill(Qrv::Skill skill, int level, int percent);
    void setBaseSkill(Qrv::Skill skill, int level);
    void setInventoryItem(Qrv::InventorySlot slot, const ItemPtr& item);
    void setSpells(const std::vector<int>& spells);
    void setKnown(bool known) { m_known = known; }
    void setPending(bool pending) { m_pending = pending; }
    void setHumidityPouchWater(int water) { m_humidityPouchWater = water; }

    double getHealth() const { return m_health; }
    double getMaxHealth() const { return m_maxHealth; }
    double getFreeCapacity() const { return m_freeCapacity; }
    double getTotalCapacity() const { return m_totalCapacity; }
    double getExperience() const { return m_experience; }
    double getLevel() const { return m_level; }
    double getLevelPercent() const { return m_levelPercent; }
    double getMana() const { return m_mana; }
    double getMaxMana() const { return m_maxMana; }
    double getMagicLevel() const { return m_magicLevel; }
    double getMagicLevelPercent() const { return m_magicLevelPercent; }
    double getBaseMagicLevel() const { return m_baseMagicLevel; }
    double getSoul() const { return m_soul; }
    double getStamina() const { return m_stamina; }
    // the bar above the name, 0 to 100; -1 shows none
    void setSecondStatusBar(int percent) { m_secondStatusBar = percent; }
    int getSecondStatusBar() const { return m_secondStatusBar; }
    double getBaseSpeed() const { return m_baseSpeed; }
    double getRegenerationTime() const { return m_regenerationTime; }
    double getOfflineTrainingTime() const { return m_offlineTrainingTime; }
    int getStates() const { return m_states; }
    int getVocation() const { return m_vocation; }
    bool isPremium() const { return m_premium; }
    bool isKnown() const { return m_known; }
    bool isPending() const { return m_pending; }
    int getHumidityPouchWater() const { return m_humidityPouchWater; }
    // -1 outside the skills
    int getSkillLevel(Qrv::Skill skill) const;
    int getSkillBaseLevel(Qrv::Skill skill) const;
    int getSkillLevelPercent(Qrv::Skill skill) const;
    // null outside the slots
    ItemPtr getInventoryItem(Qrv::InventorySlot slot) const;
    const std::vector<int>& getSpells() const { return m_spells; }

    bool isPreWalking() const { return m_preWalking; }
    bool isServerWalking() const { return m_serverWalking; }
    bool isAutoWalking() const { return m_autoWalkDestination.isValid(); }
    const Position& getLastAutoWalkPosition() const { return m_lastAutoWalkPosition; }

    // Starts the step on screen; the position stays until the server moves the player.
    void preWalk(Qrv::Direction direction);
    bool canWalk(Qrv::Direction direction);
    // the server refused the step
    void cancelWalk(Qrv::Direction direction = Qrv::InvalidDirection);
    void lockWalk(int millis = CancelLockMs);
    void unlockWalk() { m_walkLockExpiry = 0; }
    // false while the game takes no action
    bool autoWalk(const Position& destination);
    void stopAutoWalk();
    bool hasSight(const Position& pos);

    void walk(const Position& oldPos, const Position& newPos) override;
    void stopWalk() override;
    void updateWalkOffset(int walkedPixels) override;
    void updateWalk() override;
    void terminateWalk() override;
    void onPositionChange(const Position& newPos, const Position& oldPos) override;

private:
    // the search's answer reaches the player only while its flag holds
    using PathFlag = std::shared_ptr<bool>;

    // raises the event when the value changed
    void changeValue(double& field, double value, const LuaFieldName& event);
    bool changePair(double& first, double& second, double value, double secondValue, const LuaFieldName& event);
    bool isWalkLocked() const;
    void requestAutoWalkPath(const Position& destination, bool strict, const PathFlag& flag);
    void onAutoWalkPath(const Position& start, const Position& destination, bool strict, const PathFlag& flag,
                        const std::vector<Qrv::Direction>& directions, Qrv::PathFindResult result);
    void cancelPendingPath();

    double m_health = -1, m_maxHealth = -1, m_freeCapacity = -1, m_totalCapacity = -1, m_experience = -1;
    double m_level = -1, m_levelPercent = -1, m_mana = -1, m_maxMana = -1, m_magicLevel = -1;
    double m_magicLevelPercent = -1, m_baseMagicLevel = -1, m_soul = -1, m_stamina = -1, m_baseSpeed = -1;
    double m_regenerationTime = -1, m_offlineTrainingTime = -1;
    std::array<int, Qrv::LastSkill + 1> m_skillLevel{-1, -1, -1, -1, -1, -1, -1};
    std::array<int, Qrv::LastSkill + 1> m_skillBaseLevel{-1, -1, -1, -1, -1, -1, -1};
    std::array<int, Qrv::LastSkill + 1> m_skillLevelPercent{-1, -1, -1, -1, -1, -1, -1};
    int m_states = 0;
    int m_vocation = 0;
    bool m_premium = false;
    bool m_known = false;
    bool m_pending = false;
    std::array<ItemPtr, Qrv::LastInventorySlot + 1> m_inventory;
    std::vector<int> m_spells;
    int m_humidityPouchWater = 0;

    bool m_preWalking = false;
    bool m_lastPreWalkDone = true;
    bool m_secondPreWalk = false;
    int m_secondStatusBar = -1;
    bool m_serverWalking = false;
    Position m_lastPreWalkDestination;
    int64 m_walkLockExpiry = 0;
    Position m_autoWalkDestination;
    Position m_lastAutoWalkPosition;
    bool m_autoWalkStrict = false;
    PathFlag m_pendingPath;
    ScheduledEventPtr m_autoWalkRetryEvent;
    ScheduledEventPtr m_serverWalkEndEvent;
};
