#pragma once

#include "game/assets/AssetsDeclarations.h"
#include "game/assets/ThingType.h"

#include <array>
#include <string>

// Owns every thing type, one list per category indexed by id, each slot without a record holding
// the null thing type. Loads and saves the thing-type file and applies markup overrides to what
// was loaded. Main thread only.
class ThingTypeManager
{
public:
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

private:
    // the slot, or null past the list
    const ThingTypePtr* findSlot(uint16 id, ThingCategory category) const;
    void readDat(const FileStreamPtr& fin);

    std::array<ThingTypeList, ThingInvalidCategory> m_thingTypes;
    ThingTypePtr m_nullThingType;
    bool m_datLoaded = false;
    uint32 m_datSignature = 0;
};

extern ThingTypeManager g_things;
