#pragma once

#include "foundation/Color.h"
#include "foundation/LuaObject.h"
#include "foundation/Size.h"
#include "foundation/qvml/QVMLNode.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "particles/ParticlesDeclarations.h"

#include <string>
#include <vector>

// What one particle looks like and how it starts moving, read from a "Particle" node of a
// particle file. Angles are read in degrees and kept in radians; the defaults of the angle
// ranges are 360 taken as radians.
class ParticleType : public LuaObject
{
public:
    // The bounds every random draw of a spawn takes from.
    struct Range {
        float min;
        float max;
    };

    // Throws stdext::exception for a bad value, or colours and stops of different counts.
    void load(const QVMLNodePtr& node);

    const std::string& getName() const { return m_name; }
    const Range& getPositionRadius() const { return m_positionRadius; }
    const Range& getPositionAngle() const { return m_positionAngle; }
    const Range& getVelocity() const { return m_velocity; }
    const Range& getVelocityAngle() const { return m_velocityAngle; }
    const Range& getAcceleration() const { return m_acceleration; }
    const Range& getAccelerationAngle() const { return m_accelerationAngle; }
    const Range& getDuration() const { return m_duration; }
    float getIgnorePhysicsAfter() const { return m_ignorePhysicsAfter; }
    const Size& getStartSize() const { return m_startSize; }
    const Size& getFinalSize() const { return m_finalSize; }
    const std::vector<Color>& getColors() const { return m_colors; }
    const std::vector<float>& getColorsStops() const { return m_colorsStops; }
    const TexturePtr& getTexture() const { return m_texture; }
    Painter::CompositionMode getCompositionMode() const { return m_compositionMode; }

private:
    // the range keys: "<key>" sets both bounds, "min-<key>" and "max-<key>" one each
    bool readRange(const std::string& tag, const QVMLNodePtr& node);

    std::string m_name;
    Range m_positionRadius{0, 3};
    Range m_positionAngle{0, 360};
    Range m_velocity{32, 64};
    Range m_velocityAngle{0, 360};
    Range m_acceleration{32, 64};
    Range m_accelerationAngle{0, 360};
    Range m_duration{0, 10};
    float m_ignorePhysicsAfter = -1;
    Size m_startSize{32, 32};
    Size m_finalSize{32, 32};
    std::vector<Color> m_colors;
    std::vector<float> m_colorsStops;
    TexturePtr m_texture;
    Painter::CompositionMode m_compositionMode = Painter::CompositionNormal;
};
