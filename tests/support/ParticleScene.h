#pragma once

#include "foundation/Clock.h"
#include "foundation/ResourceManager.h"
#include "particles/ParticleEffect.h"
#include "particles/ParticleManager.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// One particle type "p" and one effect "e" of one system, as a particle file: the type's keys
// indented by two blanks, the system's children by four. Min and max bounds are given alike where
// a test needs exact values, so the random draws are.
inline std::string particleFile(const std::string& particleKeys, const std::string& systemBody)
{
    return "Particle\n  name: p\n" + particleKeys + "Effect\n  name: e\n  System\n" + systemBody;
}

// Keys of a particle that stays where it is born, for 100 s.
inline const std::string StillParticle = "  velocity: 0\n  acceleration: 0\n  position-radius: 0\n  duration: 100\n";

// Time for the particles: g_clock is set to seconds after a base and the manager polled, as the
// main loop does once a frame. The clock goes back to zero at the end.
class ParticleClock
{
public:
    static constexpr double Base = 10;

    ParticleClock() { set(0); }
    ~ParticleClock() { g_clock.update(0); }
    ParticleClock(const ParticleClock&) = delete;
    ParticleClock& operator=(const ParticleClock&) = delete;

    // a frame at this many seconds after the base
    void frame(double seconds)
    {
        set(seconds);
        g_particles.poll();
    }
    // frames every frameSeconds until this many seconds after the base, calling check after each
    // with the frame's time; stops early when it returns true
    template <typename Check> bool runUntil(double seconds, double frameSeconds, Check&& check)
    {
        for (double t = m_now + frameSeconds; t <= seconds + 1e-9; t += frameSeconds) {
            frame(t);
            if (check(t)) return true;
        }
        return false;
    }
    double now() const { return m_now; }

private:
    void set(double seconds)
    {
        m_now = seconds;
        g_clock.update(int64(std::llround((Base + seconds) * 1e6)));
    }

    double m_now = 0;
};
