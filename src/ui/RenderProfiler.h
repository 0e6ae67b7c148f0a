#pragma once

#include "foundation/RenderProfile.h"
#include "foundation/stdext/time.h"
#include "foundation/stdext/types.h"

// The main loop's share of the render profile: what each iteration's poll, drawing and swap
// take, the frame with the largest gap since the last report, and the block of "Render ..." lines
// logged about every 5 seconds. Times are wall-clock microseconds of stdext::micros. Each hook
// costs one flag test while profiling is off. Main thread only.
class RenderProfiler
{
public:
    enum : int64 { ReportPeriodMicros = 5000000 };

    // what the report tells of the loop and the painter
    struct Context {
        int gameLimit = 0;
        int uiLimit = 0;
        bool painterBatches = false;
    };

    // At the start of the main loop: the switch from the environment, the record and the loop's
    // own totals zeroed, the first period begun.
    void start();

    // Before the iteration's poll, and after it.
    void beginIteration()
    {
        if (RenderProfile::isEnabled()) m_loopStart = stdext::micros();
    }
    void endPoll()
    {
        if (RenderProfile::isEnabled()) addPoll(stdext::micros() - m_loopStart);
    }
    // Around a drawn frame: before drawing, before the swap, after the GPU queue step. The report
    // is written at the end of the first frame that closes a period.
    void beginFrame()
    {
        if (RenderProfile::isEnabled()) m_frameStart = stdext::micros();
    }
    void beginSwap()
    {
        if (RenderProfile::isEnabled()) m_swapStart = stdext::micros();
    }
    template <typename MakeContext> void endFrame(MakeContext&& makeContext)
    {
        if (RenderProfile::isEnabled()) frameDone(stdext::micros(), makeContext);
    }

private:
    // the record's fields followed frame by frame for the worst frame
    struct FrameFields {
        int64 mapTimeNs = 0;
        int64 pollInputNs = 0;
        int64 pollNetLuaNs = 0;
        int64 pollOtherNs = 0;
        int64 uiDrawNs = 0;
        int64 drawNs = 0;
        int64 swapNs = 0;
        int64 gpuWaitNs = 0;
        int64 sleepNs = 0;
        int64 textureBuildNs = 0;
        uint32 texturesBuilt = 0;
        uint32 creatureTexturesBuilt = 0;
        int64 atlasAddNs = 0;
        uint32 atlasAdds = 0;
        int64 opcodeTimeNs = 0;
        uint32 opcodes = 0;
        int64 scriptTimeNs = 0;
        uint32 scriptCalls = 0;
        uint32 deferredDraws = 0;
    };
    static FrameFields fieldsOf(const RenderProfile::Stats& stats);
    static FrameFields difference(const FrameFields& now, const FrameFields& before);

    void addPoll(int64 elapsed);
    template <typename MakeContext> void frameDone(int64 now, MakeContext& makeContext)
    {
        if (countFrame(now)) report(now, makeContext());
    }
    // true when the period is over
    bool countFrame(int64 now);
    void report(int64 now, const Context& context);
    void reportStages(const Context& context) const;
    void reportWorstFrame() const;
    void reportTextures() const;
    void reportEffects() const;
    void resetPeriod(int64 now);

    int64 m_loopStart = 0;
    int64 m_frameStart = 0;
    int64 m_swapStart = 0;

    int64 m_pollTime = 0;
    int64 m_pollCount = 0;
    int64 m_drawSum = 0;
    int64 m_swapSum = 0;
    int64 m_peak = 0;
    int64 m_frames = 0;
    int64 m_worstGap = 0;
    FrameFields m_worstFrame;
    FrameFields m_snapshot;
    int64 m_previousFrameEnd = 0;
    int64 m_periodStart = 0;
};
