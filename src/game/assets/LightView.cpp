/*
 * Collects the lights of a map redraw and renders them into an off-screen light map, which is then
 * blended over the picture. Sources gather in a list until the owner clears it. Drawing compares
 * the list, the ambient light and the blend method with copies kept from the last rendering, and
 * renders again only on a difference.
 */
#include "game/assets/LightView.h"

#include "graphics/FrameBuffer.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float LightCenterFraction = 0.1f;

// a palette colour with its red, green and blue times factor
Color scaledPaletteColor(int index, float factor)
{
    const Color color = Color::fromPaletteIndex(index);
    return Color(color.rF() * factor, color.gF() * factor, color.bF() * factor, 1.0f);
}

} // namespace

// The glow is built once and stretched to the size of each light, hence the smoothing. The frame
// buffer gets its size later, from resize.
LightView::LightView() : m_lightFrameBuffer(g_framebuffers.createFrameBuffer())
{
    m_lightTexture = TexturePtr(new Texture(buildLightImage(LightCenterFraction), true));
    m_lightTexture->setSmooth(true);
}

LightView::~LightView() = default;

ImagePtr LightView::buildLightImage(float centerFraction)
{
    const int half = GlowSide / 2;
    const int centerRadius = int(half * centerFraction);
    ImagePtr image(new Image(Size(GlowSide, GlowSide)));
    for (int y = 0; y < GlowSide; ++y)
        for (int x = 0; x < GlowSide; ++x) {
            const float distance = std::sqrt(float((half - x) * (half - x) + (half - y) * (half - y)));
            // With the centre fraction 0.1, half is 256 and the centre radius 25, so t is 1 up to
            // distance 25. At distance 140 it is 116 / 231, about 0.5, which squared gives a grey
            // of 64.
            const float t = std::clamp((half - distance) / float(half - centerRadius), 0.0f, 1.0f);
            const uint8 c = uint8(int(t * t * 255));
            const uint8 pixel[4] = {c, c, c, 255};
            image->setPixel(x, y, pixel);
        }
    return image;
}

void LightView::resize(const Size& size)
{
    // Compared before the resize, while the old size is still known. A new size forces a rendering
    // even if the lights are the same.
    if (!m_lightFrameBuffer->getTexture() || m_lightFrameBuffer->getSize() != size) m_drawnOnce = false;
    m_lightFrameBuffer->resize(size);
}

void LightView::addLightSource(const Point& center, float scaleFactor, const Light& light)
{
    const int intensity = std::min<int>(light.intensity, MaxIntensity);
    LightSource source;
    // Intensity 4 at scale 0.5 gives a radius of 64 and a colour factor of 0.75.
    source.radius = int(intensity * 32 * scaleFactor);
    source.color = scaledPaletteColor(light.color, 0.5f + intensity / 16.0f);
    source.center = center;
    // the same light of the same tile, drawn again, adds nothing
    if (m_blendMethod == BlendAdd && !m_sources.empty() && m_sources.back() == source) return;
    m_sources.push_back(source);
}

bool LightView::inputsChanged() const
{
    return !m_drawnOnce || m_ambientLight != m_drawnAmbientLight || m_blendMethod != m_drawnBlendMethod ||
           m_sources != m_drawnSources;
}

void LightView::renderLightMap()
{
    m_lightFrameBuffer->bind();
    // Replacing overwrites the last light map with the ambient colour, so no separate clearing is
    // needed. The glows must come after it.
    g_painter->setCompositionMode(Painter::CompositionReplace);
    g_painter->setColor(scaledPaletteColor(m_ambientLight.color, m_ambientLight.intensity / 255.0f));
    g_painter->drawFilledRect(Rect(Point(0, 0), m_lightFrameBuffer->getSize()));
    g_painter->setBlendEquation(m_blendMethod == BlendMax ? Painter::BlendMax : Painter::BlendAdd);
    g_painter->setCompositionMode(Painter::CompositionAdd);
    for (const LightSource& source : m_sources) {
        g_painter->setColor(source.color);
        const Point corner(source.radius, source.radius);
        // A radius of 64 around x 100 covers 36 to 163, which is 128 pixels with both ends
        // counted.
        g_painter->drawTexturedRect(Rect(source.center - corner, source.center + corner - Point(1, 1)), m_lightTexture);
    }
    m_lightFrameBuffer->release();
    // These copies are what inputsChanged compares with next time; an input added to the rendering
    // needs its copy here as well.
    m_drawnSources = m_sources;
    m_drawnAmbientLight = m_ambientLight;
    m_drawnBlendMethod = m_blendMethod;
    m_drawnOnce = true;
}

void LightView::draw(const Rect& dest, const Rect& source)
{
    // nothing to draw into before the first resize
    if (!m_lightFrameBuffer->getTexture()) return;
    // Rendering changes the colour, composition mode and blend equation, so the caller's painter
    // state is put aside first.
    g_painter->saveAndResetState();
    if (inputsChanged()) renderLightMap();
    g_painter->setCompositionMode(Painter::CompositionLight);
    m_lightFrameBuffer->draw(dest, source);
    g_painter->restoreSavedState();
}
