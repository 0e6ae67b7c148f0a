#pragma once

#include "foundation/Color.h"
#include "graphics/Painter.h"

// Notes g_painter's colour, opacity, composition mode and shader program, and puts back the ones
// that changed when it goes, whichever way the scope is left. Only what changed is set again, so
// an unchanged state costs the painter nothing (a shader painter ends its batch at every change).
class ScopedPainterState
{
public:
    ScopedPainterState()
        : m_color(g_painter->getColor()), m_opacity(g_painter->getOpacity()),
          m_compositionMode(g_painter->getCompositionMode()), m_shaderProgram(g_painter->getShaderProgram())
    {
    }
    ~ScopedPainterState()
    {
        if (g_painter->getShaderProgram() != m_shaderProgram) g_painter->setShaderProgram(m_shaderProgram);
        if (g_painter->getCompositionMode() != m_compositionMode) g_painter->setCompositionMode(m_compositionMode);
        if (g_painter->getOpacity() != m_opacity) g_painter->setOpacity(m_opacity);
        if (g_painter->getColor() != m_color) g_painter->setColor(m_color);
    }
    ScopedPainterState(const ScopedPainterState&) = delete;
    ScopedPainterState& operator=(const ScopedPainterState&) = delete;

    const Color& color() const { return m_color; }
    float opacity() const { return m_opacity; }

private:
    const Color m_color;
    const float m_opacity;
    const Painter::CompositionMode m_compositionMode;
    PainterShaderProgram* const m_shaderProgram;
};
