#pragma once

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "ui/UILayout.h"

// Places the visible children in equal cells, line by line. With flow the number of columns is
// what fits the padding width; a number of lines above 0 caps the cells placed.
class UIGridLayout : public UILayout
{
public:
    explicit UIGridLayout(UIWidgetPtr parentWidget);
    ~UIGridLayout() override;

    void applyStyle(const QVMLNodePtr& styleNode) override;
    void addWidget(const UIWidgetPtr& widget) override;
    void removeWidget(const UIWidgetPtr& widget) override;
    bool isUIGridLayout() const override { return true; }

    void setCellSize(const Size& size);
    void setCellWidth(int width);
    void setCellHeight(int height);
    void setCellSpacing(int spacing);
    void setNumColumns(int columns);
    void setNumLines(int lines);
    void setFlow(bool flow);

    Size getCellSize() const { return m_cellSize; }
    int getCellSpacing() const { return m_cellSpacing; }
    // after a pass with flow, the flowed values
    int getNumColumns() const { return m_numColumns; }
    int getNumLines() const { return m_numLines; }

protected:
    bool internalUpdate() override;

private:
    // the columns of this pass; with flow, also stored with the lines they take
    int64 flowColumns(const Rect& padding, std::size_t childCount);

    Size m_cellSize = Size(16, 16);
    int m_cellSpacing = 0;
    int m_numColumns = 1;
    int m_numLines = 0;
    bool m_flow = false;
    bool m_fitChildren = false;
    bool m_autoSpacing = false;
};
