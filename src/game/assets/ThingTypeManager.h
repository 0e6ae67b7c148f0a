#pragma once

#include "foundation/ScheduledEvent.h"
#include "game/assets/AssetsDeclarations.h"
#include "game/assets/ItemType.h"
#include "game/assets/ThingType.h"

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>

class TiXmlElement;

// Owns every thing type, one list per category indexed by id, each slot without a record holding
// the null thing type, and every item type, by server id and by client id. Loads and saves the
// thing-type file and applies markup overrides to what was loaded; loads the item files. With
// VORLAN_TEXTURE_PRELOAD starting with '1' it also builds the textures of the items the map
// receives in the background, a few at a time between frames. Main thread only.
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
    // Moves on with every change of the thing types: what was read of them holds while it stays.
    uint64 getRevision() const { return m_revision; }
    uint32 getDatSignature() const { return m_datSignature; }
    const ThingTypePtr& getNullThingType() const { return m_nullThingType; }

    // The slot of the id; out of range: logged, and the null thing type.
    const ThingTypePtr& getThingType(uint16 id, ThingCategory category) const;
    // The slot of the id, the null thing type past the list, without a word: ids kept from an
    // earlier file may outlive a new one.
    const ThingTypePtr& rawGetThingType(uint16 id, ThingCategory category) const
    {
        const ThingTypePtr* slot = findSlot(id, category);
        return slot ? *slot : m_nullThingType;
    }
    // The whole list, slot 0 too; throws for a category past the last.
    const ThingTypeList& getThingTypes(ThingCategory category) const
    {
        if (category >= ThingInvalidCategory) throwInvalidCategory(category);
        return m_thingTypes[category];
    }
    ThingTypeList findThingTypeByAttr(ThingAttr attr, ThingCategory category) const;
    bool isValidDatId(uint16 id, ThingCategory category) const;

    // The item binary tree, under the name given: the item types by server id and by client id.
    // Failures are logged; the lists keep what was read and the loaded flag its earlier value.
    void loadQvb(const std::string& file);
    // The item XML over the loaded binary tree: names, descriptions and categories. Failures are
    // logged, and what was applied stays.
    void loadXml(const std::string& file);
    bool isQvbLoaded() const { return m_qvbLoaded; }
    uint32 getQvbMajorVersion() const { return m_qvbMajorVersion; }
    uint32 getQvbMinorVersion() const { return m_qvbMinorVersion; }

    const ItemTypePtr& getNullItemType() const { return m_nullItemType; }
    // At its server id, the list growing with null item types.
    void addItemType(const ItemTypePtr& item);
    // At its client id (0 when it has none), the list growing with empty slots.
    void addReverseItemType(const ItemTypePtr& item);
    // The server id of an item node as the client version in force reads it; the ids a file skips
    // after the previous node, above every id of this load, get empty item types. For the binary
    // tree's reader.
    uint16 takeQvbServerId(uint16 id);
    // One item of the item XML applied to the item type of the id: its name, description and
    // group. An id of the first hundred above the version's offset names the item of its own id,
    // made when there is none; any other id without an item type is logged and skipped.
    void parseItemType(uint16 serverId, const TiXmlElement& element);

    // The slot of the id; past the list or a null slot: logged, and the null item type.
    const ItemTypePtr& getItemType(uint16 serverId) const;
    // The slot of the id; the null item type for 0, past the list or an empty slot.
    const ItemTypePtr& findItemTypeByClientId(uint16 clientId) const
    {
        if (clientId == 0 || clientId >= m_reverseItemTypes.size() || !m_reverseItemTypes[clientId])
            return m_nullItemType;
        return m_reverseItemTypes[clientId];
    }
    // The first by server id, slot 0 too, whose name is the text; else the null item type.
    const ItemTypePtr& findItemTypeByName(const std::string& name) const;
    // every item type in server-id order, slot 0 too, whose name is the text
    ItemTypeList findItemTypesByName(const std::string& name) const;
    // ... whose name holds the text
    ItemTypeList findItemTypesByString(const std::string& text) const;
    // ... of the category
    ItemTypeList findItemTypeByCategory(ItemCategory category) const;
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
    // the slot, or null past the list; inline, as every thing asks it for its type
    const ThingTypePtr* findSlot(uint16 id, ThingCategory category) const
    {
        if (category >= ThingInvalidCategory || id >= m_thingTypes[category].size()) return nullptr;
        return &m_thingTypes[category][id];
    }
    [[noreturn]] static void throwInvalidCategory(ThingCategory category);
    void readDat(const FileStreamPtr& fin);
    void readQvb(const FileStreamPtr& fin);
    // every id of the range, cut at the last 16-bit id
    void parseItemTypes(uint32 from, uint32 to, const TiXmlElement& element);
    template <typename Match> ItemTypeList findItemTypes(const Match& match) const;
    // the item that an id of the first hundred above the version's offset stands for
    static std::optional<uint16> offsetItemId(uint16 serverId);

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
    uint64 m_revision = 1;
    uint32 m_datSignature = 0;
    bool m_qvbLoaded = false;
    uint32 m_qvbMajorVersion = 0;
    uint32 m_qvbMinorVersion = 0;
    // the server id of the item node read last, and the highest one of this load
    uint16 m_previousServerId = 0;
    uint16 m_highestServerId = 0;
};

extern ThingTypeManager g_things;
