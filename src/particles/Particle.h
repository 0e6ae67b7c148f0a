#pragma once

#include "foundation/Color.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/stdext/shared_object.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "particles/ParticleMath.h"
#include "particles/ParticlesDeclarations.h"

#include <new>
#include <span>
#include <vector>

// One particle: its colour fades along its type's colours, its size goes from the start to the
// final size over its life, and it moves by its velocity, which its acceleration and the
// affectors change. Velocities and accelerations point up for positive y, positions down, as on
// screen; positions are relative to the effect's origin.
class Particle : public stdext::shared_object
{
public:
    // At position with its type's sizes, colours, composition mode and texture.
    Particle(const ParticleType& type, const PointF& position, const PointF& velocity, const PointF& acceleration,
             float duration);
    // A particle of a system's pool gives its room back to the pool's chunk.
    static void operator delete(Particle* particle, std::destroying_delete_t);

    // One step of elapsedTime seconds; past its duration (a negative one never ends) it only
    // becomes finished. Inline: a system steps thousands of particles a frame.
    void update(float elapsedTime) { update(elapsedTime, {}); }
    // The same after adding each of pulls to the velocity, in order: what affectors that push
    // every particle alike do before the step.
    void update(float elapsedTime, std::span<const PointF> pulls)
    {
        for (const PointF& pull : pulls)
            m_velocity += pull;
        if (m_elapsedTime >= m_endTime) {
            m_finished = true;
            return;
        }
        if (m_colorStage == ColorStage::Fade) {
            updateColors();
        } else if (m_colorStage == ColorStage::TakeFirst) {
            // one colour left never changes: it is taken once
            m_color = m_lastColor;
            m_colorStage = ColorStage::Steady;
        }
        if (m_sizeStage != SizeStage::Steady) updateSize();
        updatePosition(elapsedTime);
        m_elapsedTime += elapsedTime;
    }
    // Textured in its composition mode, or its rect filled in its colour.
    void render();

    void setVelocity(const PointF& velocity) { m_velocity = velocity; }

    const Color& getColor() const { return m_color; }
    const PointF& getPosition() const { return m_position; }
    const PointF& getVelocity() const { return m_velocity; }
    const Size& getSize() const { return m_size; }
    const Rect& getRect() const { return m_rect; }
    float getElapsedTime() const { return m_elapsedTime; }
    float getDuration() const { return m_duration; }
    bool hasFinished() const { return m_finished; }

private:
    // puts particles into its chunks and moves them there
    friend class ParticlePool;

    // what the colours do at the next step: nothing more, the only one left taken, or fading along
    // two or more
    enum class ColorStage : uint8 { Steady, TakeFirst, Fade };
    // likewise the size: nothing more, the one it keeps taken, or worked out at every step
    enum class SizeStage : uint8 { Steady, TakeSteady, Change };

    void updateColors();
    // the size, and the corner of the rect from the position
    void updateSize();
    void updatePosition(float elapsedTime)
    {
        if (m_elapsedTime < m_physicsUntil) {
            m_position += PointF(m_velocity.x * elapsedTime, -m_velocity.y * elapsedTime);
            m_velocity += m_acceleration * elapsedTime;
        }
        m_rect = Rect(particles::toPixels(m_position.x) + m_corner.x, particles::toPixels(m_position.y) + m_corner.y,
                      m_size);
    }

    // what each step reads first, together
    PointF m_position;
    PointF m_velocity;
    PointF m_acceleration;
    // the age it finishes at and the age it stops moving at, infinite for never
    float m_endTime;
    float m_physicsUntil;
    float m_elapsedTime = 0;
    Size m_size;
    Point m_corner;
    Rect m_rect;
    bool m_finished = false;
    SizeStage m_sizeStage;
    ColorStage m_colorStage;
    Color m_color = Color::white;
    // consumed from the front as the particle ages; only a particle that fades has them, so that
    // most take no memory beside their own
    std::vector<Color> m_colors;
    std::vector<float> m_colorsStops;
    // the colour it keeps once it fades no more
    Color m_lastColor;
    float m_duration;
    // the size of every step, where it does not change
    Size m_steadySize;
    Size m_startSize;
    // what the final size and the duration make of the size each second
    Size m_sizeRate;
    TexturePtr m_texture;
    Painter::CompositionMode m_compositionMode;
    // the chunk of a pool that the particle is in, none for one of its own
    ParticleChunk* m_chunk = nullptr;
};
