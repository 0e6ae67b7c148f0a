/*
 * Turns elapsed time into bursts of particles. load reads the settings and looks the particle type
 * up in g_particles, so that type must be registered first. update adds each step to a running
 * clock, works out how many bursts should have started by now and calls spawnBurst for those still
 * due, which draws random values from the type's ranges and hands the particles to the system.
 */
#include "particles/ParticleEmitter.h"

#include "foundation/stdext/exception.h"
#include "foundation/stdext/math.h"
#include "particles/Particle.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleMath.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleType.h"

#include <algorithm>
#include <cmath>
#include <limits>

using particles::toPixels;

namespace
{

float draw(const ParticleType::Range& range)
{
    return stdext::random_range(range.min, range.max);
}

// cos and sin of a drawn angle times a drawn length
PointF polar(const ParticleType::Range& length, const ParticleType::Range& angle)
{
    const float value = draw(length);
    const float radians = draw(angle);
    return PointF(std::cos(radians) * value, std::sin(radians) * value);
}

} // namespace

ParticleEmitter::ParticleEmitter() = default;
ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::load(const QVMLNodePtr& node)
{
    for (const QVMLNodePtr& child : node->children()) {
        const std::string tag = child->tag();
        if (tag == "position")
            m_position = child->valueAs<Point>();
        else if (tag == "duration")
            m_duration = child->valueAs<float>();
        else if (tag == "delay")
            m_delay = child->valueAs<float>();
        else if (tag == "burst-rate")
            m_burstRate = child->valueAs<float>();
        else if (tag == "burst-count")
            m_burstCount = child->valueAs<int>();
        else if (tag == "particle-type")
            m_particleType = g_particles.getParticleType(child->valueAs<std::string>());
    }
    if (!m_particleType) throw stdext::exception("emitter didn't provide a valid particle type");
}

void ParticleEmitter::update(float elapsedTime, const ParticleSystemPtr& system)
{
    m_elapsedTime += elapsedTime;
    // Tested before spawning, so the step that reaches the end makes no burst: delay 1 and
    // duration 2 finish at 3 seconds.
    if (m_duration > 0 && m_elapsedTime >= m_duration + m_delay) {
        m_finished = true;
        return;
    }
    if (!m_active && m_elapsedTime > m_delay) m_active = true;
    if (!m_active) return;

    // the first burst at activation, then one every 1 / rate seconds
    const double bursts = std::floor(double(m_elapsedTime - m_delay) * m_burstRate);
    // The number of bursts due so far: delay 0.5, rate 2 and 1.6 seconds elapsed give floor(2.2) +
    // 1 = 3. The clamp keeps the cast in range; a negative or NaN product gives 0.
    const int64 nextBurst =
        (std::isnan(bursts) ? -1 : int64(std::clamp(bursts, -1.0, double(std::numeric_limits<int>::max())))) + 1;
    for (int64 burst = m_currentBurst; burst < nextBurst; ++burst) {
        // a full system takes no more: the bursts of this step are over
        if (system->isFull()) break;
        spawnBurst(system);
    }
    // Set even when a full system cut the loop short: skipped bursts are not made up later.
    m_currentBurst = nextBurst;
}

void ParticleEmitter::spawnBurst(const ParticleSystemPtr& system)
{
    const ParticleType& type = *m_particleType;
    // the offset is in screen directions: a positive sine is down
    const PointF offset = polar(type.getPositionRadius(), type.getPositionAngle());
    // Offset and sum are each cut to whole pixels: (2.7, -1.2) from (100, 50) gives (102, 49).
    // Adding in double avoids int overflow.
    const PointF spawn(float(toPixels(double(m_position.x) + toPixels(offset.x))),
                       float(toPixels(double(m_position.y) + toPixels(offset.y))));
    // The spawn point is shared, the other draws are made per particle; a burst can end partway
    // when the system fills up.
    for (int i = 0; i < m_burstCount && !system->isFull(); ++i) {
        const float duration = draw(type.getDuration());
        const PointF velocity = polar(type.getVelocity(), type.getVelocityAngle());
        const PointF acceleration = polar(type.getAcceleration(), type.getAccelerationAngle());
        system->addParticle(Particle(type, spawn, velocity, acceleration, duration));
    }
}
