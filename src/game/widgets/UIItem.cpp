/*
 * Shows one item in a widget, painted in layers from background and image through item, count and
 * effect preview to border, icon and text, so later layers cover earlier ones. The id setter
 * creates, changes or drops the held item, and the count and sub-type methods work on that item
 * alone. Style keys go through the same setters or set the drawing flags directly.
 */
#include "game/widgets/UIItem.h"

#include "foundation/Clock.h"
#include "game/assets/ThingTypeManager.h"
#include "graphics/BitmapFont.h"
#include "graphics/Painter.h"
#include "ui/StyleKeys.h"

#include <algorithm>
#include <string>

namespace
{

// A background with this alpha or less is skipped.
constexpr float MinimumOpacity = 0.003f;
constexpr Color CountColor(uint8(231), uint8(231), uint8(231));
constexpr int EffectPhaseMillis = 75;

} // namespace

UIItem::UIItem()
{
    setDraggable(true);
}

void UIItem::setItemId(int id)
{
    // An item already held is changed in place, so anyone sharing the pointer given to setItem
    // sees the new id too.
    if (id == 0)
        m_item = nullptr;
    else if (!m_item)
        m_item = Item::create(id);
    else
        m_item->setId(uint32(id));
}

int UIItem::getItemId()
{
    return m_item ? int(m_item->getId()) : 0;
}

void UIItem::setItemCount(int count)
{
    // Without an item the count is dropped, not remembered, so the id has to be set first.
    if (m_item) m_item->setCount(count);
}

void UIItem::setItemSubType(int subType)
{
    if (m_item) m_item->setCount(subType);
}

int UIItem::getItemCount()
{
    return m_item ? m_item->getCount() : 0;
}

int UIItem::getItemSubType()
{
    return m_item ? m_item->getSubType() : 0;
}

void UIItem::drawSelf(Fw::DrawPane drawPane)
{
    if (!(drawPane & Fw::ForegroundPane)) return;
    const Rect& rect = getRect();
    if (getBackgroundColor().aF() > MinimumOpacity) drawBackground(rect);
    drawImage(rect);
    const Rect padding = getPaddingRect();
    if (m_itemVisible && m_item) drawItem(padding);
    // This does not look at m_itemVisible: a hidden item still shows its count.
    if (m_item && getTextFont()) drawCount();
    if (m_effectPreviewId > 0) drawEffectPreview(padding);
    drawBorder(rect);
    drawIcon(rect);
    drawText(rect);
}

void UIItem::drawItem(const Rect& paddingRect)
{
    // an item smaller than a tile keeps a tile's size
    const int exact = std::max(32, m_item->getExactSize());
    // The smaller ratio fits the item without distorting it: a 64 by 48 rect and a size of 32 give
    // min(2, 1.5) = 1.5.
    const float scale = std::min(float(paddingRect.width()) / float(exact), float(paddingRect.height()) / float(exact));
    const Point displacement = m_item->getDisplacement();
    // With scale 1.5 and no displacement, int(1.5 * -32) = -48 puts the destination 48 pixels
    // before the rect's end on both axes.
    const Point dest(paddingRect.right() + 1 + int(scale * float(displacement.x - 32)),
                     paddingRect.bottom() + 1 + int(scale * float(displacement.y - 32)));
    g_painter->setColor(getColor());
    m_item->draw(dest, scale, true, nullptr);
}

void UIItem::drawCount()
{
    const BitmapFontPtr& font = getTextFont();
    const Rect& rect = getRect();
    // a chargeable item that is no stack keeps its charges in the count field
    const int count = m_item->getCountOrSubType();
    const bool counted = m_item->isStackable() || m_item->getThingTypeRaw()->isChargeable();
    if (counted && count > 1) {
        // Only a stack of exactly 1000 is shortened; 999, 1001 and 1000 charges are written out.
        const std::string text = m_item->isStackable() && count == 1000 ? "1k" : std::to_string(count);
        g_painter->setColor(CountColor);
        font->drawText(text, Rect(rect.left(), rect.top(), Size(rect.width() - 3, rect.height())),
                       Fw::AlignBottomRight);
    }
    if (m_showId) font->drawText(std::to_string(m_item->getServerId()), rect, Fw::AlignBottomRight);
}

void UIItem::drawEffectPreview(const Rect& paddingRect)
{
    const ThingTypeList& effects = g_things.getThingTypes(ThingCategoryEffect);
    // drawSelf has already ruled out 0 and negative ids, which this cast would turn into huge
    // ones.
    if (size_t(m_effectPreviewId) >= effects.size()) return;
    ThingType* effect = effects[size_t(m_effectPreviewId)].get();
    const Rect oldClip = g_painter->getClipRect();
    g_painter->setClipRect(oldClip.isValid() ? oldClip.intersection(paddingRect) : paddingRect);
    g_painter->setColor(getColor());
    // The phase moves on every 75 ms and wraps: at 1000 ms with 8 phases, 13 % 8 = 5. The max
    // avoids a modulo by 0.
    const int phase = int(g_clock.millis() / EffectPhaseMillis % std::max(1, effect->getAnimationPhases()));
    const Point centre = paddingRect.center();
    // Width 1 shifts the effect 16 pixels left of the centre, 2 leaves it there and 3 shifts it 16
    // right; height works likewise.
    effect->draw(centre + Point((effect->getWidth() - 2) * 16, (effect->getHeight() - 2) * 16), 1.0f, 0, 0, 0, 0,
                 phase);
    g_painter->setClipRect(oldClip);
}

void UIItem::onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UIItem> keys = {
        {"item-id", [](UIItem& w, const QVMLNode& n) { w.setItemId(n.valueAs<int>()); }},
        {"item-count", [](UIItem& w, const QVMLNode& n) { w.setItemCount(n.valueAs<int>()); }},
        {"item-visible", [](UIItem& w, const QVMLNode& n) { w.m_itemVisible = n.valueAs<bool>(); }},
        {"virtual", [](UIItem& w, const QVMLNode& n) { w.m_virtual = n.valueAs<bool>(); }},
        {"show-id", [](UIItem& w, const QVMLNode& n) { w.m_showId = n.valueAs<bool>(); }},
    };
    UIWidget::onStyleApply(styleName, styleNode);
    if (isDestroyed()) return;
    readStyleKeys(*this, styleNode, keys);
}
