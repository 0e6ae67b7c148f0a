#pragma once

#include "foundation/Color.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Rect.h"
#include "ui/UIWidget.h"

#include <vector>

namespace bench
{

inline UIWidgetPtr addWidget(const UIWidgetPtr& parent, const Rect& rect, std::vector<Rect>& rects)
{
    const UIWidgetPtr widget(new UIWidget);
    parent->addChild(widget);
    widget->setRect(rect);
    widget->setBackgroundColor(Color(uint8(40), 40, 40, 200));
    rects.push_back(rect);
    return widget;
}

// Windows of ten panels of nine labels each, 100 widgets a window, every widget with a
// background, in a grid over 1280 x 1024 (overlapping when there are many); the rects as made.
inline std::vector<Rect> buildWidgetTree(const UIWidgetPtr& root, int widgets)
{
    std::vector<Rect> rects;
    for (int w = 0; w < widgets / 100; ++w) {
        const Point corner((w % 8) * 150, (w / 8 % 6) * 160);
        const UIWidgetPtr window = addWidget(root, Rect(corner, Size(150, 160)), rects);
        for (int p = 0; p < 10; ++p) {
            const Point panelCorner = corner + Point(0, 10 + p * 15);
            const UIWidgetPtr panel = addWidget(window, Rect(panelCorner, Size(150, 15)), rects);
            for (int l = 0; l < 9; ++l)
                addWidget(panel, Rect(panelCorner + Point(l * 16, 0), Size(15, 15)), rects);
        }
    }
    // the geometry events of the building
    g_dispatcher.poll();
    return rects;
}

} // namespace bench
