#pragma once

#include "foundation/Point.h"
#include "particles/ParticlesDeclarations.h"
#include "ui/UIWidget.h"

#include <string>
#include <vector>

// A widget showing particle effects made by g_particles, which also runs them. It draws them in
// the background pane, drawn every frame, and in the foreground pane only clears its area to
// transparent, so the effects stay animated under a cached foreground. Main thread only.
class UIParticles : public UIWidget
{
public:
    UIParticles();
    ~UIParticles() override;

    // Nothing is added for a name the particle manager does not know; it logs why.
    void addEffect(const std::string& name);

    const std::vector<ParticleEffectPtr>& getEffects() const { return m_effects; }
    // fractions of the widget's size; both negative means the centre
    const PointF& getReferencePos() const { return m_referencePos; }

protected:
    void drawSelf(Fw::DrawPane drawPane) override;
    void onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode) override;

private:
    // the painter's origin for the effects
    PointF effectOrigin() const;

    std::vector<ParticleEffectPtr> m_effects;
    // Effects given by style keys, by name: applying the style again, or a state block matching
    // again, must not stack up instances.
    std::vector<std::string> m_styleEffects;
    PointF m_referencePos{-1, -1};
};

using UIParticlesPtr = stdext::shared_object_ptr<UIParticles>;
