/*
 * Draws particle effects inside a widget's padding rect, around an origin worked out from the
 * widget's rect. Effects come from addEffect, called directly or through the style, and are
 * rendered in the order they were added. The foreground pass only clears the area; the background
 * pass draws the widget's own look and then the effects.
 */
#include "ui/UIParticles.h"

#include "foundation/qvml/QVMLNode.h"
#include "graphics/Painter.h"
#include "particles/ParticleEffect.h"
#include "particles/ParticleManager.h"
#include "ui/StyleKeys.h"

#include <algorithm>

UIParticles::UIParticles() = default;
// the effects run on in the particle manager until they end
UIParticles::~UIParticles() = default;

void UIParticles::addEffect(const std::string& name)
{
    if (const ParticleEffectPtr effect = g_particles.createEffect(name)) m_effects.push_back(effect);
}

void UIParticles::drawSelf(Fw::DrawPane drawPane)
{
    if (!g_painter) return;
    // The foreground bit is also set when both panes are drawn at once, hence the second test:
    // there the fill would wipe out what is already drawn beneath.
    if ((drawPane & Fw::ForegroundPane) && drawPane != Fw::BothPanes) {
        // replacing instead of blending writes the transparent alpha too: the effects drawn
        // under the cached foreground show through
        const Painter::CompositionMode oldMode = g_painter->getCompositionMode();
        g_painter->setCompositionMode(Painter::CompositionReplace);
        g_painter->setColor(Color::alpha);
        g_painter->drawFilledRect(getRect());
        g_painter->setCompositionMode(oldMode);
    }
    if (!(drawPane & Fw::BackgroundPane)) return;

    UIWidget::drawSelf(Fw::ForegroundPane);
    g_painter->saveAndResetState();
    g_painter->setColor(Color::white);
    // Set before the translation, as the padding rect is in the same coordinates as the widget's
    // rect.
    g_painter->setClipRect(getPaddingRect());
    const PointF origin = effectOrigin();
    g_painter->translate(origin.x, origin.y);
    for (const ParticleEffectPtr& effect : m_effects)
        effect->render();
    g_painter->restoreSavedState();
}

PointF UIParticles::effectOrigin() const
{
    const Rect& rect = getRect();
    if (m_referencePos.x < 0 && m_referencePos.y < 0)
        return PointF(float((rect.left() + rect.right()) / 2), float((rect.top() + rect.bottom()) / 2));
    // With the left edge at 10 and a width of 100, a reference x of 0.25 puts the origin at 35.
    return PointF(float(rect.left()) + m_referencePos.x * float(rect.width()),
                  float(rect.top()) + m_referencePos.y * float(rect.height()));
}

void UIParticles::onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UIParticles> keys = {
        {"effect",
         [](UIParticles& p, const QVMLNode& n) {
             const std::string name = n.valueAs<std::string>();
             if (std::find(p.m_styleEffects.begin(), p.m_styleEffects.end(), name) != p.m_styleEffects.end()) return;
             // addEffect returns nothing, so the grown list tells that the effect was made. A name
             // that failed is not remembered and is tried again with the next style.
             const size_t before = p.m_effects.size();
             p.addEffect(name);
             if (p.m_effects.size() > before) p.m_styleEffects.push_back(name);
         }},
        {"reference-pos", [](UIParticles& p, const QVMLNode& n) { p.m_referencePos = n.valueAs<PointF>(); }},
    };
    UIWidget::onStyleApply(styleName, styleNode);
    // The base class's style handling may end in the widget's destruction, after which no key may
    // be applied.
    if (isDestroyed()) return;
    readStyleKeys(*this, styleNode, keys);
}
