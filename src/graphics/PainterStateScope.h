#pragma once

#include "foundation/Color.h"
#include "graphics/Painter.h"

// Notes g_painter's colour, opacity, composition mode and shader program and puts back those that
// changed when it goes, on every way out of the drawing that made it. Cheaper than a saved state:
// nothing that is unchanged is set again, so a batch the painter holds goes on.
class PainterStateScope
{
public:
    PainterStateScope()
        : m_color(g_painter->getColor()), m_opacity(g_painter->getOpacity()),
          m_compositionMode(g_painter->getCompositionMode()), m_shaderProgram(g_painter->getShaderProgram())
    {
    }
    ~PainterStateScope()
    {
        if (g_painter->getColor() != m_color) g_painter->setColor(m_color);
        if (g_painter->getOpacity() != m_opacity) g_painter->setOpacity(m_opacity);
        if (g_painter->getCompositionMode() != m_compositionMode) g_painter->setCompositionMode(m_compositionMode);
        if (g_painter->getShaderProgram() != m_shaderProgram) g_painter->setShaderProgram(m_shaderProgram);
    }
    PainterStateScope(const PainterStateScope&) = delete;
    PainterStateScope& operator=(const PainterStateScope&) = delete;

    // the opacity at the start, which the drawing scales
    float opacity() const { return m_opacity; }

private:
    Color m_color;
    float m_opacity;
    Painter::CompositionMode m_compositionMode;
    PainterShaderProgram* m_shaderProgram;
};
