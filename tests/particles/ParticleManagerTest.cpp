/*
 * Writes small particle files to a scratch directory, imports them through the global g_particles
 * and checks the types, log lines and effects that result. The fixture carries the path: import()
 * stores a text and has it read, importType() puts the header of a particle named p before it and
 * hands the type back. Values of a particle type are read at import, so a bad one fails there;
 * those of an effect's nodes are read when the effect is made, so a bad one shows up only in
 * createEffect(). A failure gives false or null plus one captured log line.
 */
#include "particles/ParticleAffector.h"
#include "particles/ParticleEffectType.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleType.h"
#include "support/LogCapture.h"
#include "support/ParticleScene.h"
#include "support/ScratchResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Particle files read into the particle and effect types, and effects made from them.
namespace
{

using Lines = std::vector<std::string>;
using Range = ParticleType::Range;

constexpr float Radians90 = 1.5707964f;

// The tolerance absorbs the rounding of degrees turned into radians. Near 360 neighbouring floats
// lie about 3e-5 apart, so there the same 1e-5 demands the exact value.
void expectRange(const Range& range, float min, float max, const std::string& what)
{
    EXPECT_NEAR(range.min, min, 1e-5) << what;
    EXPECT_NEAR(range.max, max, 1e-5) << what;
}

class ParticleFiles : public ScratchResources
{
protected:
    ParticleFiles() : ScratchResources(Searched) {}
    void TearDown() override
    {
        // g_particles is global and outlives the test, so it is emptied here; a p left behind
        // would upset the tests that expect none.
        g_particles.terminate();
        ScratchResources::TearDown();
    }

    // particles/<name>.qvps, imported without its extension
    bool import(const std::string& text, const std::string& name = "test")
    {
        // With the default name each call overwrites the file of the one before, so the table
        // tests can run case after case on one path.
        dir.write("particles/" + name + ".qvps", text);
        return g_particles.importParticle("/particles/" + name);
    }

    // The keys follow the header lines directly, so each needs two spaces of indent and a closing
    // newline. The check is an EXPECT because gtest's ASSERT macros cannot stand in a function
    // that returns a value; the caller has to test the pointer.
    ParticleTypePtr importType(const std::string& keys)
    {
        EXPECT_TRUE(import("Particle\n  name: p\n" + keys)) << keys;
        return g_particles.getParticleType("p");
    }

