/*
 * Makes a texture when the sprite id is set and reuses it for each drawing. The sprite is painted
 * after the background and image and before the border, icon and text, so those lie over it.
 */
#include "game/widgets/UISprite.h"

#include "foundation/Image.h"
#include "game/assets/SpriteManager.h"
#include "graphics/Painter.h"
#include "ui/StyleKeys.h"

namespace
{

// An alpha of 1 in 255 is about 0.0039 and is still drawn; a fully transparent background is
// skipped.
constexpr float MinimumOpacity = 0.003f;

} // namespace

void UISprite::setSpriteId(int id)
{
    // The id is not remembered for later: it has to be set again once the sprites are loaded.
    if (!g_sprites.isLoaded()) return;
    m_spriteId = uint16(id);
    // Dropped before the lookup, so an id without an image does not keep showing the previous
    // sprite.
    m_texture = nullptr;
    if (m_spriteId == 0) return;
    if (const ImagePtr image = g_sprites.getSpriteImage(m_spriteId)) m_texture = TexturePtr(new Texture(image));
}

void UISprite::drawSelf(Fw::DrawPane drawPane)
{
    if (!(drawPane & Fw::ForegroundPane)) return;
    const Rect& rect = getRect();
    if (getBackgroundColor().aF() > MinimumOpacity) drawBackground(rect);
    drawImage(rect);
    if (m_spriteVisible && m_texture) {
        g_painter->setColor(m_spriteColor);
        g_painter->drawTexturedRect(getPaddingRect(), m_texture);
    }
    drawBorder(rect);
    drawIcon(rect);
    drawText(rect);
}

void UISprite::onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UISprite> keys = {
        {"sprite-id", [](UISprite& w, const QVMLNode& n) { w.setSpriteId(n.valueAs<int>()); }},
        {"sprite-visible", [](UISprite& w, const QVMLNode& n) { w.m_spriteVisible = n.valueAs<bool>(); }},
        {"sprite-color", [](UISprite& w, const QVMLNode& n) { w.m_spriteColor = n.valueAs<Color>(); }},
    };
    UIWidget::onStyleApply(styleName, styleNode);
    if (isDestroyed()) return;
    readStyleKeys(*this, styleNode, keys);
}
