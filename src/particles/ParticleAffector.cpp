/*
 * Reads affectors from their nodes, times them, and works out how they change particle velocities.
 * The base load draws the delay and duration, and the derived loads call it before reading their
 * own tags. update takes an affector from waiting to active and then to finished. Gravity gives
 * its change through pullOf, the same for all particles; attraction depends on the position, so it
 * works through updateParticle.
 */
#include "particles/ParticleAffector.h"

#include "foundation/stdext/math.h"
#include "particles/Particle.h"
#include "particles/ParticleMath.h"

#include <cmath>

void ParticleAffector::load(const QVMLNodePtr& node)
{
    // Without duration tags both bounds stay at -1, and the affector never ends. Tags apply in
    // file order, so a "delay" after a "min-delay" replaces both bounds.
    float minDelay = 0, maxDelay = 0, minDuration = -1, maxDuration = -1;
    for (const QVMLNodePtr& child : node->children()) {
        const std::string tag = child->tag();
        if (tag == "delay")
            minDelay = maxDelay = child->valueAs<float>();
        else if (tag == "min-delay")
            minDelay = child->valueAs<float>();
        else if (tag == "max-delay")
            maxDelay = child->valueAs<float>();
        else if (tag == "duration")
            minDuration = maxDuration = child->valueAs<float>();
        else if (tag == "min-duration")
            minDuration = child->valueAs<float>();
        else if (tag == "max-duration")
            maxDuration = child->valueAs<float>();
    }
    m_delay = stdext::random_range(minDelay, maxDelay);
    m_duration = stdext::random_range(minDuration, maxDuration);
}

void ParticleAffector::updateParticle(const ParticlePtr&, float) {}

void ParticleAffector::update(float elapsedTime)
{
    // With delay 1 and duration 2 this ends the first step that begins at age 3 or later. The
    // active flag stays set, so the end shows only in hasFinished.
    if (m_duration >= 0 && m_elapsedTime >= m_delay + m_duration) {
        m_finished = true;
        return;
    }
    // the age before this step decides
    if (!m_active && m_elapsedTime > m_delay) m_active = true;
    // Added last, and the delay must be strictly passed: with a delay of 0 the first step sees age
    // 0 and stays inactive, the second becomes active.
    m_elapsedTime += elapsedTime;
}

// 270 degrees: down the screen
GravityAffector::GravityAffector()
{
    setAngle(4.712389f);
}

void GravityAffector::load(const QVMLNodePtr& node)
{
    ParticleAffector::load(node);
    for (const QVMLNodePtr& child : node->children()) {
        // The file gives degrees, and velocities point up for positive y, so 90 pulls up the
        // screen and 0 to the right.
        if (child->tag() == "angle")
            setAngle(child->valueAs<float>() * particles::DegreesToRadians);
        else if (child->tag() == "gravity")
            m_gravity = child->valueAs<float>();
    }
}

void GravityAffector::setAngle(float angle)
{
    m_direction = PointF(std::cos(angle), std::sin(angle));
}

void GravityAffector::updateParticle(const ParticlePtr& particle, float elapsedTime)
{
    // Goes through pullOf, so a particle gets the same change whether it is called for singly or
    // the pull is added to all.
    const Pull pull = pullOf(elapsedTime);
    if (pull.kind == Pull::Even) particle->setVelocity(particle->getVelocity() + pull.velocity);
}

ParticleAffector::Pull GravityAffector::pullOf(float elapsedTime) const
{
    if (!m_active) return {Pull::None, {}};
    // Scaled by the step: the default 9.8 over 0.1 seconds adds 0.98 along the direction.
    return {Pull::Even, m_direction * (m_gravity * elapsedTime)};
}

void AttractionAffector::load(const QVMLNodePtr& node)
{
    ParticleAffector::load(node);
    for (const QVMLNodePtr& child : node->children()) {
        const std::string tag = child->tag();
        if (tag == "position")
            m_position = child->valueAs<Point>();
        else if (tag == "acceleration")
            m_acceleration = child->valueAs<float>();
        else if (tag == "velocity-reduction-percent")
            m_reduction = child->valueAs<float>();
        else if (tag == "repelish")
            m_repelish = child->valueAs<bool>();
    }
}

void AttractionAffector::updateParticle(const ParticlePtr& particle, float elapsedTime)
{
    if (!m_active) return;
    const PointF& position = particle->getPosition();
    // towards the affector, y up
    const PointF d(float(m_position.x) - position.x, position.y - float(m_position.y));
    const float length = d.length();
    // A particle exactly on the point has no direction to be pulled in, and dividing by the length
    // would give no number; it also keeps its whole velocity for this step.
    if (length == 0) return;
    const float sign = m_repelish ? -1.0f : 1.0f;
    // The offset is divided by its length, so the pull is equally strong at any distance.
    const PointF velocity = particle->getVelocity() + d / length * (m_acceleration * elapsedTime * sign);
    // The loss is taken after the pull and so shrinks that too: at 50 percent, a velocity of 20
    // becomes 19 over 0.1 seconds.
    particle->setVelocity(velocity - velocity * (m_reduction / 100.0f) * elapsedTime);
}
