/*
 * Runs effects on a clock that the tests move by hand and checks the state of their particles,
 * emitters and systems after chosen times, then what they draw. The fixture's effect() turns keys
 * and a system body into a running effect, and particleAged() drives the clock until its one
 * particle has reached an age. Time passes only through clock.frame() or clock.runUntil(), and the
 * systems cut it into steps of ParticleSystem::Step, so expected values carry tolerances of a step
 * or two. Drawing is checked by rendering while a RecordingPainter is in place.
 */
#include "particles/ParticleSystem.h"
#include "particles/Particle.h"
#include "particles/ParticleAffector.h"
#include "particles/ParticleEmitter.h"
#include "support/LogCapture.h"
#include "support/ParticleScene.h"
#include "support/RecordingPainter.h"
#include "support/ScratchResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Effects running on a driven clock: emitters, particles ageing, affectors, the fixed steps, the
// end of systems and effects, and what a system draws.
namespace
{

// one particle now and the next only after 1000 s
const std::string OneParticle = "    Emitter\n      particle-type: p\n      burst-rate: 0.001\n      burst-count: 1\n";

class ParticleRuntime : public ScratchResources
{
protected:
    ParticleRuntime() : ScratchResources(Searched) {}
    void TearDown() override
    {
        g_particles.terminate();
        ScratchResources::TearDown();
    }

    // Each call rewrites the same file and replaces types p and e, so a test can make one effect
    // after another; those made earlier go on running on the same clock.
    ParticleEffectPtr effect(const std::string& particleKeys, const std::string& systemBody)
    {
        dir.write("particles/test.qvps", particleFile(particleKeys, systemBody));
        EXPECT_TRUE(g_particles.importParticle("/particles/test"));
        ParticleEffectPtr made = g_particles.createEffect("e");
        EXPECT_TRUE(made);
        // Ends the test's doubts about its own text early: a misspelt value would be logged here
        // instead of surfacing later as a wrong number.
        EXPECT_TRUE(log.take().empty());
        return made;
    }

    // Refers into the effect's own list, so the result must not be used after the effect drops the
    // system; a test that needs it longer copies the pointer.
    static const ParticleSystemPtr& systemOf(const ParticleEffectPtr& effect) { return effect->getSystems().at(0); }
    static size_t particleCount(const ParticleEffectPtr& effect)
    {
        // A finished system is dropped from its effect, and at(0) would then throw, hence the test
        // for systems first.
        return effect->hasSystems() ? systemOf(effect)->getParticles().size() : 0;
    }

    // The single particle of OneParticle, run one step a frame until it is at least age seconds old
    // (or finished); the clock of the test keeps going from there.
    ParticlePtr particleAged(const ParticleEffectPtr& effect, float age)
    {
        ParticlePtr particle;
        // Frames of one Step run one step each. The extra second bounds the wait, so a particle
        // that fails to appear or to age ends the loop instead of hanging it.
        clock.runUntil(clock.now() + age + 1, ParticleSystem::Step, [&](double) {
            // Taken once and then held by reference count, which keeps the particle readable after
            // it has finished and left the pool.
            if (!particle && particleCount(effect) == 1) particle = &systemOf(effect)->getParticles().front();
            // The age is a sum of float steps and may fall a hair short, hence the 1e-4. Where the
            // age asked for is the whole life, hasFinished() also ends the wait.
            return particle && (particle->getElapsedTime() >= age - 1e-4f || particle->hasFinished());
        });
        EXPECT_TRUE(particle);
        return particle;
    }

