#pragma once

#include "foundation/Color.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/stdext/shared_object.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "particles/ParticlesDeclarations.h"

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

    // One step of elapsedTime seconds; past its duration (a negative one never ends) it only
    // becomes finished.
    void update(float elapsedTime);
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
    void updateColor();
    void updateSize();
    void updatePosition(float elapsedTime);

    Color m_color = Color::white;
    // consumed from the front as the particle ages
    std::vector<Color> m_colors;
    std::vector<float> m_colorsStops;
    TexturePtr m_texture;
    PointF m_position;
    PointF m_velocity;
    PointF m_acceleration;
    Size m_size;
    Size m_startSize;
    // what the final size and the duration make of the size each second
    Size m_sizeRate;
    // the size of every step, where it does not change
    Size m_steadySize;
    bool m_sizeChanges = false;
    Rect m_rect;
    Painter::CompositionMode m_compositionMode;
    float m_duration;
    float m_ignorePhysicsAfter;
    float m_elapsedTime = 0;
    bool m_finished = false;
};
