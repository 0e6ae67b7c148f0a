/*
 * Charges the length of a texture build to the frame's budget and, while profiling, describes the
 * build in one line for the slowest-build record. The constructor takes the start time and copies
 * the budget's from-draw flag, which may change before the build ends. noteUpload marks where the
 * picture ends and the upload begins. The destructor reads the clock once, so the budget and the
 * report work with the same end time.
 */
#include "game/assets/TextureBuildTimer.h"

#include "foundation/stdext/time.h"
#include "game/assets/TextureBudget.h"
#include "game/assets/ThingType.h"

#include <cstdio>

namespace
{

const char* categoryName(ThingCategory category)
{
    switch (category) {
    case ThingCategoryItem:
        return "item";
    case ThingCategoryCreature:
        return "creature";
    case ThingCategoryEffect:
        return "effect";
    case ThingCategoryMissile:
        return "missile";
    default:
        return "?";
    }
}

double millisBetween(int64 from, int64 to)
{
    return double(to - from) / 1000.0;
}

} // namespace

TextureBuildTimer::TextureBuildTimer(const ThingType& type, int phase)
    : m_start(stdext::micros()), m_type(type), m_phase(phase), m_fromDraw(g_textureBudget.isBuildingFromDraw()),
      m_profileTimer(RenderProfile::g_renderProfile.stats.textureBuildNs)
{
    RenderProfile::Stats& stats = RenderProfile::g_renderProfile.stats;
    RenderProfile::count(stats.texturesBuilt);
    if (type.getCategory() == ThingCategoryCreature) RenderProfile::count(stats.creatureTexturesBuilt);
}

TextureBuildTimer::~TextureBuildTimer()
{
    const int64 end = stdext::micros();
    // The charge comes before the profile check, because the budget needs it with profiling off
    // too.
    g_textureBudget.addBuildTime(end - m_start);
    if (RenderProfile::isEnabled()) report(end);
}

void TextureBuildTimer::noteUpload(const Size& imageSize)
{
    if (!RenderProfile::isEnabled()) return;
    m_uploadStart = stdext::micros();
    m_imageSize = imageSize;
}

void TextureBuildTimer::report(int64 end) const
{
    // Without a noted upload the sizes and both times print as 0. With start 1000, upload 3500 and
    // end 4200 the line shows pix=2.5 and up=0.7.
    const bool uploaded = m_uploadStart >= 0;
    char text[RenderProfile::SlowestEntry::NameSize];
    std::snprintf(text, sizeof(text), "%s id=%d %dx%d pat=%dx%dx%d l=%d ph=%d/%d tex=%dx%d pix=%.1f up=%.1f%s%s",
                  categoryName(m_type.getCategory()), int(m_type.getId()), m_type.getWidth(), m_type.getHeight(),
                  m_type.getNumPatternX(), m_type.getNumPatternY(), m_type.getNumPatternZ(), m_type.getLayers(),
                  m_phase, m_type.getAnimationPhases(), uploaded ? m_imageSize.width() : 0,
                  uploaded ? m_imageSize.height() : 0, uploaded ? millisBetween(m_start, m_uploadStart) : 0.0,
                  uploaded ? millisBetween(m_uploadStart, end) : 0.0, m_customImage ? " custom" : "",
                  m_fromDraw ? "" : " other");
    RenderProfile::noteSlowest(RenderProfile::SlowestTextureBuild, (end - m_start) * 1000, text);
}
