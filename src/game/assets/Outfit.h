#pragma once

#include "foundation/Color.h"
#include "game/assets/ThingType.h"

// A creature's look: the thing type that draws it (a creature's look type, or an item's client
// id for a creature that looks like an item), its four clothing colours from the outfit palette,
// its addons and its mount; a new one is a creature of look type 128 in white. Every creature
// record copies a few, so only the palette indexes are kept.
class Outfit
{
public:
    enum { PaletteSize = 133 };

    // The palette entry of the index; an index outside the palette is the first entry.
    static Color getColor(int index);

    // every clothing index, the mount too, to 0
    void resetClothes();

    void setCategory(ThingCategory category) { m_category = category; }
    ThingCategory getCategory() const { return m_category; }
    void setId(int id) { m_id = id; }
    int getId() const { return m_id; }
    void setAuxId(int id) { m_auxId = id; }
    int getAuxId() const { return m_auxId; }
    // the colour of each is its index's
    void setHead(int head) { m_head = head; }
    void setBody(int body) { m_body = body; }
    void setLegs(int legs) { m_legs = legs; }
    void setFeet(int feet) { m_feet = feet; }
    int getHead() const { return m_head; }
    int getBody() const { return m_body; }
    int getLegs() const { return m_legs; }
    int getFeet() const { return m_feet; }
    // bit n - 1 is addon n
    void setAddons(int addons) { m_addons = addons; }
    int getAddons() const { return m_addons; }
    void setMount(int mount) { m_mount = mount; }
    int getMount() const { return m_mount; }
    const Color& getHeadColor() const { return paletteEntry(m_head); }
    const Color& getBodyColor() const { return paletteEntry(m_body); }
    const Color& getLegsColor() const { return paletteEntry(m_legs); }
    const Color& getFeetColor() const { return paletteEntry(m_feet); }

private:
    // what getColor gives, kept by the palette
    static const Color& paletteEntry(int index);

    ThingCategory m_category = ThingCategoryCreature;
    int m_id = 128;
    int m_auxId = 0;
    int m_head = 0;
    int m_body = 0;
    int m_legs = 0;
    int m_feet = 0;
    int m_addons = 0;
    int m_mount = 0;
};
