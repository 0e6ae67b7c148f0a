// Particles stepped per second in one system with one gravity affector, at 1,000 and at 10,000
// live particles: a step should cost the same per particle at both (the goal is within 1.2x),
// whatever the larger set does to the caches. The reference is a plain loop over plain structs
// doing the same physics (gravity, velocity, position, the drawn rect) without pointers, virtual
// calls, colours or sizes.
#include "ClockSeconds.h"
#include "foundation/Clock.h"
#include "foundation/qvml/QVMLDocument.h"
#include "particles/Particle.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleType.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace
{

QVMLNodePtr node(const std::string& text)
{
    std::istringstream in(text);
    return QVMLDocument::parse(in, "/bench.qvps")->atIndex(0);
}

// A frame a little longer than one step; the remainder makes an extra step now and then, which
// the step count below takes in.
constexpr int64 FrameMicros = 16700;
constexpr int Frames = 100;

struct Run {
    double seconds = 0;
    double particleSteps = 0;
};

// One system of count particles that live for ever, stepped Frames times.
Run stepSystem(int count)
{
    const ParticleTypePtr type(new ParticleType);
    type->load(node("Particle\n  name: bench\n  size: 4 4\n  colors: #ffffff\n"));
    const ParticleSystemPtr system(new ParticleSystem);
    system->load(node("System\n  GravityAffector\n"));
    for (int i = 0; i < count; ++i)
        system->addParticle(
            Particle(*type, PointF(float(i % 100), float(i / 100)), PointF(float(i % 7), 10), PointF(0, 0), -1));

    int64 micros = g_clock.micros();
    const float start = g_clock.seconds();
    const double begin = bench::threadCpuSeconds();
    for (int frame = 0; frame < Frames; ++frame) {
        g_clock.update(micros += FrameMicros);
        system->update();
    }
    const double seconds = bench::threadCpuSeconds() - begin;
    benchmark::DoNotOptimize(system->getParticles().front().getRect());
    const double steps = std::floor((g_clock.seconds() - start) / ParticleSystem::Step);
    return {seconds, steps * count};
}

struct PlainParticle {
    float x, y, vx, vy, ax, ay, elapsed;
    int left, top;
};

Run stepPlain(int count)
{
    std::vector<PlainParticle> particles;
    for (int i = 0; i < count; ++i)
        particles.push_back({float(i % 100), float(i / 100), float(i % 7), 10, 0, 0, 0, 0, 0});
    const float dt = ParticleSystem::Step, gx = std::cos(4.712389f) * 9.8f, gy = std::sin(4.712389f) * 9.8f;
    const int steps = int(Frames * FrameMicros / 16600);
    const double begin = bench::threadCpuSeconds();
    for (int step = 0; step < steps; ++step)
        for (PlainParticle& p : particles) {
            p.vx += gx * dt;
            p.vy += gy * dt;
            p.x += p.vx * dt;
            p.y -= p.vy * dt;
            p.vx += p.ax * dt;
            p.vy += p.ay * dt;
            p.left = int(p.x) - 2;
            p.top = int(p.y) - 2;
            p.elapsed += dt;
        }
    const double seconds = bench::threadCpuSeconds() - begin;
    benchmark::DoNotOptimize(particles.back().left);
    return {seconds, double(steps) * count};
}

void BM_ParticleSteps(benchmark::State& state)
{
    g_clock.update(10'000'000);
    Run small, large, plainSmall, plainLarge;
    const auto add = [](Run& total, const Run& one) {
        total.seconds += one.seconds;
        total.particleSteps += one.particleSteps;
    };
    for (auto _ : state) {
        add(small, stepSystem(1000));
        add(large, stepSystem(10000));
        add(plainSmall, stepPlain(1000));
        add(plainLarge, stepPlain(10000));
    }
    const auto perSecond = [](const Run& run) { return run.particleSteps / run.seconds; };
    state.counters["steps_per_s_1000"] = perSecond(small);
    state.counters["steps_per_s_10000"] = perSecond(large);
    // cost per particle at 10,000 over that at 1,000
    state.counters["per_particle_ratio"] = perSecond(small) / perSecond(large);
    state.counters["plain_steps_per_s_1000"] = perSecond(plainSmall);
    state.counters["plain_steps_per_s_10000"] = perSecond(plainLarge);
    state.counters["ours_per_plain_10000"] = perSecond(plainLarge) / perSecond(large);
}
BENCHMARK(BM_ParticleSteps)->Unit(benchmark::kMillisecond);

} // namespace
