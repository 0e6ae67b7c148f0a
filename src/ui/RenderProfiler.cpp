/*
 * Adds up what the loop's hooks measure and, when a period is over, logs the totals and starts
 * afresh. The members here count microseconds, while the shared record g_renderProfile counts
 * nanoseconds, so countFrame() multiplies by 1000 when it adds drawing and swap to the record. The
 * record's totals run on through a period, so one frame's share is the difference between two
 * snapshots of it. report() calls resetPeriod() last, because the functions that write the lines
 * read the totals it clears.
 */
#include "ui/RenderProfiler.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"

#include <algorithm>

using RenderProfile::g_renderProfile;

namespace
{

constexpr double NsPerMs = 1000000.0;

// a difference that measuring in separate places can make negative is shown as 0
int64 atLeastZero(int64 value)
{
    return std::max<int64>(value, 0);
}

double ms(int64 ns)
{
    return double(ns) / NsPerMs;
}

// the map redraws, which the per-redraw figures divide by; 1 when there was none
double redraws()
{
    return double(std::max<uint32>(g_renderProfile.stats.mapRedraws, 1));
}

} // namespace

void RenderProfiler::start()
{
    // Must come first: it settles the switch that isEnabled() is asked for below.
    RenderProfile::begin();
    RenderProfile::resetFrameStats(g_renderProfile.stats);
    m_pollTime = m_pollCount = m_drawSum = m_swapSum = m_peak = m_frames = m_worstGap = 0;
    m_worstFrame = m_snapshot = FrameFields{};
    // 0 stands for no frame yet, so the first frame after the start has no gap to be measured.
    m_previousFrameEnd = 0;
    if (RenderProfile::isEnabled()) m_periodStart = stdext::micros();
}

// The values are matched to FrameFields by position alone. Many neighbors have the same type, so
// two swapped entries would still compile; a new field needs its place here, in the struct and in
// difference().
RenderProfiler::FrameFields RenderProfiler::fieldsOf(const RenderProfile::Stats& s)
{
    return {s.mapTimeNs,    s.pollInputNs, s.pollNetLuaNs, s.pollOtherNs,    s.uiDrawNs,      s.drawNs,
            s.swapNs,       s.gpuWaitNs,   s.sleepNs,      s.textureBuildNs, s.texturesBuilt, s.creatureTexturesBuilt,
            s.atlasAddNs,   s.atlasAdds,   s.opcodeTimeNs, s.opcodes,        s.scriptTimeNs,  s.scriptCalls,
            s.deferredDraws};
}

// a is the later snapshot. With 12 textures built now and 9 at the snapshot before, the frame
// built 3; the other way round the unsigned counts would wrap.
RenderProfiler::FrameFields RenderProfiler::difference(const FrameFields& a, const FrameFields& b)
{
    return {a.mapTimeNs - b.mapTimeNs,
            a.pollInputNs - b.pollInputNs,
            a.pollNetLuaNs - b.pollNetLuaNs,
            a.pollOtherNs - b.pollOtherNs,
            a.uiDrawNs - b.uiDrawNs,
            a.drawNs - b.drawNs,
            a.swapNs - b.swapNs,
            a.gpuWaitNs - b.gpuWaitNs,
            a.sleepNs - b.sleepNs,
            a.textureBuildNs - b.textureBuildNs,
            a.texturesBuilt - b.texturesBuilt,
            a.creatureTexturesBuilt - b.creatureTexturesBuilt,
            a.atlasAddNs - b.atlasAddNs,
            a.atlasAdds - b.atlasAdds,
            a.opcodeTimeNs - b.opcodeTimeNs,
            a.opcodes - b.opcodes,
            a.scriptTimeNs - b.scriptTimeNs,
            a.scriptCalls - b.scriptCalls,
            a.deferredDraws - b.deferredDraws};
}

// Also reached on passes that draw nothing, such as those with a hidden window, so the poll
// average divides by polls and not by frames.
void RenderProfiler::addPoll(int64 elapsed)
{
    m_pollTime += elapsed;
    ++m_pollCount;
}

