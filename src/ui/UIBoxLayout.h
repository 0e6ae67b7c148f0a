#pragma once

#include "ui/UILayout.h"

// Places the visible children one after another, each keeping its extent along the line and
// filling the padding rect across it unless it has a fixed size; the horizontal and vertical
// layouts choose the line. It can resize its parent to the children ("fit-children").
class UIBoxLayout : public UILayout
{
public:
    explicit UIBoxLayout(UIWidgetPtr parentWidget);
    ~UIBoxLayout() override;

    void applyStyle(const QVMLNodePtr& styleNode) override;
    void addWidget(const UIWidgetPtr& widget) override;
    void removeWidget(const UIWidgetPtr& widget) override;
    bool isUIBoxLayout() const override { return true; }

    void setSpacing(int spacing);
    void setFitChildren(bool fitChildren);

protected:
    // Lays the children out in a row (horizontal) or a column, from the far end of the padding
    // rect when alignEnd, the last child first. A fixed-size child is placed across the line by
    // its text alignment: at the start with crossStartFlag, at the end with crossEndFlag,
    // centred otherwise. True when a child's rect changed.
    bool placeInLine(bool horizontal, bool alignEnd, int crossStartFlag, int crossEndFlag);

private:
    int m_spacing = 0;
    bool m_fitChildren = false;
};
