#pragma once

#include "foundation/Color.h"
#include "game/assets/ThingType.h"

// A creature's look: the thing type that draws it (a creature's look type, or an item's client
// id for a creature that looks like an item), its four clothing colours from the outfit palette,
// its addons and its mount.
class Outfit
{
public:
    enum { PaletteSize = 133 };

    // a creature of look type 128 in white
    Outfit();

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
    // each also sets the colour of its index
    void setHead(int head) { dress(m_head, m_headColor, head); }
    void setBody(int body) { dress(m_body, m_bodyColor, body); }
    void setLegs(int legs) { dress(m_legs, m_legsColor, legs); }
    void setFeet(int feet) { dress(m_feet, m_feetColor, feet); }
    int getHead() const { return m_head; }
    int getBody() const { return m_body; }
    int getLegs() const { return m_legs; }
    int getFeet() const { return m_feet; }
    // bit n - 1 is addon n
    void setAddons(int addons) { m_addons = addons; }
    int getAddons() const { return m_addons; }
    void setMount(int mount) { m_mount = mount; }
    int getMount() const { return m_mount; }
    const Color& getHeadColor() const { return m_headColor; }
    const Color& getBodyColor() const { return m_bodyColor; }
    const Color& getLegsColor() const { return m_legsColor; }
    const Color& getFeetColor() const { return m_feetColor; }

private:
    static void dress(int& part, Color& color, int index)
    {
        part = index;
        color = getColor(index);
    }

    ThingCategory m_category = ThingCategoryCreature;
    int m_id = 128;
    int m_auxId = 0;
    int m_head = 0;
    int m_body = 0;
    int m_legs = 0;
    int m_feet = 0;
    int m_addons = 0;
    int m_mount = 0;
    Color m_headColor;
    Color m_bodyColor;
    Color m_legsColor;
    Color m_feetColor;
};
