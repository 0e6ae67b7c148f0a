#pragma once

#include "foundation/Point.h"
#include "foundation/qvml/QVMLNode.h"
#include "particles/ParticlesDeclarations.h"

// Pushes the particles of its system once its delay has passed, until delay + duration (never
// for a negative duration). Delay and duration are drawn between their bounds when the node is
// read, once per effect.
class ParticleAffector : public stdext::shared_object
{
public:
    ~ParticleAffector() override = default;

    // Throws stdext::exception for a bad value.
    virtual void load(const QVMLNodePtr& node);
    // Does nothing here.
    virtual void updateParticle(const ParticlePtr& particle, float elapsedTime);

    // What the next step's updateParticle does to every particle: nothing, the same velocity added
    // to each, or something that depends on the particle.
    struct Pull {
        enum Kind { None, Even, PerParticle } kind;
        PointF velocity;
    };
    // An affector that pulls every particle alike says so here, and is not called for each.
    virtual Pull pullOf(float /*elapsedTime*/) const { return {m_active ? Pull::PerParticle : Pull::None, {}}; }

    // One step of elapsedTime seconds: it becomes active on the step after its delay.
    void update(float elapsedTime);

    bool hasFinished() const { return m_finished; }
    bool isActive() const { return m_active; }

protected:
    bool m_finished = false;
    bool m_active = false;
    float m_delay = 0;
    float m_duration = -1;
    float m_elapsedTime = 0;
};

// A constant pull in one direction, straight down the screen unless the file says otherwise.
class GravityAffector : public ParticleAffector
{
public:
    GravityAffector();

    void load(const QVMLNodePtr& node) override;
    void updateParticle(const ParticlePtr& particle, float elapsedTime) override;
    Pull pullOf(float elapsedTime) const override;

private:
    // cos and sin of the angle, worked out once
    void setAngle(float angle);

    float m_gravity = 9.8f;
    PointF m_direction;
};

// A pull towards a point (a push away when "repelish"), with a share of the velocity lost per
// second.
class AttractionAffector : public ParticleAffector
{
public:
    void load(const QVMLNodePtr& node) override;
    void updateParticle(const ParticlePtr& particle, float elapsedTime) override;

private:
    Point m_position;
    float m_acceleration = 32;
    float m_reduction = 0;
    bool m_repelish = false;
};
