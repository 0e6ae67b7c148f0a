#pragma once

#include "foundation/Color.h"
#include "foundation/Image.h"
#include "foundation/LuaObject.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "game/assets/ThingType.h"
#include "graphics/GraphicsDeclarations.h"

#include <vector>

// One registered light, in the light map's pixels.
struct LightSource {
    // already scaled by the light's brightness
    Color color;
    Point center;
    int radius = 0;

    bool operator==(const LightSource&) const = default;
};

// The light map of a map view: during a redraw of the map things register their lights; at the
// end of the frame an ambient fill and a radial glow per light are rendered into a frame buffer
// of its own, which then multiplies the map picture. The map is rendered again only when what
// it is made of changed since it was last drawn. Made and drawn after g_graphics.init only.
class LightView : public LuaObject
{
public:
    enum BlendMethod { BlendAdd = 0, BlendMax = 1 };
    enum { MaxIntensity = 8, GlowSide = 512 };

    LightView();
    ~LightView() override;

    // The glow: white up to the centre fraction of its radius, then falling with the square of
    // what is left to black at the edge, on an opaque square of GlowSide pixels.
    static ImagePtr buildLightImage(float centerFraction);

    void clearSources() { m_sources.clear(); }
    void setAmbientLight(const Light& light) { m_ambientLight = light; }
    // the size of the light map
    void resize(const Size& size);
    // Intensities above 8 count as 8: a radius of intensity × 32 × scaleFactor, full brightness
    // at 8 and half at 0. Added twice in a row in add mode, a light counts once.
    void addLightSource(const Point& center, float scaleFactor, const Light& light);
    // The light map's source rect multiplies dest.
    void draw(const Rect& dest, const Rect& source);

    // how overlapping glows combine: added, or the brighter of them
    void setBlendMethod(int method) { m_blendMethod = method; }
    int getBlendMethod() const { return m_blendMethod; }
    const Light& getAmbientLight() const { return m_ambientLight; }
    const std::vector<LightSource>& getLightSources() const { return m_sources; }

private:
    bool inputsChanged() const;
    void renderLightMap();

    int m_blendMethod = BlendAdd;
    TexturePtr m_lightTexture;
    FrameBufferPtr m_lightFrameBuffer;
    Light m_ambientLight;
    std::vector<LightSource> m_sources;
    // what the light map was last rendered from
    std::vector<LightSource> m_drawnSources;
    Light m_drawnAmbientLight;
    int m_drawnBlendMethod = -1;
    bool m_drawnOnce = false;
};
