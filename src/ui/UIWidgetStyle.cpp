#include "ui/UIWidget.h"

#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "script/LuaInterface.h"
#include "ui/GraphicalApplication.h"
#include "ui/UIManager.h"
#include "ui/UITranslator.h"

namespace
{
// A block that changes its own state would chase itself from pass to pass of the dispatcher: past
// this many updates of one widget in a poll, the next one waits for the following poll.
constexpr int MaxStyleUpdatesPerPoll = 8;

// what script errors of a style child name as their chunk
std::string chunkName(const QVMLNodePtr& child)
{
    return "@" + child->source() + ": [" + child->tag() + "]";
}

// Sets the stored flag for the lifetime of the object, then clears it, also on an exception.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    ~FlagScope() { m_flag = false; }

private:
    bool& m_flag;
};
} // namespace

void UIWidget::applyStyle(const QVMLNodePtr& styleNode)
{
    if (m_destroyed || !styleNode || styleNode->size() == 0) return;
    const UIWidgetPtr keep = self();
    const FlagScope applying(m_applyingStyle);
    try {
        evaluateStyleValues(styleNode);
        onStyleApply(styleNode->tag(), styleNode);
        callLuaField("onStyleApply", styleNode->tag(), styleNode);
        if (m_firstStyleApply) autoFocusOnFirstStyle();
        m_firstStyleApply = false;
    } catch (const stdext::exception& e) {
        g_logger.logWithTraceback(Fw::LogError,
                                  stdext::format("failed to apply style to widget '%s': %s", m_id, e.what()),
                                  __PRETTY_FUNCTION__);
    }
}

// The node keeps the computed values: a node applied again evaluates nothing.
void UIWidget::evaluateStyleValues(const QVMLNodePtr& styleNode)
{
    for (const QVMLNodePtr& child : styleNode->children()) {
        const std::string tag = child->tag();
        if (!tag.starts_with('!')) continue;
        g_lua.evaluateExpression("tostring(" + child->valueAs<std::string>() + ")", chunkName(child));
        const std::string value = g_lua.popString();
        child->setTag(tag.substr(1));
        child->setValue(value);
    }
}

void UIWidget::autoFocusOnFirstStyle()
{
    if (!m_focusable || !m_visible || !m_enabled || !m_parent) return;
    const Fw::AutoFocusPolicy policy = m_parent->getAutoFocusPolicy();
    if (policy == Fw::AutoFocusLast || (policy == Fw::AutoFocusFirst && !m_parent->getFocusedChild())) focus();
}

void UIWidget::onStyleApply(const std::string&, const QVMLNodePtr& styleNode)
{
    if (m_destroyed) return;
    if (const QVMLNodePtr id = styleNode->get("id")) setId(id->valueAs<std::string>());
    readBaseStyle(styleNode);
    readImageStyle(styleNode);
    readTextStyle(styleNode);
    g_app.repaint();
}

// Before any key is read, so that every function and field exists when the keys apply. A function
// stays the one the first application installed.
void UIWidget::applyStyleFunctionsAndFields(const QVMLNodePtr& styleNode)
{
    for (const QVMLNodePtr& child : styleNode->children()) {
        const std::string tag = child->tag();
        if (tag.starts_with('@')) {
            if (!m_firstStyleApply) continue;
            g_lua.loadFunction(child->valueAs<std::string>(), chunkName(child));
        } else if (tag.starts_with('&')) {
            g_lua.evaluateExpression(child->valueAs<std::string>(), chunkName(child));
        } else {
            continue;
        }
        luaSetField(tag.substr(1));
    }
}

void UIWidget::updateStyle()
{
    if (m_destroyed) return;
    // an update asked for by the keys of an application runs after it, never inside it
    if (m_applyingStyle) {
        if (!m_styleUpdatePending) queueStyleUpdate();
        return;
    }
    if (!m_style) return;

    const QVMLNodePtr stateStyle = QVMLNode::create();
    // the keys of the last state blocks go back to the style's values, where it has them
    if (m_stateStyle) {
        for (const QVMLNodePtr& child : m_stateStyle->children())
            if (const QVMLNodePtr base = m_style->get(child->tag())) stateStyle->addChild(base->clone());
    }
    // then the matching blocks in their order: a later one's key wins
    for (const QVMLNodePtr& block : m_style->children())
        if (block->tag().starts_with('$') && matchesStateBlock(block->tag())) stateStyle->merge(block);

    const UIWidgetPtr keep = self();
    applyStyle(stateStyle);
    m_stateStyle = stateStyle;
}

// "$hover !pressed": every word a state the widget has, or after "!" one it has not
bool UIWidget::matchesStateBlock(const std::string& tag) const
{
    for (const std::string& word : stdext::split(tag.substr(1), " ")) {
        if (word.empty()) continue;
        const bool negated = word.starts_with('!');
        if (hasState(Fw::parseWidgetState(negated ? word.substr(1) : word)) == negated) return false;
    }
    return true;
}

void UIWidget::queueStyleUpdate()
{
    m_styleUpdatePending = true;
    const int round = m_styleUpdateRound + 1;
    const auto update = [widget = self()](int updateRound) {
        widget->m_styleUpdatePending = false;
        widget->m_styleUpdateRound = updateRound;
        widget->updateStyle();
        widget->m_styleUpdateRound = 0;
    };
    if (round < MaxStyleUpdatesPerPoll) {
        g_dispatcher.addEvent([update, round] { update(round); });
        return;
    }
    if (!m_styleLoopReported) {
        m_styleLoopReported = true;
        g_logger.warning(stdext::format("style of widget '%s' keeps changing its own state", m_id));
    }
    // the next poll runs scheduled events before the queued ones, and counts again from there
    g_dispatcher.scheduleEvent([update] { update(0); }, 0);
}

void UIWidget::setStyle(const std::string& styleName)
{
    const QVMLNodePtr style = g_ui.getStyle(styleName);
    if (!style) {
        g_logger.logWithTraceback(Fw::LogError,
                                  stdext::format("unable to retrieve style '%s': not a defined style", styleName),
                                  __PRETTY_FUNCTION__);
        return;
    }
    // the registered style stays as it is: every widget evaluates its "!" keys anew
    setStyleFromNode(style->clone());
}

void UIWidget::setStyleFromNode(const QVMLNodePtr& styleNode)
{
    if (!styleNode) return;
    const UIWidgetPtr keep = self();
    applyStyle(styleNode);
    m_style = styleNode;
    updateStyle();
}

void UIWidget::mergeStyle(const QVMLNodePtr& styleNode)
{
    if (!styleNode) return;
    if (!m_style) {
        setStyleFromNode(styleNode);
        return;
    }
    const UIWidgetPtr keep = self();
    applyStyle(styleNode);
    const std::string tag = m_style->tag();
    const std::string source = m_style->source();
    m_style->merge(styleNode);
    m_style->setTag(tag);
    m_style->setSource(source);
    updateStyle();
}
