#pragma once

#include "game/world/Creature.h"
#include "ui/UIWidget.h"

// A creature's outfit facing south in a widget (outfit windows, the battle list), scaled into
// its padding rect unless the creature's size is fixed.
class UICreature : public UIWidget
{
public:
    // A creature is made when there is none; it turns south and takes the outfit.
    void setOutfit(const Outfit& outfit);
    void setCreature(const CreaturePtr& creature) { m_creature = creature; }
    const CreaturePtr& getCreature() const { return m_creature; }
    void setFixedCreatureSize(bool fixed) { m_fixedCreatureSize = fixed; }
    bool isFixedCreatureSize() const { return m_fixedCreatureSize; }

protected:
    void drawSelf(Fw::DrawPane drawPane) override;
    void onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode) override;

private:
    // the creature's outfit, or a default one, with one field changed
    template <void (Outfit::*Set)(int)> static void changeOutfit(UICreature& widget, const QVMLNode& node);

    CreaturePtr m_creature;
    bool m_fixedCreatureSize = false;
};

using UICreaturePtr = stdext::shared_object_ptr<UICreature>;
