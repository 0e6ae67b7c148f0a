#pragma once

#include "foundation/ScheduledEvent.h"
#include "game/assets/AssetsDeclarations.h"
#include "game/assets/ItemType.h"
#include "game/assets/ThingType.h"

#include <array>
#include <deque>
#include <string>
#include <unordered_set>

// Owns every thing type, one list per category indexed by id, each slot without a record holding
// the null thing type, and every item type, by server id and by client id. Loads and saves the
// thing-type file and applies markup overrides to what was loaded. With VORLAN_TEXTURE_PRELOAD
// starting with '1' it also builds the textures of the items the map receives in the background,
// a few at a time between frames. Main thread only.
class ThingTypeManager
{
public:
    enum { MaxPreloadEntries = 256, PreloadBuildsPerBatch = 2 };
    // the first batch after an idle queue, the later ones, and how long a batch may build
    enum { FirstPreloadDelayMs = 1, PreloadDelayMs = 2, PreloadBatchMicros = 1000 };

    void init();
    void terminate();

    // Replaces the four lists. Failures are logged: false, and the lists keep what was read.
    bool loadDat(std::string file);
    // Throws when no file is loaded; failures to write are logged.
    void saveDat(const std::string& file);
    // Failures are logged: false, and the overrides applied so far stay.
    bool loadQvml(std::string file);

    bool isDatLoaded() const { return m_datLoaded; }
    uint32 getDatSignature() const { return m_datSignature; }
    const ThingTypePtr& getNullThingType() const { return m_nullThingType; }

    // The slot of the id; out of range: logged, and the null thing type.
    const ThingTypePtr& getThingType(uint16 id, ThingCategory category) const;
    // The slot of the id, the null thing type past the list, without a word: ids kept from an
    // earlier file may outlive a new one.
    const ThingTypePtr& rawGetThingType(uint16 id, ThingCategory category) const;
    // The whole list, slot 0 too; throws for a category past the last.
    const ThingTypeList& getThingTypes(ThingCategory category) const;
    ThingTypeList findThingTypeByAttr(ThingAttr attr, ThingCategory category) const;
    bool isValidDatId(uint16 id, ThingCategory category) const;

    const ItemTypePtr& getNullItemType() const { return m_nullItemType; }
    // At its server id, the list growing with null item types.
    void addItemType(const ItemTypePtr& item);
    // At its client id (0 when it has none), the list growing with empty slots.
    void addReverseItemType(const ItemTypePtr& item);
    // The slot of the id; past the list or a null slot: logged, and the null item type.
    const ItemTypePtr& getItemType(uint16 serverId) const;
    // The slot of the id; the null item type for 0, past the list or an empty slot.
    const ItemTypePtr& findItemTypeByClientId(uint16 clientId) const;
    // by server id, slot 0 too
    const ItemTypeList& getItemTypes() const { return m_itemTypes; }

    // Offers an item's phase textures for building in the background: nothing while preloading
    // is off, no file is loaded, the item is built already or queued, or the queue is full.
    void queueMapTexture(uint16 id);
    // Builds the next few phase textures; each item goes to the back with its next phase.
    void preloadTextureBatch();
    // No batch pending, nothing queued.
    void resetTexturePreload();
    // VORLAN_TEXTURE_PRELOAD, read once per process at the first call
    static bool isPreloadOn();
    // the queue from its front: item id and phase
    std::vector<std::pair<uint16, int>> getPreloadQueue() const;
    bool isPreloadPending() const { return m_preloadEvent != nullptr; }

private:
    // the slot, or null past the list
    const ThingTypePtr* findSlot(uint16 id, ThingCategory category) const;
    void readDat(const FileStreamPtr& fin);

    struct PreloadEntry {
        uint16 id;
        int phase;
    };

    std::deque<PreloadEntry> m_preloadQueue;
    // the ids with an entry in the queue
    std::unordered_set<uint16> m_preloadIds;
    ScheduledEventPtr m_preloadEvent;
    std::array<ThingTypeList, ThingInvalidCategory> m_thingTypes;
    ThingTypePtr m_nullThingType;
    ItemTypeList m_itemTypes;
    ItemTypeList m_reverseItemTypes;
    ItemTypePtr m_nullItemType;
    bool m_datLoaded = false;
    uint32 m_datSignature = 0;
};

extern ThingTypeManager g_things;
