#pragma once

#include "game/world/Item.h"
#include "ui/UIWidget.h"

// One item in a widget (inventory slots, container cells, trade lists), scaled into its padding
// rect, with its count or charges and optionally its server id and an animated effect preview.
// Draggable from the start.
class UIItem : public UIWidget
{
public:
    UIItem();

    // 0 drops the item; otherwise the existing item takes the id, or a new one is made
    void setItemId(int id);
    int getItemId();
    // both the one count or sub-type field, when there is an item
    void setItemCount(int count);
    void setItemSubType(int subType);
    int getItemCount();
    int getItemSubType();
    void setItem(const ItemPtr& item) { m_item = item; }
    const ItemPtr& getItem() const { return m_item; }
    void clearItem() { setItemId(0); }
    // kept for scripts; the drawing does not look at it
    void setVirtual(bool isVirtual) { m_virtual = isVirtual; }
    bool isVirtual() const { return m_virtual; }
    void setItemVisible(bool visible) { m_itemVisible = visible; }
    bool isItemVisible() const { return m_itemVisible; }
    void setShowId(bool show) { m_showId = show; }
    bool isShowingId() const { return m_showId; }
    // an effect drawn animated over the item; 0 none
    void setEffectPreviewId(int id) { m_effectPreviewId = id; }
    int getEffectPreviewId() const { return m_effectPreviewId; }

protected:
    void drawSelf(Fw::DrawPane drawPane) override;
    void onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode) override;

private:
    void drawItem(const Rect& paddingRect);
    void drawCount();
    void drawEffectPreview(const Rect& paddingRect);

    ItemPtr m_item;
    int m_effectPreviewId = 0;
    bool m_virtual = false;
    bool m_itemVisible = true;
    bool m_showId = false;
};

using UIItemPtr = stdext::shared_object_ptr<UIItem>;
