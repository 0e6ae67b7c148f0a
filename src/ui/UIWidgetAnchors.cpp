/*
 * Passes a widget's anchor requests on to the layout of its parent, which is where the anchors are
 * kept. Each request looks that layout up again through getAnchoredLayout. Without an anchor
 * layout there, adding logs an error with a traceback, while breaking and querying anchors stay
 * quiet.
 */
#include "ui/UIWidget.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "ui/UIAnchorLayout.h"

namespace
{
void logNoAnchorLayout(const std::string& id, const char* signature)
{
    g_logger.logWithTraceback(
        Fw::LogError, stdext::format("cannot add anchors to widget '%s': the parent doesn't use anchors layout", id),
        signature);
}
} // namespace

void UIWidget::addAnchor(Fw::AnchorEdge anchoredEdge, const std::string& hookedWidgetId, Fw::AnchorEdge hookedEdge)
{
    if (m_destroyed) return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->addAnchor(self(), anchoredEdge, hookedWidgetId, hookedEdge);
    else
        logNoAnchorLayout(m_id, __PRETTY_FUNCTION__);
}

void UIWidget::removeAnchor(Fw::AnchorEdge anchoredEdge)
{
    // The hooked id "none" with no hooked edge stands for removal, so a parent without an anchor
    // layout is logged here just as it is for adding.
    addAnchor(anchoredEdge, "none", Fw::AnchorNone);
}

void UIWidget::centerIn(const std::string& hookedWidgetId)
{
    if (m_destroyed) return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->centerIn(self(), hookedWidgetId);
    else
        logNoAnchorLayout(m_id, __PRETTY_FUNCTION__);
}

void UIWidget::fill(const std::string& hookedWidgetId)
{
    if (m_destroyed) return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->fill(self(), hookedWidgetId);
    else
        logNoAnchorLayout(m_id, __PRETTY_FUNCTION__);
}

void UIWidget::breakAnchors()
{
    if (m_destroyed) return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout()) layout->removeAnchors(self());
}

UIAnchorLayoutPtr UIWidget::getAnchoredLayout() const
{
    // The kind check must come before the static_cast below, which checks nothing itself. A
    // missing parent, a parent without a layout and a layout of another kind all give null.
    if (!m_parent || !m_parent->m_layout || !m_parent->m_layout->isUIAnchorLayout()) return nullptr;
    return UIAnchorLayoutPtr(static_cast<UIAnchorLayout*>(m_parent->m_layout.get()));
}

bool UIWidget::isAnchored()
{
    const UIAnchorLayoutPtr layout = getAnchoredLayout();
    return layout && layout->hasAnchors(self());
}
