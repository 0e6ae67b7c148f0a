#include "ui/UIWidget.h"

#include <algorithm>

using Edges = EdgeValues<int>;

// margins are the parent layout's business, paddings the widget's own layout's
void UIWidget::setMargins(int edges, int margin)
{
    m_margin.set(edges, margin);
    updateParentLayout();
}

void UIWidget::setPaddings(int edges, int padding)
{
    m_padding.set(edges, padding);
    updateLayout();
}

void UIWidget::setMargin(int margin)
{
    setMargins(Edges::All, margin);
}

void UIWidget::setMarginHorizontal(int margin)
{
    setMargins(Edges::Horizontal, margin);
}

void UIWidget::setMarginVertical(int margin)
{
    setMargins(Edges::Vertical, margin);
}

void UIWidget::setMarginTop(int margin)
{
    setMargins(Edges::Top, margin);
}

void UIWidget::setMarginRight(int margin)
{
    setMargins(Edges::Right, margin);
}

void UIWidget::setMarginBottom(int margin)
{
    setMargins(Edges::Bottom, margin);
}

void UIWidget::setMarginLeft(int margin)
{
    setMargins(Edges::Left, margin);
}

void UIWidget::setPadding(int padding)
{
    setPaddings(Edges::All, padding);
}

void UIWidget::setPaddingHorizontal(int padding)
{
    setPaddings(Edges::Horizontal, padding);
}

void UIWidget::setPaddingVertical(int padding)
{
    setPaddings(Edges::Vertical, padding);
}

void UIWidget::setPaddingTop(int padding)
{
    setPaddings(Edges::Top, padding);
}

void UIWidget::setPaddingRight(int padding)
{
    setPaddings(Edges::Right, padding);
}

void UIWidget::setPaddingBottom(int padding)
{
    setPaddings(Edges::Bottom, padding);
}

void UIWidget::setPaddingLeft(int padding)
{
    setPaddings(Edges::Left, padding);
}

void UIWidget::setOpacity(float opacity)
{
    m_opacity = std::clamp(opacity, 0.0f, 1.0f);
}

// a border takes room inside the rect, so the children's layout hears of it
void UIWidget::setBorderWidth(int width)
{
    m_borderWidth.set(width);
    updateLayout();
}

void UIWidget::setBorderColor(const Color& color)
{
    m_borderColor.set(color);
    updateLayout();
}
