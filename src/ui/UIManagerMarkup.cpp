#include "ui/UIManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "script/LuaInterface.h"
#include "ui/UIWidget.h"

namespace
{
// A style that lists itself among its child widgets, directly or through other styles, would nest
// widgets without end; no real window comes near this depth.
constexpr int MaxWidgetNesting = 100;

bool isDeclaration(const QVMLNodePtr& node)
{
    return node->tag().find('<') != std::string::npos;
}

// Counts one level of widgets being built for as long as it lives, also when the build throws.
class NestingScope
{
public:
    NestingScope(int& depth, const std::string& tag) : m_depth(depth)
    {
        if (m_depth >= MaxWidgetNesting)
            throw stdext::exception(
                stdext::format("'%s' nests widgets more than %d levels deep", tag, MaxWidgetNesting));
        ++m_depth;
    }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
    ~NestingScope() { --m_depth; }

private:
    int& m_depth;
};
} // namespace

bool UIManager::importStyle(std::string file)
{
    file = g_resources.guessFilePath(file, "qvui");
    try {
        const QVMLDocumentPtr document = QVMLDocument::parse(file);
        for (const QVMLNodePtr& styleNode : document->children())
            importStyleFromQVML(styleNode);
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to import UI styles from '%s': %s", file, e.what()));
        return false;
    }
}

void UIManager::importStyleFromQVML(const QVMLNodePtr& styleNode)
{
    const std::vector<std::string> names = stdext::split(styleNode->tag(), "<");
    if (names.size() != 2) throw QVMLException(*styleNode, "not a valid style declaration");
    std::string name = names[0];
    std::string baseName = names[1];
    stdext::trim(name);
    stdext::trim(baseName);

    const bool unique = name.starts_with('#');
    if (unique) {
        name.erase(0, 1);
        styleNode->setTag(name);
        styleNode->writeChild("__unique", true);
    }
    // a unique style gives way to another unique declaration only
    if (const auto old = m_styles.find(name);
        old != m_styles.end() && old->second->childValueAs<bool>("__unique", false) && !unique)
        return;

    const QVMLNodePtr base = getStyle(baseName);
    if (!base) throw stdext::exception(stdext::format("base style '%s', is not defined", baseName));
    const QVMLNodePtr style = base->clone();
    style->merge(styleNode);
    style->setTag(name);
    m_styles[name] = style;
}

QVMLNodePtr UIManager::getStyle(const std::string& styleName)
{
    if (const auto style = m_styles.find(styleName); style != m_styles.end()) return style->second;
    // the widget classes serve as base styles without a declaration
    if (!styleName.starts_with("UI")) return nullptr;
    const QVMLNodePtr style = QVMLNode::create(styleName);
    style->writeChild("__class", styleName);
    m_styles[styleName] = style;
    return style;
}

std::string UIManager::getStyleClass(const std::string& styleName)
{
    const QVMLNodePtr style = getStyle(styleName);
    if (!style) return std::string();
    const QVMLNodePtr className = style->get("__class");
    return className ? className->valueAs<std::string>() : std::string();
}

UIWidgetPtr UIManager::loadUI(std::string file, const UIWidgetPtr& parent)
{
    file = g_resources.guessFilePath(file, "qvui");
    try {
        const QVMLDocumentPtr document = QVMLDocument::parse(file);
        UIWidgetPtr widget;
        for (const QVMLNodePtr& node : document->children()) {
            if (isDeclaration(node)) {
                importStyleFromQVML(node);
                continue;
            }
            // the first stays where it was built
            if (widget) throw stdext::exception("cannot have multiple main widgets in qvui files");
            widget = createWidgetFromQVML(node, parent);
        }
        return widget;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("failed to load UI from '%s': %s", file, e.what()));
        return nullptr;
    }
}

UIWidgetPtr UIManager::createWidget(const std::string& styleName, const UIWidgetPtr& parent)
{
    try {
        return createWidgetFromQVML(QVMLNode::create(styleName), parent);
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("failed to create widget from style '%s': %s", styleName, e.what()));
        return nullptr;
    }
}

// The description's entries change the style for this widget only; its entries that are not
// keyed describe the children, which are built after the widget has its style and then leave
// the widget's style node.
UIWidgetPtr UIManager::createWidgetFromQVML(const QVMLNodePtr& widgetNode, const UIWidgetPtr& parent)
{
    const NestingScope nesting(m_widgetNesting, widgetNode->tag());
    const QVMLNodePtr style = getStyle(widgetNode->tag());
    if (!style) throw stdext::exception(stdext::format("'%s' is not a defined style", widgetNode->tag()));
    const QVMLNodePtr widgetStyle = style->clone();
    widgetStyle->merge(widgetNode);

    const std::string className = widgetStyle->childValueAs<std::string>("__class");
    const UIWidgetPtr widget = g_lua.callGlobalField<UIWidgetPtr>(className, "create");
    // before the test: a parent is told of the null child as of any other
    if (parent) parent->addChild(widget);
    if (!widget) throw stdext::exception(stdext::format("unable to create widget of type '%s'", className));

    widget->callLuaField("onCreate");
    widget->setStyleFromNode(widgetStyle);
    for (const QVMLNodePtr& child : widgetStyle->children()) {
        if (child->isUnique()) continue;
        createWidgetFromQVML(child, widget);
        widgetStyle->removeChild(child);
    }
    widget->callLuaField("onSetup");
    return widget;
}
