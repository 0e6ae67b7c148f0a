/*
 * Puts a widget's visible children into equal cells, filling each line before the next. A pass
 * settles the columns in flowColumns, then the gap, then walks the children with an index that
 * gives line and column. Setters and style keys store a value and call update(); with flow on, the
 * pass itself can overwrite the stored columns and lines, which also feed the cap on cells.
 */
#include "ui/UIGridLayout.h"

#include "ui/StyleKeys.h"
#include "ui/UIWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>

UIGridLayout::UIGridLayout(UIWidgetPtr parentWidget) : UILayout(std::move(parentWidget)) {}

UIGridLayout::~UIGridLayout() = default;

void UIGridLayout::applyStyle(const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UIGridLayout> keys = {
        {"cell-size", [](UIGridLayout& g, const QVMLNode& n) { g.setCellSize(n.valueAs<Size>()); }},
        {"cell-width", [](UIGridLayout& g, const QVMLNode& n) { g.setCellWidth(n.valueAs<int>()); }},
        {"cell-height", [](UIGridLayout& g, const QVMLNode& n) { g.setCellHeight(n.valueAs<int>()); }},
        {"cell-spacing", [](UIGridLayout& g, const QVMLNode& n) { g.setCellSpacing(n.valueAs<int>()); }},
        {"num-columns", [](UIGridLayout& g, const QVMLNode& n) { g.setNumColumns(n.valueAs<int>()); }},
        {"num-lines", [](UIGridLayout& g, const QVMLNode& n) { g.setNumLines(n.valueAs<int>()); }},
        {"flow", [](UIGridLayout& g, const QVMLNode& n) { g.setFlow(n.valueAs<bool>()); }},
        // only styles set these two
        {"fit-children",
         [](UIGridLayout& g, const QVMLNode& n) {
             // With no setter to go through, the reader writes the field and must call update()
             // itself.
             g.m_fitChildren = n.valueAs<bool>();
             g.update();
         }},
        {"auto-spacing",
         [](UIGridLayout& g, const QVMLNode& n) {
             g.m_autoSpacing = n.valueAs<bool>();
             g.update();
         }},
    };
    readStyleKeys(*this, styleNode, keys);
}

void UIGridLayout::addWidget(const UIWidgetPtr&)
{
    update();
}

void UIGridLayout::removeWidget(const UIWidgetPtr&)
{
    update();
}

void UIGridLayout::setCellSize(const Size& size)
{
    m_cellSize = size;
    update();
}

void UIGridLayout::setCellWidth(int width)
{
    m_cellSize.setWidth(width);
    update();
}

void UIGridLayout::setCellHeight(int height)
{
    m_cellSize.setHeight(height);
    update();
}

void UIGridLayout::setCellSpacing(int spacing)
{
    m_cellSpacing = spacing;
    update();
}

void UIGridLayout::setNumColumns(int columns)
{
    m_numColumns = columns;
    update();
}

void UIGridLayout::setNumLines(int lines)
{
    m_numLines = lines;
    update();
}

void UIGridLayout::setFlow(bool flow)
{
    // Turned off, the grid goes on with the columns and lines the last flowed pass stored, until
    // they are set anew.
    m_flow = flow;
    update();
}

// Each path returns at least 1, which internalUpdate relies on when it divides by the result.
int64 UIGridLayout::flowColumns(const Rect& padding, std::size_t childCount)
{
    const int64 stride = int64(m_cellSize.width()) + m_cellSpacing;
    // a cell that takes no room along the line would divide by zero or less: no flow then
    if (!m_flow || m_cellSize.width() <= 0 || stride <= 0) return std::max(m_numColumns, 1);
    // The last cell needs no spacing after it, so one is added to the width: 100 wide with cells
    // of 30 and spacing 5 gives 105 / 35 = 3.
    const int64 columns = (int64(padding.width()) + m_cellSpacing) / stride;
    // Too narrow for one cell: a single column is used and the stored numbers stay as they were.
    if (columns <= 0) return 1;
    m_numColumns = static_cast<int>(std::min<int64>(columns, std::numeric_limits<int>::max()));
    m_numLines = static_cast<int>(std::ceil(static_cast<float>(childCount) / static_cast<float>(columns)));
    return columns;
}

bool UIGridLayout::internalUpdate()
{
    const UIWidgetPtr parentWidget = getParentWidget();
    if (!parentWidget) return false;
    const Rect padding = parentWidget->getPaddingRect();
    const Point offset = parentWidget->getVirtualOffset();
    const int64 cellWidth = m_cellSize.width();
    const int64 cellHeight = m_cellSize.height();

    const int64 columns = flowColumns(padding, parentWidget->getChildCount());
    int64 spacing = m_cellSpacing;
    // The width the cells leave is shared between the gaps: three cells of 30 in 100 give (100 -
    // 90) / 2 = 5, used between lines too. A single column has no gap and would divide by zero.
    if (m_autoSpacing && columns > 1) spacing = (padding.width() - columns * cellWidth) / (columns - 1);

    int64 index = 0;
    int64 preferredHeight = 0;
    bool changed = false;
    parentWidget->forEachChild(false, [&](UIWidget& child) {
        if (!child.isExplicitlyVisible()) return true;
        const int64 line = index / columns;
        const int64 x = padding.left() + (index % columns) * (cellWidth + spacing) - offset.x;
        const int64 y = padding.top() + line * (cellHeight + spacing) - offset.y;
        preferredHeight = line * (cellHeight + spacing) + cellHeight;
        changed = child.setRect(clampedRect(x + child.getMarginLeft(), y + child.getMarginTop(),
                                            x + cellWidth - 1 - child.getMarginRight(),
                                            y + cellHeight - 1 - child.getMarginBottom())) ||
                  changed;
        // With 3 columns and 2 lines the walk ends once the index is 6; later children keep the
        // rects they had.
        ++index;
        // the cap counts the stored columns: with none stored it stops after the first child
        return !(m_numLines > 0 && index >= int64(m_numLines) * m_numColumns);
    });

    if (m_fitChildren)
        resizeParentLater(false, preferredHeight + parentWidget->getPaddingTop() + parentWidget->getPaddingBottom());
    return changed;
}
