#pragma once

#include "graphics/Texture.h"
#include "ui/UIWidget.h"

// One raw sprite of the sprite file, stretched over the padding rect in its own colour.
class UISprite : public UIWidget
{
public:
    // Nothing happens before the sprite file is loaded; 0 or an id without a picture leaves no
    // sprite.
    void setSpriteId(int id);
    int getSpriteId() const { return m_spriteId; }
    void clearSprite() { setSpriteId(0); }
    void setSpriteColor(const Color& color) { m_spriteColor = color; }
    const Color& getSpriteColor() const { return m_spriteColor; }
    void setSpriteVisible(bool visible) { m_spriteVisible = visible; }
    bool isSpriteVisible() const { return m_spriteVisible; }
    bool hasSprite() const { return m_texture != nullptr; }

protected:
    void drawSelf(Fw::DrawPane drawPane) override;
    void onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode) override;

private:
    TexturePtr m_texture;
    uint16 m_spriteId = 0;
    Color m_spriteColor = Color::white;
    bool m_spriteVisible = true;
};

using UISpritePtr = stdext::shared_object_ptr<UISprite>;
