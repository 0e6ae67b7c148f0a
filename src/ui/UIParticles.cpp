#include "ui/UIParticles.h"

#include "foundation/qvml/QVMLNode.h"
#include "graphics/Painter.h"
#include "particles/ParticleEffect.h"
#include "particles/ParticleManager.h"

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
    return PointF(float(rect.left()) + m_referencePos.x * float(rect.width()),
                  float(rect.top()) + m_referencePos.y * float(rect.height()));
}

void UIParticles::onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    if (isDestroyed()) return;
    for (const QVMLNodePtr& child : styleNode->children()) {
        if (child->tag() == "effect") {
            const std::string name = child->valueAs<std::string>();
            if (std::find(m_styleEffects.begin(), m_styleEffects.end(), name) != m_styleEffects.end()) continue;
            const size_t before = m_effects.size();
            addEffect(name);
            if (m_effects.size() > before) m_styleEffects.push_back(name);
        } else if (child->tag() == "reference-pos") {
            m_referencePos = child->valueAs<PointF>();
        }
    }
}
