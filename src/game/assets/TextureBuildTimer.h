#pragma once

#include "foundation/RenderProfile.h"
#include "foundation/Size.h"
#include "foundation/stdext/types.h"

class ThingType;

// Times one build of a phase texture while it lives: the build counts toward the frame's
// texture budget, and while the render profile is on it is counted and offered as the slowest
// texture build with a description of what was built.
class TextureBuildTimer
{
public:
    TextureBuildTimer(const ThingType& type, int phase);
    ~TextureBuildTimer();
    TextureBuildTimer(const TextureBuildTimer&) = delete;
    TextureBuildTimer& operator=(const TextureBuildTimer&) = delete;

    void setCustomImage(bool customImage) { m_customImage = customImage; }
    // The picture is made; what follows is the upload.
    void noteUpload(const Size& imageSize);

private:
    void report(int64 end) const;

    int64 m_start;
    const ThingType& m_type;
    int m_phase;
    bool m_fromDraw;
    bool m_customImage = false;
    // -1 until noted, which happens only while profiling
    int64 m_uploadStart = -1;
    Size m_imageSize;
    RenderProfile::ScopedTimer m_profileTimer;
};
