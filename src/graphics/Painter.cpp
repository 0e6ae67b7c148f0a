/*
 * Supplies defaults for painters: a whole-texture draw that ignores null textures, and coverage
 * marked in full up front.
 */
#include "graphics/Painter.h"

#include "graphics/Texture.h"
#include "graphics/TileCoverage.h"

Painter* g_painter = nullptr;

void Painter::drawTexturedRect(const Rect& dest, const TexturePtr& texture)
{
    if (!texture) return;
    drawTexturedRect(dest, texture, Rect(0, 0, texture->getSize()));
}

void Painter::setCoverage(TileCoverage* coverage)
{
    if (coverage) coverage->markAll();
}
