#include "particles/Particle.h"

#include "particles/ParticleMath.h"
#include "particles/ParticleType.h"

#include <algorithm>

using particles::toPixels;

Particle::Particle(const ParticleType& type, const PointF& position, const PointF& velocity, const PointF& acceleration,
                   float duration)
    : m_colors(type.getColors()), m_colorsStops(type.getColorsStops()), m_texture(type.getTexture()),
      m_position(position), m_velocity(velocity), m_acceleration(acceleration), m_size(type.getStartSize()),
      m_startSize(type.getStartSize()), m_finalSize(type.getFinalSize()), m_compositionMode(type.getCompositionMode()),
      m_duration(duration), m_ignorePhysicsAfter(type.getIgnorePhysicsAfter())
{
}

void Particle::update(float elapsedTime)
{
    if (m_duration >= 0 && m_elapsedTime >= m_duration) {
        m_finished = true;
        return;
    }
    updateColor();
    updateSize();
    updatePosition(elapsedTime);
    m_elapsedTime += elapsedTime;
}

void Particle::updateColor()
{
    if (m_colors.size() < 2) {
        if (!m_colors.empty()) m_color = m_colors.front();
        return;
    }
    const float t = m_elapsedTime / m_duration;
    if (t < m_colorsStops[1]) {
        // before the first stop, or on a segment of no length, the nearer end shows
        const float f = std::clamp((t - m_colorsStops[0]) / (m_colorsStops[1] - m_colorsStops[0]), 0.0f, 1.0f);
        m_color = m_colors[0] * (1 - f) + m_colors[1] * f;
    } else {
        // at most one segment further per step
        m_colors.erase(m_colors.begin());
        m_colorsStops.erase(m_colorsStops.begin());
    }
}

void Particle::updateSize()
{
    // whole pixels per second, truncated before use
    const auto sizeNow = [&](int start, int final) {
        const int rate = toPixels((double(final) - start) / m_duration);
        return toPixels(double(start) + toPixels(double(m_elapsedTime) * rate));
    };
    m_size =
        Size(sizeNow(m_startSize.width(), m_finalSize.width()), sizeNow(m_startSize.height(), m_finalSize.height()));
    m_rect.resize(m_size);
}

void Particle::updatePosition(float elapsedTime)
{
    if (m_ignorePhysicsAfter < 0 || m_elapsedTime < m_ignorePhysicsAfter) {
        m_position += PointF(m_velocity.x * elapsedTime, -m_velocity.y * elapsedTime);
        m_velocity += m_acceleration * elapsedTime;
    }
    m_rect.moveTo(Point(toPixels(m_position.x) - m_size.width() / 2, toPixels(m_position.y) - m_size.height() / 2));
}

void Particle::render()
{
    g_painter->setColor(m_color);
    if (!m_texture) {
        g_painter->drawFilledRect(m_rect);
        return;
    }
    g_painter->setCompositionMode(m_compositionMode);
    g_painter->drawTexturedRect(m_rect, m_texture);
}