bool RenderProfiler::countFrame(int64 now)
{
    RenderProfile::Stats& stats = g_renderProfile.stats;
    // With drawing begun at 1000, the swap at 4000 and now at 9000, the frame took 3000 to draw
    // and 5000 to swap.
    const int64 draw = m_swapStart - m_frameStart;
    const int64 swap = now - m_swapStart;
    m_drawSum += draw;
    m_swapSum += swap;
    stats.drawNs += draw * 1000;
    stats.swapNs += swap * 1000;
    // The peak runs from before the poll to after the swap, so the sleep at the end of a pass is
    // left out.
    m_peak = std::max(m_peak, now - m_loopStart);

    // Taken after the two additions above, so that this frame's own drawing and swap are part of
    // its difference.
    const FrameFields fields = fieldsOf(stats);
    // The gap reaches from the end of one drawn frame to the end of the next, with the sleeps and
    // the polls without a frame in between. Of equal gaps the first is kept.
    if (m_previousFrameEnd != 0 && now - m_previousFrameEnd > m_worstGap) {
        m_worstGap = now - m_previousFrameEnd;
        m_worstFrame = difference(fields, m_snapshot);
        g_renderProfile.worstFrameSlowest = g_renderProfile.frameSlowest;
    }
    // Emptied after each frame, and only after the copy above, so that a worst frame keeps just
    // its own slowest entries.
    RenderProfile::resetSlowest(g_renderProfile.frameSlowest);
    m_snapshot = fields;
    ++m_frames;
    m_previousFrameEnd = now;
    return now - m_periodStart >= ReportPeriodMicros;
}

void RenderProfiler::report(int64 now, const Context& context)
{
    // countFrame() has just counted a frame, so this is at least 1. For example, 300 frames in
    // 5000000 microseconds give 60.0 fps, and a draw sum of 900000 gives 3.000 ms a frame.
    const double frames = double(m_frames);
    const double elapsed = double(now - m_periodStart);
    g_logger.info(stdext::format(
        "Render profile: fps=%.1f poll=%.3fms draw-submit=%.3fms swap=%.3fms peak=%.3fms game-limit=%d ui-limit=%d",
        frames * 1000000.0 / elapsed, double(m_pollTime) / (1000.0 * double(std::max<int64>(m_pollCount, 1))),
        double(m_drawSum) / (1000.0 * frames), double(m_swapSum) / (1000.0 * frames), double(m_peak) / 1000.0,
        context.gameLimit, context.uiLimit));
    reportStages(context);
    reportWorstFrame();
    reportTextures();
    reportEffects();
    resetPeriod(now);
}

void RenderProfiler::reportStages(const Context& context) const
{
    const RenderProfile::Stats& s = g_renderProfile.stats;
    // Turns a sum of nanoseconds into milliseconds per frame in one division: 600000000 over 300
    // frames gives 2.000.
    const double perFrame = double(m_frames) * NsPerMs;
    // Effects and lighting are taken out of the map's time, and the map's time out of all drawing,
    // so that the four stages don't count the same work twice.
    g_logger.info(stdext::format(
        "Render stages: map=%.3fms effects=%.3fms lighting=%.3fms interface-other=%.3fms map-draws=%u frames=%u",
        double(atLeastZero(s.mapTimeNs - s.effectsTimeNs - s.lightingTimeNs)) / perFrame,
        double(s.effectsTimeNs) / perFrame, double(s.lightingTimeNs) / perFrame,
        double(atLeastZero(m_drawSum * 1000 - s.mapTimeNs)) / perFrame, s.mapDraws, uint32(m_frames)));
    if (s.mapDraws != 0)
        g_logger.info(stdext::format("Render map: cache=%.3fms redraw=%.3fms tiles=%.3fms compose=%.3fms "
                                     "creature-info=%.3fms redraws=%u cache-updates=%u tiles-per-redraw=%.1f "
                                     "lit-draws=%u",
                                     double(s.mapCacheTimeNs) / perFrame, double(s.mapRedrawTimeNs) / perFrame,
                                     double(s.tilesTimeNs) / perFrame, double(s.composeTimeNs) / perFrame,
                                     double(s.creatureInfoTimeNs) / perFrame, s.mapRedraws, s.cacheUpdates,
                                     double(s.tilesDrawn) / redraws(), s.litDraws));
    // Divided by map redraws, not by frames: 9000 rectangles in 150 redraws show as 60.0, even if
    // 300 frames were drawn.
    if (s.batchRects != 0)
        g_logger.info(stdext::format("Render sprites: batch=%d rects/redraw=%.1f draws/redraw=%.1f "
                                     "texture-changes/redraw=%.1f batches/redraw=%.1f effect-cache-skips=%u",
                                     context.painterBatches ? 1 : 0, double(s.batchRects) / redraws(),
                                     double(s.spriteDraws) / redraws(), double(s.textureChanges) / redraws(),
                                     double(s.batches) / redraws(), s.effectCacheSkips));
}

