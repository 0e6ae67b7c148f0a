#pragma once

#include "ui/UIBoxLayout.h"

// The children in a column, from the top, or from the bottom with align-bottom (the last child
// first). A fixed-size child sits at the left when its text is aligned left, else in the middle.
class UIVerticalLayout : public UIBoxLayout
{
public:
    explicit UIVerticalLayout(UIWidgetPtr parentWidget);
    ~UIVerticalLayout() override;

    void applyStyle(const QVMLNodePtr& styleNode) override;
    bool isUIVerticalLayout() const override { return true; }

    void setAlignBottom(bool alignBottom);
    bool isAlignBottom() const { return m_alignBottom; }

protected:
    bool internalUpdate() override;

private:
    bool m_alignBottom = false;
};
