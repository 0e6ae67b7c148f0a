/*
 * Reads a particle type from its node. load offers each child to readRange first, which handles
 * the min/max pairs, and then tries the remaining tags itself; tags that neither knows are
 * ignored. Children apply in file order, so a later one overrides an earlier one. Defaults and the
 * check of colours against stops come after the loop, once both lists are final.
 */
#include "particles/ParticleType.h"

#include "foundation/qvml/QVMLException.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/demangle.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "graphics/TextureManager.h"

namespace
{

constexpr float DegreesToRadians = 0.017453292519943295f;

// A blank-separated list; runs of blanks separate like one.
template <typename T> std::vector<T> readList(const QVMLNodePtr& node)
{
    // "0  0.5 1" gives three values, the empty piece between the two blanks being skipped. Since
    // blanks separate, one value cannot contain any. The first piece that does not convert throws.
    std::vector<T> values;
    for (const std::string& piece : stdext::split(node->valueAs<std::string>(), " ")) {
        if (piece.empty()) continue;
        T value{};
        if (!stdext::try_cast(piece, value))
            throw QVMLException(*node,
                                stdext::format("failed to cast '%s' to type '%s'", piece, stdext::type_name<T>()));
        values.push_back(value);
    }
    return values;
}

} // namespace

void ParticleType::load(const QVMLNodePtr& node)
{
    for (const QVMLNodePtr& child : node->children()) {
        const std::string tag = child->tag();
        if (readRange(tag, child)) continue;
        if (tag == "name")
            m_name = child->valueAs<std::string>();
        else if (tag == "ignore-physics-after")
            m_ignorePhysicsAfter = child->valueAs<float>();
        else if (tag == "size")
            m_startSize = m_finalSize = child->valueAs<Size>();
        else if (tag == "start-size")
            m_startSize = child->valueAs<Size>();
        else if (tag == "final-size")
            m_finalSize = child->valueAs<Size>();
        else if (tag == "colors")
            m_colors = readList<Color>(child);
        else if (tag == "colors-stops")
            m_colorsStops = readList<float>(child);
        else if (tag == "texture")
            m_texture = g_textures.getTexture(stdext::resolve_path(child->valueAs<std::string>(), child->source()));
        else if (tag == "composition-mode") {
            // An unknown word leaves the mode as it was.
            const std::string mode = child->valueAs<std::string>();
            if (mode == "normal")
                m_compositionMode = Painter::CompositionNormal;
            else if (mode == "multiply")
                m_compositionMode = Painter::CompositionMultiply;
            else if (mode == "addition")
                m_compositionMode = Painter::CompositionAdd;
        }
    }

    // Each list gets its default on its own, before the counts are compared: one colour without
    // stops is accepted, while three colours without stops are 3 against 1 and throw.
    if (m_colors.empty()) m_colors.push_back(Color(uint8(255), uint8(255), uint8(255), uint8(128)));
    if (m_colorsStops.empty()) m_colorsStops.push_back(0);
    // the words are the file format's; the rule is one stop per colour
    if (m_colors.size() != m_colorsStops.size())
        throw stdext::exception("particle colors must be equal to colorstops-1");

    // the empty texture of a file that did not load is shared: it is left as it is
    if (m_texture && m_texture->getId() != 0) {
        m_texture->setSmooth(true);
        m_texture->buildHardwareMipmaps();
    }
}

// Returns true when the tag was a range key and has been stored, false to let load try its other
// tags. The value is converted only after a key matched, so text such as a name is never read as a
// number.
bool ParticleType::readRange(const std::string& tag, const QVMLNodePtr& node)
{
    struct Key {
        std::string name;
        Range ParticleType::*range;
        bool angle;
    };
    // Built once, on the first call. Pointers to members rather than to fields let one table serve
    // every instance; the flag marks the keys given in degrees.
    static const Key keys[] = {{"position-radius", &ParticleType::m_positionRadius, false},
                               {"position-angle", &ParticleType::m_positionAngle, true},
                               {"velocity", &ParticleType::m_velocity, false},
                               {"velocity-angle", &ParticleType::m_velocityAngle, true},
                               {"acceleration", &ParticleType::m_acceleration, false},
                               {"acceleration-angle", &ParticleType::m_accelerationAngle, true},
                               {"duration", &ParticleType::m_duration, false}};

    // Both prefixes are four characters long, so "min-velocity-angle" is looked up as
    // "velocity-angle".
    const bool min = tag.starts_with("min-"), max = tag.starts_with("max-");
    const std::string_view name = min || max ? std::string_view(tag).substr(4) : std::string_view(tag);
    for (const Key& key : keys) {
        if (key.name != name) continue;
        float value = node->valueAs<float>();
        // 90 degrees are stored as about 1.5708, ready for the sine and cosine of the emitter.
        if (key.angle) value *= DegreesToRadians;
        Range& range = this->*key.range;
        // Without a prefix both conditions hold: "velocity" 50 gives 50 to 50. "min-velocity" 10
        // sets only the lower bound, and the upper one keeps its default of 64 or what an earlier
        // child set.
        if (!max) range.min = value;
        if (!min) range.max = value;
        return true;
    }
    return false;
}