void RenderProfiler::reportWorstFrame() const
{
    const FrameFields& w = m_worstFrame;
    // Only stretches that follow one another are added. Map, interface and texture work lie inside
    // the drawing and the GPU wait inside the swap, so adding them would count them twice. A gap
    // of 40000 microseconds with 38500000 ns accounted for leaves 1.50 ms.
    const int64 accounted = w.pollInputNs + w.pollNetLuaNs + w.pollOtherNs + w.drawNs + w.swapNs + w.sleepNs;
    g_logger.info(stdext::format(
        "Render worst-frame: gap=%.2fms poll-input=%.2fms poll-net-lua=%.2fms poll-other=%.2fms draw=%.2fms "
        "(map=%.2fms ui=%.2fms) swap=%.2fms (gpu-wait=%.2fms) sleep=%.2fms unaccounted=%.2fms | inside draw: "
        "texture-create=%.2fms n=%u creature=%u atlas-add=%.2fms n=%u",
        double(m_worstGap) / 1000.0, ms(w.pollInputNs), ms(w.pollNetLuaNs), ms(w.pollOtherNs), ms(w.drawNs),
        ms(w.mapTimeNs), ms(w.uiDrawNs), ms(w.swapNs), ms(w.gpuWaitNs), ms(w.sleepNs),
        ms(atLeastZero(m_worstGap * 1000 - accounted)), ms(w.textureBuildNs), w.texturesBuilt, w.creatureTexturesBuilt,
        ms(w.atlasAddNs), w.atlasAdds));

    using namespace RenderProfile;
    const SlowestSet& worst = g_renderProfile.worstFrameSlowest;
    g_logger.info(stdext::format(
        "Render worst-frame net/lua: opcodes=%.2fms n=%u slowest=[%s %.2fms] | lua=%.2fms calls=%u slowest=[%s "
        "%.2fms] slowest-inner=[%s %.2fms] | deferred-sprites=%u slowest-texture=[%s %.2fms]",
        ms(w.opcodeTimeNs), w.opcodes, worst[SlowestOpcode].name, ms(worst[SlowestOpcode].duration), ms(w.scriptTimeNs),
        w.scriptCalls, worst[SlowestScriptCall].name, ms(worst[SlowestScriptCall].duration),
        worst[SlowestNestedScriptCall].name, ms(worst[SlowestNestedScriptCall].duration), w.deferredDraws,
        worst[SlowestTextureBuild].name, ms(worst[SlowestTextureBuild].duration)));

    // The same kinds of figures for the whole period, which show a cost spread over many frames
    // that the worst frame alone would hide.
    const Stats& s = g_renderProfile.stats;
    const SlowestSet& interval = g_renderProfile.intervalSlowest;
    g_logger.info(stdext::format(
        "Render interval net/lua: opcodes=%.2fms n=%u slowest=[%s %.2fms] | lua=%.2fms calls=%u slowest=[%s "
        "%.2fms] slowest-inner=[%s %.2fms] slowest-texture=[%s %.2fms]",
        ms(s.opcodeTimeNs), s.opcodes, interval[SlowestOpcode].name, ms(interval[SlowestOpcode].duration),
        ms(s.scriptTimeNs), s.scriptCalls, interval[SlowestScriptCall].name, ms(interval[SlowestScriptCall].duration),
        interval[SlowestNestedScriptCall].name, ms(interval[SlowestNestedScriptCall].duration),
        interval[SlowestTextureBuild].name, ms(interval[SlowestTextureBuild].duration)));
}

