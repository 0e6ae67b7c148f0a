/*
 * Draws a creature's outfit inside a widget and lets styles change it one field at a time. The
 * outfit keys end in setOutfit, so the first one applied to an empty widget also makes its
 * creature.
 */
#include "game/widgets/UICreature.h"

#include "graphics/Painter.h"
#include "ui/StyleKeys.h"

void UICreature::setOutfit(const Outfit& outfit)
{
    if (!m_creature) m_creature = Creature::create();
    m_creature->setDirection(Qrv::South);
    m_creature->setOutfit(outfit);
}

void UICreature::drawSelf(Fw::DrawPane drawPane)
{
    // A background-only pass draws nothing here, not even the base widget.
    if (!(drawPane & Fw::ForegroundPane)) return;
    UIWidget::drawSelf(drawPane);
    if (!m_creature) return;
    g_painter->setColor(getImageColor());
    m_creature->drawOutfit(getPaddingRect(), !m_fixedCreatureSize);
}

template <void (Outfit::*Set)(int)> void UICreature::changeOutfit(UICreature& widget, const QVMLNode& node)
{
    // Starting from the current outfit lets several outfit keys add up, each keeping what the
    // earlier ones set.
    Outfit outfit = widget.m_creature ? widget.m_creature->getOutfit() : Outfit();
    (outfit.*Set)(node.valueAs<int>());
    widget.setOutfit(outfit);
}

void UICreature::onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UICreature> keys = {
        {"fixed-creature-size", [](UICreature& w, const QVMLNode& n) { w.m_fixedCreatureSize = n.valueAs<bool>(); }},
        {"outfit-id", &changeOutfit<&Outfit::setId>},
        {"outfit-head", &changeOutfit<&Outfit::setHead>},
        {"outfit-body", &changeOutfit<&Outfit::setBody>},
        {"outfit-legs", &changeOutfit<&Outfit::setLegs>},
        {"outfit-feet", &changeOutfit<&Outfit::setFeet>},
    };
    UIWidget::onStyleApply(styleName, styleNode);
    // The base call can end with the widget destroyed, so its own keys wait for this check.
    if (isDestroyed()) return;
    readStyleKeys(*this, styleNode, keys);
}