    // take() hands over the lines gathered since the last take(), so a loop can count the lines of
    // each case by themselves.
    LogCapture log;
};

TEST_F(ParticleFiles, ParticleTypesReadTheirKeysWithTheirDefaults)
{
    struct Case {
        std::string what;
        std::string keys;
        std::function<void(const ParticleType&, const std::string&)> check;
    };
    // Each case imports p anew, and a key left out gets its default, not the value of an earlier
    // case: the last case finds velocity at 32 to 64 again after one that set its maximum to 70.
    const Case cases[] = {
        {"the defaults, angles 360 taken as radians", "",
         [](const ParticleType& t, const std::string& what) {
             expectRange(t.getPositionRadius(), 0, 3, what);
             expectRange(t.getPositionAngle(), 0, 360, what);
             expectRange(t.getVelocity(), 32, 64, what);
             expectRange(t.getVelocityAngle(), 0, 360, what);
             expectRange(t.getAcceleration(), 32, 64, what);
             expectRange(t.getAccelerationAngle(), 0, 360, what);
             expectRange(t.getDuration(), 0, 10, what);
             EXPECT_EQ(t.getIgnorePhysicsAfter(), -1) << what;
             EXPECT_EQ(t.getStartSize(), Size(32, 32)) << what;
             EXPECT_EQ(t.getFinalSize(), Size(32, 32)) << what;
             EXPECT_EQ(t.getCompositionMode(), Painter::CompositionNormal) << what;
             EXPECT_FALSE(t.getTexture()) << what;
         }},
        {"no colours: white at alpha 128/255, one stop at 0", "",
         [](const ParticleType& t, const std::string& what) {
             // The casts pick the constructor with channels from 0 to 255; Color also has one
             // taking floats from 0 to 1.
             EXPECT_EQ(t.getColors(), std::vector<Color>{Color(uint8(255), uint8(255), uint8(255), uint8(128))})
                 << what;
             EXPECT_EQ(t.getColorsStops(), std::vector<float>{0}) << what;
         }},
        {"an angle in degrees sets both bounds in radians", "  velocity-angle: 90\n",
         [](const ParticleType& t, const std::string& what) {
             expectRange(t.getVelocityAngle(), Radians90, Radians90, what);
             expectRange(t.getPositionAngle(), 0, 360, what);
             expectRange(t.getAccelerationAngle(), 0, 360, what);
         }},
        {"min- and max- keys set one bound each",
         "  min-position-angle: 90\n  max-velocity: 70\n  duration: 2\n"
         "  max-duration: 5\n",
         [](const ParticleType& t, const std::string& what) {
             // Only the bound named in the file goes through the conversion from degrees: 90
             // becomes 1.5707964, while the other keeps its default of 360 as it stands.
             expectRange(t.getPositionAngle(), Radians90, 360, what);
             expectRange(t.getVelocity(), 32, 70, what);
             // The plain key gives 2 to 2, then max-duration lifts the upper bound to 5.
             expectRange(t.getDuration(), 2, 5, what);
         }},
        {"size sets both sizes, final-size one", "  size: 8 8\n  final-size: 0 0\n",
         [](const ParticleType& t, const std::string& what) {
             EXPECT_EQ(t.getStartSize(), Size(8, 8)) << what;
             EXPECT_EQ(t.getFinalSize(), Size(0, 0)) << what;
         }},
        {"colours and stops as blank-separated lists", "  colors: red  #0000ff80\n  colors-stops: 0 0.5\n",
         [](const ParticleType& t, const std::string& what) {
             // The two blanks after red must not yield an empty entry, and the hex alpha 80 is
             // 128. The outer parentheses keep the macro from splitting its arguments at the comma
             // inside the braces.
             EXPECT_EQ(t.getColors(),
                       (std::vector<Color>{Color::red, Color(uint8(0), uint8(0), uint8(255), uint8(128))}))
                 << what;
             EXPECT_EQ(t.getColorsStops(), (std::vector<float>{0, 0.5f})) << what;
         }},
        {"composition by its word", "  composition-mode: addition\n",
         [](const ParticleType& t, const std::string& what) {
             EXPECT_EQ(t.getCompositionMode(), Painter::CompositionAdd) << what;
         }},
        {"multiply", "  composition-mode: multiply\n",
         [](const ParticleType& t, const std::string& what) {
             EXPECT_EQ(t.getCompositionMode(), Painter::CompositionMultiply) << what;
         }},
        {"another word keeps the mode", "  composition-mode: sparkle\n",
         [](const ParticleType& t, const std::string& what) {
             // An unknown word is no error: the import succeeds, and the check after the loop
             // shows that nothing is logged either.
             EXPECT_EQ(t.getCompositionMode(), Painter::CompositionNormal) << what;
         }},
        {"a null value is no value", "  velocity: ~\n  ignore-physics-after: 0.5\n",
         [](const ParticleType& t, const std::string& what) {
             expectRange(t.getVelocity(), 32, 64, what);
             EXPECT_EQ(t.getIgnorePhysicsAfter(), 0.5f) << what;
         }},
    };
    for (const Case& c : cases) {
        const ParticleTypePtr type = importType(c.keys);
        // The checks dereference the type, so a null one has to end the test here.
        ASSERT_TRUE(type) << c.what;
        c.check(*type, c.what);
    }
    EXPECT_TRUE(log.take().empty());
}

TEST_F(ParticleFiles, ABrokenFileLogsOnceAndGivesFalse)
{
    struct Case {
        std::string what;
        std::string text;
        std::string reason;
    };
    // Each reason is only a part of the expected message. The last text is refused for its indent
    // of three spaces.
    const Case cases[] = {
        {"three colours, two stops", "Particle\n  name: p\n  colors: red green blue\n  colors-stops: 0 1\n",
         "particle colors must be equal to colorstops-1"},
        {"a number that is none", "Particle\n  name: p\n  velocity: fast\n", "failed to cast node value 'fast'"},
        {"a colour that is none", "Particle\n  name: p\n  colors: red nocolour\n", "failed to cast 'nocolour'"},
        {"a stop that is none", "Particle\n  name: p\n  colors: red blue\n  colors-stops: 0 half\n",
         "failed to cast 'half'"},
        {"broken markup", "Particle\n   name: p\n", "must indent every 2 spaces"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(import(c.text)) << c.what;
        const Lines lines = log.take();
        // An ASSERT, since lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_TRUE(lines[0].starts_with("ERROR: could not load particles file /particles/test: ")) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.what << ": " << lines[0];
        // The name was read before the bad key in most of these texts, yet no half-read type may
        // be registered.
        EXPECT_FALSE(g_particles.getParticleType("p")) << c.what;
    }

    EXPECT_FALSE(g_particles.importParticle("/particles/none"));
    const Lines lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("ERROR: could not load particles file /particles/none: unable to open file"))
        << lines[0];
}

TEST_F(ParticleFiles, TypesReadBeforeAFailureStay)
{
    // Types are registered one by one in file order: good is in before bad fails, and reading
    // stops there, so late is not reached.
    EXPECT_FALSE(import("Particle\n  name: good\nParticle\n  name: bad\n  velocity: fast\nParticle\n  name: late\n"));
    EXPECT_TRUE(g_particles.getParticleType("good"));
    EXPECT_FALSE(g_particles.getParticleType("bad"));
    EXPECT_FALSE(g_particles.getParticleType("late"));
    EXPECT_EQ(log.take().size(), 1u);
}

TEST_F(ParticleFiles, ASecondImportReplacesEachTypeOfTheSameName)
{
    ASSERT_TRUE(import("Particle\n  name: p\n  velocity: 10\nEffect\n  name: e\n  description: first\n", "one"));
    ASSERT_TRUE(import("Particle\n  name: p\n  velocity: 20\nEffect\n  name: e\n  description: second\n", "two"));
    // A size of 1 shows that the second file replaced the entry instead of adding another beside
    // it.
    ASSERT_EQ(g_particles.getParticleTypes().size(), 1u);
    expectRange(g_particles.getParticleType("p")->getVelocity(), 20, 20, "the newer particle type");
    ASSERT_EQ(g_particles.getEffectsTypes().size(), 1u);
    EXPECT_EQ(g_particles.getEffectType("e")->getName(), "e");
    EXPECT_EQ(g_particles.getEffectType("e")->getDescription(), "second");
}

TEST_F(ParticleFiles, EmittersLookTheirTypeUpWhenAnEffectIsMade)
{
    const ParticleClock clock;
    // No type called later exists yet. The import accepts that silently, because the name is
    // resolved only in createEffect().
    ASSERT_TRUE(import("Effect\n  name: e\n  System\n    Emitter\n      particle-type: later\n", "effect"));
    EXPECT_TRUE(log.take().empty());
    EXPECT_FALSE(g_particles.createEffect("e"));
    EXPECT_EQ(log.take(), Lines{"ERROR: failed to create effect 'e': emitter didn't provide a valid particle type"});
    EXPECT_TRUE(g_particles.getRunningEffects().empty());

    ASSERT_TRUE(import("Particle\n  name: later\n", "types"));
    const ParticleEffectPtr effect = g_particles.createEffect("e");
    ASSERT_TRUE(effect);
    ASSERT_EQ(effect->getSystems().size(), 1u);
    ASSERT_EQ(effect->getSystems()[0]->getEmitters().size(), 1u);
    // Compares pointers: the emitter shares the registered type itself, not an equal copy.
    EXPECT_EQ(effect->getSystems()[0]->getEmitters()[0]->getParticleType(), g_particles.getParticleType("later"));
    EXPECT_EQ(g_particles.getRunningEffects(), std::vector<ParticleEffectPtr>{effect});
    EXPECT_TRUE(log.take().empty());
}

TEST_F(ParticleFiles, AnUnknownEffectLogsAndGivesNone)
{
    EXPECT_FALSE(g_particles.createEffect("x"));
    EXPECT_EQ(log.take(), Lines{"ERROR: failed to create effect 'x': effect type not found"});
}

TEST_F(ParticleFiles, SystemsTakeEmittersAndTheTwoAffectorsOnly)
{
    const ParticleClock clock;
    // The body continues the first system of effect e, and its less indented System line opens a
    // second one. MagneticAffector and Cloud are node names the system does not know; they are
    // passed over and the effect is still made.
    ASSERT_TRUE(import(particleFile("", "    Emitter\n      particle-type: p\n    GravityAffector\n"
                                        "    AttractionAffector\n    MagneticAffector\n    Cloud\n      size: 3\n"
                                        "  System\n    Emitter\n      particle-type: p\n")));
    const ParticleEffectPtr effect = g_particles.createEffect("e");
    ASSERT_TRUE(effect);
    ASSERT_EQ(effect->getSystems().size(), 2u);
    EXPECT_EQ(effect->getSystems()[0]->getEmitters().size(), 1u);
    ASSERT_EQ(effect->getSystems()[0]->getAffectors().size(), 2u);
    // dynamic_cast gives null for another class, so these two lines check the kinds and that they
    // keep the order of the file.
    EXPECT_TRUE(dynamic_cast<GravityAffector*>(effect->getSystems()[0]->getAffectors()[0].get()));
    EXPECT_TRUE(dynamic_cast<AttractionAffector*>(effect->getSystems()[0]->getAffectors()[1].get()));
    EXPECT_TRUE(effect->getSystems()[1]->getAffectors().empty());
}

TEST_F(ParticleFiles, ABadValueInAnEffectFailsItsCreation)
{
    // The import succeeds although gravity is no number, unlike a bad value in a Particle node,
    // which fails the import at once.
    ASSERT_TRUE(
        import(particleFile("", "    Emitter\n      particle-type: p\n    GravityAffector\n      gravity: strong\n")));
    EXPECT_FALSE(g_particles.createEffect("e"));
    const Lines lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("ERROR: failed to create effect 'e': ")) << lines[0];
    EXPECT_NE(lines[0].find("failed to cast node value 'strong'"), std::string::npos) << lines[0];
}

} // namespace