void RenderProfiler::reportTextures() const
{
    const RenderProfile::Stats& s = g_renderProfile.stats;
    // The figures before the bar are totals of the period, those after it averages per map redraw.
    // The page count is the exception: it lies outside stats, so the reset of stats doesn't touch
    // it.
    g_logger.info(stdext::format(
        "Render textures: created=%u creature=%u create-time=%.2fms deferred-draws=%u atlas-adds=%u readds=%u "
        "evictions=%u reject-size=%u reject-full=%u reject-other=%u skip-creature=%u skip-custom=%u pages=%u | per "
        "redraw: atlas-hit=%.1f not-in-atlas=%.1f scaled=%.1f shader=%.1f",
        s.texturesBuilt, s.creatureTexturesBuilt, ms(s.textureBuildNs), s.deferredDraws, s.atlasAdds, s.readds,
        s.evictions, s.rejectedSize, s.rejectedFull, s.rejectedOther, s.skippedCreature, s.skippedCustom,
        g_renderProfile.atlasPages, double(s.atlasHits) / redraws(), double(s.notInAtlasDraws) / redraws(),
        double(s.scaledDraws) / redraws(), double(s.shaderDraws) / redraws()));
}

void RenderProfiler::reportEffects() const
{
    // The totals take in each effect that was drawn, while the list below names only those from
    // topEffects(), so its entries may add up to less.
    int64 totalTime = 0;
    uint64 totalDraws = 0;
    for (const RenderProfile::EffectStats& entry : g_renderProfile.effects) {
        if (entry.draws == 0) continue;
        totalTime += entry.timeNs;
        totalDraws += entry.draws;
    }
    // With no effect drawn in the period the line is left out.
    if (totalDraws == 0) return;
    std::string line = stdext::format("Render effects-top: total=%.2fms/redraw draws/redraw=%.1f |",
                                      ms(totalTime) / redraws(), double(totalDraws) / redraws());
    for (const uint32 id : RenderProfile::topEffects()) {
        const RenderProfile::EffectStats& entry = g_renderProfile.effects[id];
        line += stdext::format(" [id=%d %.3fms/redraw draws=%.1f batches=%.1f tex-changes=%.1f not-in-atlas=%.1f]",
                               int(id), ms(entry.timeNs) / redraws(), double(entry.draws) / redraws(),
                               double(entry.batches) / redraws(), double(entry.textureChanges) / redraws(),
                               double(entry.notInAtlasDraws) / redraws());
    }
    g_logger.info(line);
}

void RenderProfiler::resetPeriod(int64 now)
{
    RenderProfile::resetEffectStats();
    RenderProfile::resetFrameStats(g_renderProfile.stats);
    // The snapshot goes to zero together with the stats; an old one would make the next frame's
    // difference negative and wrap its unsigned counts.
    m_snapshot = m_worstFrame = FrameFields{};
    RenderProfile::resetSlowest(g_renderProfile.intervalSlowest);
    RenderProfile::resetSlowest(g_renderProfile.worstFrameSlowest);
    m_pollTime = m_pollCount = m_peak = m_frames = m_worstGap = m_drawSum = m_swapSum = 0;
    // Read anew instead of using now, so that the time spent writing the report doesn't appear as
    // the next frame's gap. The period itself starts at now, so its length, and with it the fps,
    // does include that time.
    m_previousFrameEnd = stdext::micros();
    m_periodStart = now;
}
