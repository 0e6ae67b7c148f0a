#pragma once

#include "ui/UILayout.h"

// The layout every widget gets with its first child. Any change of its children asks for a pass.
class UIAnchorLayout : public UILayout
{
public:
    explicit UIAnchorLayout(UIWidgetPtr parentWidget);

    void addWidget(const UIWidgetPtr& widget) override;
    void removeWidget(const UIWidgetPtr& widget) override;
};