    ParticleClock clock;
    LogCapture log;
};

TEST_F(ParticleRuntime, AnEmitterBurstsAfterItsDelayAndEndsAfterItsDuration)
{
    const ParticleEffectPtr e =
        effect(StillParticle, "    Emitter\n      particle-type: p\n      delay: 1\n      burst-rate: 2\n"
                              "      burst-count: 3\n      duration: 2\n");
    // Held by pointer because the system drops the emitter once it has finished, and its state is
    // still asked for below.
    const ParticleEmitterPtr emitter = systemOf(e)->getEmitters().at(0);
    std::vector<std::pair<double, size_t>> bursts;
    double finishedAt = -1;
    clock.runUntil(3.5, 0.005, [&](double t) {
        // Notes a burst whenever the count changes. That works because no particle dies during the
        // run, so the count only grows.
        if (particleCount(e) != (bursts.empty() ? 0 : bursts.back().second)) bursts.emplace_back(t, particleCount(e));
        if (finishedAt < 0 && emitter->hasFinished()) finishedAt = t;
        return false;
    });
    ASSERT_EQ(bursts.size(), 4u);
    // A rate of 2 means a burst each 0.5 s, starting at the delay of 1 s. The emitter ends at 1 +
    // 2 = 3 s, before a fifth burst, which leaves 4 * 3 = 12 particles.
    const double times[] = {1, 1.5, 2, 2.5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(bursts[i].first, times[i], 0.03) << "burst " << i;
        EXPECT_EQ(bursts[i].second, 3 * (i + 1)) << "burst " << i;
    }
    EXPECT_NEAR(finishedAt, 3, 0.03);
    // The emitter has left, but the system stays as long as its particles live.
    EXPECT_TRUE(systemOf(e)->getEmitters().empty());
    EXPECT_EQ(particleCount(e), 12u);
}

TEST_F(ParticleRuntime, FramesRunTheWholeStepsTheirTimeHolds)
{
    const ParticleEffectPtr e = effect(StillParticle, OneParticle);
    // frame() takes the time on the clock, not the length of the frame.
    clock.frame(0.01);
    EXPECT_EQ(particleCount(e), 0u) << "0.01 s holds no step";
    clock.frame(0.02);
    ASSERT_EQ(particleCount(e), 1u);
    const ParticlePtr particle(&systemOf(e)->getParticles().front());
    // The particle already ages in the step that spawned it, so one step gives an age of one Step
    // and not 0.
    EXPECT_NEAR(particle->getElapsedTime(), ParticleSystem::Step, 1e-6);
    // the rest of that frame carried over: the last step was at 0.0166
    clock.frame(0.0166 + 0.05);
    EXPECT_NEAR(particle->getElapsedTime(), 4 * ParticleSystem::Step, 1e-5) << "0.05 s after the last step, three";
    // Only about 0.01 s have passed since the fourth step, less than a Step, so the age must not
    // move.
    clock.frame(0.0166 + 0.05 + 0.01);
    EXPECT_NEAR(particle->getElapsedTime(), 4 * ParticleSystem::Step, 1e-5);
}

// Past its last stop a particle has faded through its colours: from the step after, it shows the
// last one exactly, not the last mix on the way there.
TEST_F(ParticleRuntime, AParticlePastItsLastStopKeepsTheLastColourExactly)
{
    // Stops are shares of the life: 0.5 of 2 s puts the last stop at 1 s, and 1.5 s is well past
    // it.
    const ParticlePtr particle = particleAged(
        effect(StillParticle + "  duration: 2\n  colors: red #00ff0080\n  colors-stops: 0 0.5\n", OneParticle), 1.5f);
    ASSERT_TRUE(particle);
    // Compared exactly on purpose; a tolerance would also accept the last mix before the stop.
    EXPECT_EQ(particle->getColor(), Color(0.0f, 1.0f, 0.0f, 128 / 255.0f));
}

TEST_F(ParticleRuntime, AParticleAgesThroughItsColoursSizesAndMoves)
{
    struct Case {
        std::string what;
        std::string keys;
        float age;
        std::function<void(const Particle&, const std::string&)> check;
    };
    // With a life of 2 s a step of about 0.0166 s shifts a channel by some 0.008, so 0.02 allows
    // for two steps.
    const auto colorNear = [](const Particle& p, Color want, const std::string& what) {
        EXPECT_NEAR(p.getColor().rF(), want.rF(), 0.02) << what;
        EXPECT_NEAR(p.getColor().gF(), want.gF(), 0.02) << what;
        EXPECT_NEAR(p.getColor().bF(), want.bF(), 0.02) << what;
        EXPECT_NEAR(p.getColor().aF(), want.aF(), 0.02) << what;
    };
    const std::string redToBlue = "  duration: 2\n  colors: red blue\n  colors-stops: 0 1\n";
    // 32 / 3 is cut to 10 whole pixels a second, and the loss itself is counted in whole pixels:
    // 15 are gone around 1.6 s, which leaves 17, and 29 just before the end, which leaves 3 and
    // not the final size of 0.
    const std::string shrinking = "  duration: 3\n  start-size: 32 32\n  final-size: 0 0\n";
    const Case cases[] = {
        {"red at birth", redToBlue, 0.02f,
         [&](const Particle& p, const std::string& w) { colorNear(p, Color::red, w); }},
        {"half-way to blue at half the life", redToBlue, 1,
         [&](const Particle& p, const std::string& w) { colorNear(p, Color(0.5f, 0.0f, 0.5f), w); }},
        {"blue at the end", redToBlue, 2,
         [&](const Particle& p, const std::string& w) { colorNear(p, Color::blue, w); }},
        {"white at half alpha without colours", "", 1,
         [&](const Particle& p, const std::string& w) { colorNear(p, Color(1.0f, 1.0f, 1.0f, 128 / 255.0f), w); }},
        {"32 to 0 over 3 s loses 10 whole pixels a second", shrinking, 1.6f,
         [](const Particle& p, const std::string& w) { EXPECT_EQ(p.getSize(), Size(17, 17)) << w; }},
        {"and is 3 just before the end", shrinking, 3,
         [](const Particle& p, const std::string& w) {
             // Makes sure the particle was run to its full life, so that the size below is its
             // last one.
             EXPECT_GE(p.getElapsedTime(), p.getDuration()) << w;
             EXPECT_EQ(p.getSize(), Size(3, 3)) << w;
         }},
        {"a positive vertical velocity moves up the screen", "  velocity: 60\n  velocity-angle: 90\n", 1,
         [](const Particle& p, const std::string& w) {
             // The cosine of 90 degrees held as a float is not quite 0, so x may drift a little.
             EXPECT_NEAR(p.getPosition().x, 0, 0.01) << w;
             // Velocity counts y upwards, the screen downwards, hence the minus. The tolerance of
             // 1 is about what one step covers at 60 pixels a second.
             EXPECT_NEAR(p.getPosition().y, -60, 1) << w;
         }},
        {"no more moving after ignore-physics-after",
         "  velocity: 60\n  velocity-angle: 0\n"
         "  ignore-physics-after: 0.5\n",
         1, [](const Particle& p, const std::string& w) { EXPECT_NEAR(p.getPosition().x, 30, 1) << w; }},
        {"acceleration adds to the velocity", "  acceleration: 10\n  acceleration-angle: 0\n", 1,
         [](const Particle& p, const std::string& w) {
             EXPECT_NEAR(p.getVelocity().x, 10, 0.2) << w;
             // Half of 10 * 1 * 1 is 5; summing in steps instead of continuously accounts for the
             // wider tolerance.
             EXPECT_NEAR(p.getPosition().x, 5, 0.3) << w;
         }},
    };
    for (const Case& c : cases) {
        // The effect is a temporary here; the pointer returned keeps the particle alive for the
        // check.
        const ParticlePtr particle = particleAged(effect(StillParticle + c.keys, OneParticle), c.age);
        ASSERT_TRUE(particle) << c.what;
        c.check(*particle, c.what);
    }
}

TEST_F(ParticleRuntime, AffectorsPushAfterTheirDelay)
{
    struct Case {
        std::string what;
        std::string keys;
        std::string affector;
        // the velocity after about a second
        float vx, vy, tolerance;
    };
    // Velocities have y upwards, so gravity gives -9.8, and a point at y 100, lower on the screen,
    // gives -50. Under attraction the particle covers only about 25 pixels in the second and stays
    // short of its point 100 away, so the direction holds. The reduction acts on what is left at
    // each step: 60 steps that each take 50% * 0.0166 leave about 0.61 of 100, not 50.
    const Case cases[] = {
        {"the default gravity pulls down the screen", "", "    GravityAffector\n", 0, -9.8f, 0.3f},
        {"gravity at 0 degrees pulls right", "", "    GravityAffector\n      angle: 0\n      gravity: 20\n", 20, 0,
         0.5f},
        {"not before its delay", "", "    GravityAffector\n      delay: 5\n", 0, 0, 0},
        {"attraction pulls towards its point", "",
         "    AttractionAffector\n      position: 100 0\n"
         "      acceleration: 50\n",
         50, 0, 1},
        {"repelish pushes away", "",
         "    AttractionAffector\n      position: 100 0\n      acceleration: 50\n"
         "      repelish: true\n",
         -50, 0, 1},
        {"the screen's y is down, the velocity's up", "",
         "    AttractionAffector\n      position: 0 100\n"
         "      acceleration: 50\n",
         0, -50, 1},
        {"nothing at the point itself", "", "    AttractionAffector\n      position: 0 0\n", 0, 0, 0},
        {"the reduction takes its share a second", "  velocity: 100\n  velocity-angle: 0\n",
         "    AttractionAffector\n      position: 100000 0\n      acceleration: 0\n"
         "      velocity-reduction-percent: 50\n",
         61, 0, 2},
    };
    for (const Case& c : cases) {
        const ParticleEffectPtr e = effect(StillParticle + c.keys, OneParticle + c.affector);
        const ParticlePtr particle = particleAged(e, 1);
        ASSERT_TRUE(particle) << c.what;
        // The added 1e-4 lets the cases with a tolerance of 0 pass despite float rounding.
        EXPECT_NEAR(particle->getVelocity().x, c.vx, c.tolerance + 1e-4) << c.what;
        EXPECT_NEAR(particle->getVelocity().y, c.vy, c.tolerance + 1e-4) << c.what;
    }
}

TEST_F(ParticleRuntime, ASystemEndsAfterItsLastParticleThoughAffectorsRun)
{
    // The emitter ends after 0.1 s and the particle after 0.5 s, while the affector is given no
    // end, so only the affector could keep the system going.
    const ParticleEffectPtr e =
        effect("  velocity: 0\n  position-radius: 0\n  duration: 0.5\n",
               "    Emitter\n      particle-type: p\n      burst-count: 1\n      duration: 0.1\n"
               "    GravityAffector\n");
    // Copied, because the effect lets go of the system later in this test.
    const ParticleSystemPtr system = systemOf(e);
    const ParticleAffectorPtr affector = system->getAffectors().at(0);
    bool hadParticles = false;
    double lastParticleGone = -1;
    ASSERT_TRUE(clock.runUntil(1, 0.01, [&](double t) {
        // The pool is empty before the first burst too; only emptiness after it has held something
        // counts as the last particle gone.
        hadParticles = hadParticles || !system->getParticles().empty();
        if (hadParticles && lastParticleGone < 0 && system->getParticles().empty()) lastParticleGone = t;
        return system->hasFinished();
    }));
    // the particle lives 0.5 s; the system ends at the update after it went
    EXPECT_NEAR(lastParticleGone, 0.55, 0.03);
    // The system must not end in the same frame in which its last particle went, only in a later
    // one, and within 0.03 s.
    EXPECT_GT(clock.now(), lastParticleGone);
    EXPECT_LT(clock.now(), lastParticleGone + 0.03);
    EXPECT_FALSE(affector->hasFinished());
    EXPECT_EQ(system->getAffectors().size(), 1u);

    // the effect drops the finished system at its next update, the manager the empty effect then
    EXPECT_TRUE(e->hasSystems());
    clock.frame(clock.now() + 0.02);
    EXPECT_FALSE(e->hasSystems());
    // The effect is empty by now but still listed; leaving the list takes one more frame.
    EXPECT_EQ(g_particles.getRunningEffects().size(), 1u);
    clock.frame(clock.now() + 0.02);
    EXPECT_TRUE(g_particles.getRunningEffects().empty());
}

TEST_F(ParticleRuntime, ValuesOfABrokenFileStayWithinWhatCanBeDrawn)
{
    struct Case {
        std::string what;
        std::string keys;
        std::string emitter;
        // live after the first step: a full system, or one burst of the default 32
        size_t particles;
    };
    // The first two cases ask for far more particles than fit, and spawning stops at MaxParticles.
    // The long digit strings spell speeds of 1e38 and 3e38, close to the largest float, and a life
    // of 1e-31 s. The last case has two stops at 0.5, a gap of length 0 to mix across, and then
    // one that runs backwards to 0.
    const Case cases[] = {
        {"a burst rate no frame can hold", "", "      burst-rate: 1000000000\n", ParticleSystem::MaxParticles},
        {"a burst count no system can hold", "", "      burst-count: 2000000000\n", ParticleSystem::MaxParticles},
        {"sizes and positions at the ends of int",
         "  start-size: 2147483647 -2147483648\n  final-size: -2147483648 0\n",
         "      position: 2147483647 -2147483648\n", 32},
        {"speeds beyond any screen, a life of almost none",
         "  velocity: 1" + std::string(38, '0') + "\n  acceleration: 3" + std::string(38, '0') + "\n  duration: 0." +
             std::string(30, '0') + "1\n",
         "", 32},
        {"stops out of order and of no length", "  colors: red blue green\n  colors-stops: 0.5 0.5 0\n", "", 32},
    };
    // 2 to the 26th, a 32nd of the int range on either side, so edges this far out still leave
    // room for further sums.
    constexpr int Bound = 1 << 26;
    for (const Case& c : cases) {
        const ParticleEffectPtr e = effect(StillParticle + c.keys, "    Emitter\n      particle-type: p\n" + c.emitter);
        // one step: what the first one spawned is all there
        clock.frame(clock.now() + 0.02);
        ASSERT_TRUE(e->hasSystems()) << c.what;
        // A reference into the running system, good only while no further frame is run.
        const ParticlePool& particles = systemOf(e)->getParticles();
        EXPECT_EQ(particles.size(), c.particles) << c.what;
        for (const Particle& p : particles) {
            const Rect& r = p.getRect();
            for (int edge : {r.left(), r.top(), r.right(), r.bottom()})
                ASSERT_LE(std::abs(edge), Bound) << c.what;
            // Written as a comparison that must hold, so a NaN from a division by a life or gap
            // near 0 fails it as well.
            for (float channel : {p.getColor().rF(), p.getColor().gF(), p.getColor().bF(), p.getColor().aF()})
                ASSERT_TRUE(channel >= 0 && channel <= 1) << c.what;
        }
        const RecordingPainter painter;
        e->render();
        // One draw for each particle, even for those far off the screen or without area.
        EXPECT_EQ(painter.draws().size(), particles.size()) << c.what;
    }
}

TEST_F(ParticleRuntime, UntexturedParticlesDrawTheirRectsFilledAndTheModeEndsNormal)
{
    // Two systems with one particle each. Rects are centred on the position and have inclusive
    // edges: 8 by 6 around 10,20 starts at 10 - 4 = 6 and 20 - 3 = 17 and ends at 6 + 8 - 1 = 13
    // and 17 + 6 - 1 = 22.
    const ParticleEffectPtr e =
        effect(StillParticle + "  size: 8 6\n  colors: #00ff00\n",
               OneParticle + "      position: 10 20\n  System\n" + OneParticle + "      position: -5 0\n");
    clock.frame(0.02);
    const RecordingPainter painter;
    // Sets another mode than normal beforehand, so that the reset can be seen. This call is itself
    // the first one recorded; after it each system records its colour, its fill and one reset to
    // normal.
    g_painter->setCompositionMode(Painter::CompositionAdd);
    e->render();
    EXPECT_EQ(painter.calls(),
              (std::vector<std::string>{"composition 2", "color #00ff00ff", "fill 6,17-13,22", "composition 0",
                                        "color #00ff00ff", "fill -9,-3--2,2", "composition 0"}));
    ASSERT_EQ(painter.draws().size(), 2u);
    EXPECT_EQ(painter.draws()[0].color, Color::green);
    EXPECT_EQ(g_painter->getCompositionMode(), Painter::CompositionNormal);
}

TEST_F(ParticleRuntime, AnEffectWithoutSystemsLeavesTheRunningList)
{
    dir.write("particles/empty.qvps", "Effect\n  name: nothing\n  description: no systems\n");
    ASSERT_TRUE(g_particles.importParticle("/particles/empty"));
    // Hides the fixture's effect(), which would have added a system. Creation succeeds without
    // one, and the effect is listed until the next frame finds it empty.
    const ParticleEffectPtr effect = g_particles.createEffect("nothing");
    ASSERT_TRUE(effect);
    EXPECT_EQ(g_particles.getRunningEffects().size(), 1u);
    clock.frame(0.02);
    EXPECT_TRUE(g_particles.getRunningEffects().empty());
    const RecordingPainter painter;
    // The held pointer outlives the place in the running list, and rendering it must be harmless
    // and draw nothing.
    effect->render();
    EXPECT_TRUE(painter.calls().empty());
}

} // namespace
