/*
 * Paints a cover of up to five triangles that meet in the centre of the rect, then the widget's
 * image, border, icon and text over it. setPercent keeps the value within 0..100, and drawSelf
 * works out from it which triangles remain and how far the leading edge of the current one has
 * moved.
 */
#include "game/widgets/UIProgressRect.h"

#include "graphics/Painter.h"
#include "ui/StyleKeys.h"

#include <algorithm>
#include <cmath>

namespace
{

// how far the edge of a sector has moved, in pixels of its length
int stepOf(float percent, float start, int length, float span)
{
    // Counts whole percents past the start: percent 20, start 12.5, length 100 and span 25 give
    // int(7.5) = 7 and 28 pixels. A sector not yet reached comes out negative and is held at 0, so
    // it is drawn whole.
    return int(float(std::max(0, int(percent - start)) * length) / span);
}

} // namespace

void UIProgressRect::setPercent(float percent)
{
    // NaN is tested first because it compares false with both limits and would pass through clamp
    // unchanged.
    m_percent = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

void UIProgressRect::drawSelf(Fw::DrawPane drawPane)
{
    if (!(drawPane & Fw::ForegroundPane)) return;
    g_painter->setColor(getBackgroundColor());
    const Rect r = getPaddingRect();
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    const Point centre((left + right) / 2, (top + bottom) / 2);
    const float p = m_percent;
    // five sectors clockwise from the top centre, each drawn while the percent has not passed it
    if (p < 12.5f) {
        // Half the top edge takes 12.5 percent, a full side 25. With left 0 and right 100, 10
        // percent gives 40 pixels, so the edge stands at x 90.
        const int d = stepOf(p, 0.0f, right - (left + (right - left) / 2), 12.5f);
        g_painter->drawFilledTriangle(centre, Point(right + 1, top), Point((left + right) / 2 + d, top));
    }
    if (p < 37.5f) {
        const int d = stepOf(p, 12.5f, bottom - top, 25.0f);
        g_painter->drawFilledTriangle(centre, Point(right + 1, bottom + 1), Point(right + 1, top + d));
    }
    if (p < 62.5f) {
        const int d = stepOf(p, 37.5f, right - left, 25.0f);
        g_painter->drawFilledTriangle(centre, Point(left, bottom + 1), Point(right - d + 1, bottom + 1));
    }
    if (p < 87.5f) {
        const int d = stepOf(p, 62.5f, bottom - top, 25.0f);
        g_painter->drawFilledTriangle(centre, Point(left, top), Point(left, bottom - d + 1));
    }
    if (p < 100.0f) {
        // The closing half of the top edge, moving from the left corner to the centre: at 95
        // percent and a width of 100 the edge stands 28 pixels in.
        const int d = stepOf(p, 87.5f, (right - left) / 2, 12.5f);
        g_painter->drawFilledTriangle(centre, Point((left + right) / 2, top), Point(left + d, top));
    }
    const Rect& rect = getRect();
    drawImage(rect);
    drawBorder(rect);
    drawIcon(rect);
    drawText(rect);
}

void UIProgressRect::onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UIProgressRect> keys = {
        {"percent", [](UIProgressRect& w, const QVMLNode& n) { w.setPercent(n.valueAs<float>()); }},
    };
    UIWidget::onStyleApply(styleName, styleNode);
    if (isDestroyed()) return;
    readStyleKeys(*this, styleNode, keys);
}
