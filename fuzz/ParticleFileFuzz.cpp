// Particle files as a work directory hands them over: any text imports or fails with one logged
// error; every effect it describes is made (or refused), run for some frames on a driven clock
// and drawn onto a painter that keeps nothing. No system holds more than its limit and nothing
// drawn lies beyond what positions can reach.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "foundation/Clock.h"
#include "graphics/TextureManager.h"
#include "particles/Particle.h"
#include "particles/ParticleEffect.h"
#include "particles/ParticleEffectType.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleSystem.h"
#include "support/RecordingPainter.h"

namespace
{

using fuzzsupport::check;

// The resources over a scratch directory the input is written into, and the texture cache's
// empty texture for the textures no file gives.
bool setUp()
{
    fuzzsupport::mountScratchDirectory();
    g_textures.init();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    check(g_resources.writeFileContents("/fuzz.qvps", std::string(reinterpret_cast<const char*>(data), size)));

    int64 micros = 10'000'000;
    g_clock.update(micros);
    g_particles.importParticle("/fuzz");
    for (const auto& [name, type] : g_particles.getEffectsTypes())
        g_particles.createEffect(name);

    RecordingPainter painter;
    for (int frame = 0; frame < 4; ++frame) {
        g_clock.update(micros += 40'000);
        g_particles.poll();
        for (const ParticleEffectPtr& effect : g_particles.getRunningEffects()) {
            for (const ParticleSystemPtr& system : effect->getSystems()) {
                check(system->getParticles().size() <= ParticleSystem::MaxParticles);
                for (const Particle& particle : system->getParticles()) {
                    const Rect& rect = particle.getRect();
                    check(std::abs(rect.left()) <= (1 << 26) && std::abs(rect.bottom()) <= (1 << 26));
                }
            }
            effect->render();
        }
        painter.take();
    }
    g_particles.terminate();
    return 0;
}
