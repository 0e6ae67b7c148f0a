#pragma once

#include "ui/UIBoxLayout.h"

// The children in a row, from the left, or from the right with align-right (the last child first).
class UIHorizontalLayout : public UIBoxLayout
{
public:
    explicit UIHorizontalLayout(UIWidgetPtr parentWidget);
    ~UIHorizontalLayout() override;

    void applyStyle(const QVMLNodePtr& styleNode) override;
    bool isUIHorizontalLayout() const override { return true; }

    void setAlignRight(bool alignRight);

protected:
    bool internalUpdate() override;

private:
    bool m_alignRight = false;
};
