/*
 * Sets up, ages and draws a single particle. The constructor works out what stays fixed over its
 * life and picks a stage for the colours and the size, so that update calls updateColors and
 * updateSize only while they have something to do. Both work from the age before the current step
 * is added, so the first step shows age 0. Drawing uses the colour and the rect that the last
 * update left.
 */
#include "particles/Particle.h"

#include "particles/ParticleMath.h"
#include "particles/ParticlePool.h"
#include "particles/ParticleType.h"

#include <algorithm>
#include <limits>

using particles::toPixels;

namespace
{
constexpr float Infinity = std::numeric_limits<float>::infinity();
}

Particle::Particle(const ParticleType& type, const PointF& position, const PointF& velocity, const PointF& acceleration,
                   float duration)
    : m_position(position), m_velocity(velocity), m_acceleration(acceleration),
      // a negative duration never ends and a negative age never stops the particle; not a number
      // compares as before, false either way
      m_endTime(duration >= 0 ? duration : Infinity),
      m_physicsUntil(type.getIgnorePhysicsAfter() < 0 ? Infinity : type.getIgnorePhysicsAfter()),
      m_size(type.getStartSize()), m_duration(duration), m_startSize(type.getStartSize()), m_texture(type.getTexture()),
      m_compositionMode(type.getCompositionMode())
{
    // whole pixels per second, truncated before use: the sizes and the duration never change
    const auto rate = [&](int start, int final) { return toPixels((double(final) - start) / m_duration); };
    // From 10 to 25 pixels in 2 seconds is 7.5, kept as 7 a second, so the size never passes 24.
    const Size& finalSize = type.getFinalSize();
    m_sizeRate = Size(rate(m_startSize.width(), finalSize.width()), rate(m_startSize.height(), finalSize.height()));
    const std::vector<Color>& colors = type.getColors();
    // Fading needs two ends. updateColors reads the stops by the same indexes as the colours, so
    // the type must supply a stop for each colour.
    if (colors.size() >= 2) {
        m_colors = colors;
        m_colorsStops = type.getColorsStops();
        m_colorStage = ColorStage::Fade;
    } else {
        if (!colors.empty()) m_lastColor = colors.front();
        m_colorStage = colors.empty() ? ColorStage::Steady : ColorStage::TakeFirst;
    }
    const bool changes = m_sizeRate.width() != 0 || m_sizeRate.height() != 0;
    // A size that never changes still needs one updateSize call, since that is what sets the
    // corner the rect is placed by; hence TakeSteady and not Steady.
    m_sizeStage = changes ? SizeStage::Change : SizeStage::TakeSteady;
    if (!changes) m_steadySize = Size(toPixels(double(m_startSize.width())), toPixels(double(m_startSize.height())));
}

void Particle::operator delete(Particle* particle, std::destroying_delete_t)
{
    // Read first, because the member is gone once the destructor has run. A destroying delete gets
    // the object still alive and has to call the destructor itself.
    ParticleChunk* const chunk = particle->m_chunk;
    particle->~Particle();
    if (chunk)
        chunk->release(particle);
    else
        ::operator delete(particle);
}

void Particle::updateColors()
{
    const float t = m_elapsedTime / m_duration;
    if (t < m_colorsStops[1]) {
        // before the first stop, or on a segment of no length, the nearer end shows
        const float f = std::clamp((t - m_colorsStops[0]) / (m_colorsStops[1] - m_colorsStops[0]), 0.0f, 1.0f);
        // With stops 0 and 0.5, a particle a quarter through its life has f = 0.5 and shows an
        // even mix of the two colours.
        m_color = m_colors[0] * (1 - f) + m_colors[1] * f;
    } else {
        // at most one segment further per step
        m_colors.erase(m_colors.begin());
        // Both lists lose their front together, so indexes 0 and 1 remain the ends of the current
        // segment. The shown colour stays as it was for this step; the next one blends in the new
        // segment or takes the last colour.
        m_colorsStops.erase(m_colorsStops.begin());
        if (m_colors.size() < 2) {
            m_lastColor = m_colors.front();
            m_colorStage = ColorStage::TakeFirst;
        }
    }
}

void Particle::updateSize()
{
    if (m_sizeStage == SizeStage::TakeSteady) {
        m_size = m_steadySize;
        m_sizeStage = SizeStage::Steady;
    } else {
        // Start 10 at 7 a second gives 13 at age 0.5: the growth of 3.5 is cut to 3 before it is
        // added.
        const auto sizeNow = [&](int start, int rate) {
            return toPixels(double(start) + toPixels(double(m_elapsedTime) * rate));
        };
        m_size =
            Size(sizeNow(m_startSize.width(), m_sizeRate.width()), sizeNow(m_startSize.height(), m_sizeRate.height()));
    }
    // Halves are whole pixels, so a width of 13 puts the left edge 6 pixels left of the position.
    m_corner = Point(-(m_size.width() / 2), -(m_size.height() / 2));
}

void Particle::render()
{
    g_painter->setColor(m_color);
    // An untextured particle leaves the composition mode alone and is drawn in whichever one the
    // painter has.
    if (!m_texture) {
        g_painter->drawFilledRect(m_rect);
        return;
    }
    g_painter->setCompositionMode(m_compositionMode);
    g_painter->drawTexturedRect(m_rect, m_texture);
}
