/*
 * Turns the nodes of a style into calls on a widget. readBaseStyle looks each key up in a static
 * table of small functions, which convert the node's value and call one or more setters; keys
 * outside the table go to readLayoutStyle, which creates layouts and hooks anchors. The setters
 * here either rebuild a stored rectangle without telling a layout, or store margins, paddings and
 * borders and then have the affected layout updated. Malformed borders, layouts and anchors end in
 * a QVMLException that carries the node.
 */
#include "ui/UIWidget.h"

#include "foundation/qvml/QVMLException.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/string.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "ui/StyleKeys.h"
#include "ui/UIAnchorLayout.h"
#include "ui/UIGridLayout.h"
#include "ui/UIHorizontalLayout.h"
#include "ui/UITranslator.h"
#include "ui/UIVerticalLayout.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using Edges = EdgeValues<int>;

namespace
{
using EdgeSetter = void (UIWidget::*)(int);

// "1 2 3": one to four numbers for top, right, bottom and left; any other count changes nothing.
// Two blanks in a row make an empty word between them, which is 0.
void setEdgesFromWords(UIWidget& widget, const QVMLNode& node, const std::array<EdgeSetter, 4>& setters)
{
    // The row is the number of words less one, the column the edge, and the entry the word to use.
    // "1 2 3" takes row 2, {0, 1, 2, 1}: top 1, right 2, bottom 3, left 2.
    static const int picks[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    const std::vector<std::string> words = stdext::split(node.valueAs<std::string>(), " ");
    // This bound also protects the code below: five words would overrun values, and none would
    // give row -1.
    if (words.empty() || words.size() > 4) return;
    // Left uninitialised on purpose: a row for n words holds only indexes below n, so the unfilled
    // entries are not read.
    int values[4];
    // Every word is converted before the first setter runs, so a conversion that throws leaves all
    // four edges as they were.
    for (size_t i = 0; i < words.size(); ++i)
        values[i] = stdext::cast<int>(words[i]);
    // Each setter asks for its own layout update, so even a single word such as "5" leads to four
    // of them.
    for (int edge = 0; edge < 4; ++edge)
        (widget.*setters[edge])(values[picks[words.size() - 1][edge]]);
}

// "2 red": the width first, so a bad colour is reported with the widths already set
void readBorder(UIWidget& widget, const QVMLNode& node)
{
    const std::vector<std::string> words = stdext::split(node.valueAs<std::string>(), " ");
    // Exactly two words are accepted, so a second blank between width and colour, or a blank
    // inside the colour, fails before anything is set.
    if (words.size() != 2) throw QVMLException(node, "border param must have its width followed by its color");
    widget.setBorderWidth(stdext::cast<int>(words[0]));
    widget.setBorderColor(stdext::cast<Color>(words[1]));
}

void readIcon(UIWidget& widget, const QVMLNode& node)
{
    // The path is resolved with the node's source here, because setIcon hands the name it gets
    // straight to the texture manager.
    widget.setIcon(stdext::resolve_path(node.valueAs<std::string>(), node.source()));
}
} // namespace

// Keys are compared exactly and a key given twice applies twice; a key the table does not hold
// goes to the layout and anchor reader, which passes over what is not its own either (a child
// widget of markup, a key of another reader).
void UIWidget::readBaseStyle(const QVMLNodePtr& styleNode)
{
    // Built on the first call and then shared by all widgets, which is why the functions capture
    // nothing and take the widget as a parameter.
    static const StyleKeys<UIWidget> keys = {
        {"x", [](UIWidget& w, const QVMLNode& n) { w.setX(n.valueAs<int>()); }},
        {"y", [](UIWidget& w, const QVMLNode& n) { w.setY(n.valueAs<int>()); }},
        {"pos", [](UIWidget& w, const QVMLNode& n) { w.setPosition(n.valueAs<Point>()); }},
        {"width", [](UIWidget& w, const QVMLNode& n) { w.setWidth(n.valueAs<int>()); }},
        {"height", [](UIWidget& w, const QVMLNode& n) { w.setHeight(n.valueAs<int>()); }},
        {"size", [](UIWidget& w, const QVMLNode& n) { w.setSize(n.valueAs<Size>()); }},
        {"rect", [](UIWidget& w, const QVMLNode& n) { w.setRect(n.valueAs<Rect>()); }},

        {"color", [](UIWidget& w, const QVMLNode& n) { w.setColor(n.valueAs<Color>()); }},
        {"background", [](UIWidget& w, const QVMLNode& n) { w.setBackgroundColor(n.valueAs<Color>()); }},
        {"background-color", [](UIWidget& w, const QVMLNode& n) { w.setBackgroundColor(n.valueAs<Color>()); }},
        {"background-offset-x", [](UIWidget& w, const QVMLNode& n) { w.setBackgroundOffsetX(n.valueAs<int>()); }},
        {"background-offset-y", [](UIWidget& w, const QVMLNode& n) { w.setBackgroundOffsetY(n.valueAs<int>()); }},
        {"background-offset", [](UIWidget& w, const QVMLNode& n) { w.setBackgroundOffset(n.valueAs<Point>()); }},
        {"background-width", [](UIWidget& w, const QVMLNode& n) { w.setBackgroundWidth(n.valueAs<int>()); }},
        {"background-height", [](UIWidget& w, const QVMLNode& n) { w.setBackgroundHeight(n.valueAs<int>()); }},
        {"background-size", [](UIWidget& w, const QVMLNode& n) { w.setBackgroundSize(n.valueAs<Size>()); }},
        {"background-rect", [](UIWidget& w, const QVMLNode& n) { w.setBackgroundRect(n.valueAs<Rect>()); }},

        {"icon", readIcon},
        {"icon-source", readIcon},
        {"icon-color", [](UIWidget& w, const QVMLNode& n) { w.setIconColor(n.valueAs<Color>()); }},
        {"icon-offset-x", [](UIWidget& w, const QVMLNode& n) { w.setIconOffsetX(n.valueAs<int>()); }},
        {"icon-offset-y", [](UIWidget& w, const QVMLNode& n) { w.setIconOffsetY(n.valueAs<int>()); }},
        {"icon-offset", [](UIWidget& w, const QVMLNode& n) { w.setIconOffset(n.valueAs<Point>()); }},
        {"icon-width", [](UIWidget& w, const QVMLNode& n) { w.setIconWidth(n.valueAs<int>()); }},
        {"icon-height", [](UIWidget& w, const QVMLNode& n) { w.setIconHeight(n.valueAs<int>()); }},
        {"icon-size", [](UIWidget& w, const QVMLNode& n) { w.setIconSize(n.valueAs<Size>()); }},
        {"icon-rect", [](UIWidget& w, const QVMLNode& n) { w.setIconRect(n.valueAs<Rect>()); }},
        {"icon-clip", [](UIWidget& w, const QVMLNode& n) { w.setIconClip(n.valueAs<Rect>()); }},
        {"icon-align",
         [](UIWidget& w, const QVMLNode& n) { w.setIconAlign(Fw::parseAlignment(n.valueAs<std::string>())); }},

        {"opacity", [](UIWidget& w, const QVMLNode& n) { w.setOpacity(n.valueAs<float>()); }},
        {"rotation", [](UIWidget& w, const QVMLNode& n) { w.setRotation(n.valueAs<float>()); }},
        {"enabled", [](UIWidget& w, const QVMLNode& n) { w.setEnabled(n.valueAs<bool>()); }},
        {"visible", [](UIWidget& w, const QVMLNode& n) { w.setVisible(n.valueAs<bool>()); }},
        {"checked", [](UIWidget& w, const QVMLNode& n) { w.setChecked(n.valueAs<bool>()); }},
        {"draggable", [](UIWidget& w, const QVMLNode& n) { w.setDraggable(n.valueAs<bool>()); }},
        {"on", [](UIWidget& w, const QVMLNode& n) { w.setOn(n.valueAs<bool>()); }},
        {"focusable", [](UIWidget& w, const QVMLNode& n) { w.setFocusable(n.valueAs<bool>()); }},
        {"auto-focus",
         [](UIWidget& w, const QVMLNode& n) {
             w.setAutoFocusPolicy(Fw::parseAutoFocusPolicy(n.valueAs<std::string>()));
         }},
        {"phantom", [](UIWidget& w, const QVMLNode& n) { w.setPhantom(n.valueAs<bool>()); }},
        {"fixed-size", [](UIWidget& w, const QVMLNode& n) { w.setFixedSize(n.valueAs<bool>()); }},
        {"clipping", [](UIWidget& w, const QVMLNode& n) { w.setClipping(n.valueAs<bool>()); }},

        {"border", readBorder},
        {"border-width", [](UIWidget& w, const QVMLNode& n) { w.setBorderWidth(n.valueAs<int>()); }},
        {"border-width-top", [](UIWidget& w, const QVMLNode& n) { w.setBorderWidthTop(n.valueAs<int>()); }},
        {"border-width-right", [](UIWidget& w, const QVMLNode& n) { w.setBorderWidthRight(n.valueAs<int>()); }},
        {"border-width-bottom", [](UIWidget& w, const QVMLNode& n) { w.setBorderWidthBottom(n.valueAs<int>()); }},
        {"border-width-left", [](UIWidget& w, const QVMLNode& n) { w.setBorderWidthLeft(n.valueAs<int>()); }},
        {"border-color", [](UIWidget& w, const QVMLNode& n) { w.setBorderColor(n.valueAs<Color>()); }},
        {"border-color-top", [](UIWidget& w, const QVMLNode& n) { w.setBorderColorTop(n.valueAs<Color>()); }},
        {"border-color-right", [](UIWidget& w, const QVMLNode& n) { w.setBorderColorRight(n.valueAs<Color>()); }},
        {"border-color-bottom", [](UIWidget& w, const QVMLNode& n) { w.setBorderColorBottom(n.valueAs<Color>()); }},
        {"border-color-left", [](UIWidget& w, const QVMLNode& n) { w.setBorderColorLeft(n.valueAs<Color>()); }},

        {"margin-top", [](UIWidget& w, const QVMLNode& n) { w.setMarginTop(n.valueAs<int>()); }},
        {"margin-right", [](UIWidget& w, const QVMLNode& n) { w.setMarginRight(n.valueAs<int>()); }},
        {"margin-bottom", [](UIWidget& w, const QVMLNode& n) { w.setMarginBottom(n.valueAs<int>()); }},
        {"margin-left", [](UIWidget& w, const QVMLNode& n) { w.setMarginLeft(n.valueAs<int>()); }},
        {"margin",
         [](UIWidget& w, const QVMLNode& n) {
             // The setters must stand in the order top, right, bottom, left, since
             // setEdgesFromWords picks values by position; two swapped entries would still
             // compile.
             setEdgesFromWords(w, n,
                               {&UIWidget::setMarginTop, &UIWidget::setMarginRight, &UIWidget::setMarginBottom,
                                &UIWidget::setMarginLeft});
         }},
        {"padding-top", [](UIWidget& w, const QVMLNode& n) { w.setPaddingTop(n.valueAs<int>()); }},
        {"padding-right", [](UIWidget& w, const QVMLNode& n) { w.setPaddingRight(n.valueAs<int>()); }},
        {"padding-bottom", [](UIWidget& w, const QVMLNode& n) { w.setPaddingBottom(n.valueAs<int>()); }},
        {"padding-left", [](UIWidget& w, const QVMLNode& n) { w.setPaddingLeft(n.valueAs<int>()); }},
        {"padding",
         [](UIWidget& w, const QVMLNode& n) {
             setEdgesFromWords(w, n,
                               {&UIWidget::setPaddingTop, &UIWidget::setPaddingRight, &UIWidget::setPaddingBottom,
                                &UIWidget::setPaddingLeft});
         }},
    };
    // Runs ahead of the keys, so whatever it sets up on the widget is in place when the setters
    // are called.
    applyStyleFunctionsAndFields(styleNode);
    // The fallback drops the result of readLayoutStyle, so a key that neither reader knows passes
    // without an error.
    readStyleKeys(*this, styleNode, keys,
                  [this](const QVMLNodePtr& node) { readLayoutStyle(node, m_firstStyleApply); });
}

void UIWidget::setBackgroundOffsetX(int x)
{
    // A reference to the very field assigned next; this works because the new rectangle is
    // computed in full before the assignment. Right and bottom are passed on unchanged, so only
    // the left edge is given anew: from 0..9, an x of 3 asks for 3..9, a narrower rectangle rather
    // than a shifted one.
    const Rect& r = m_backgroundRect;
    m_backgroundRect = clampedRect(x, r.top(), r.right(), r.bottom());
}

void UIWidget::setBackgroundOffsetY(int y)
{
    // As with x, only one edge is given anew, here the top; the bottom stays, so the height
    // changes with it.
    const Rect& r = m_backgroundRect;
    m_backgroundRect = clampedRect(r.left(), y, r.right(), r.bottom());
}

void UIWidget::setBackgroundOffset(const Point& offset)
{
    // Unlike the two single offsets above, this goes through a move of the whole rectangle instead
    // of giving one edge anew.
    m_backgroundRect = clampedMove(m_backgroundRect, offset.x, offset.y);
}

void UIWidget::setBackgroundWidth(int width)
{
    // The present height is passed back in, so width and height can be set in either order without
    // undoing each other.
    m_backgroundRect = clampedResize(m_backgroundRect, width, m_backgroundRect.height());
}

void UIWidget::setBackgroundHeight(int height)
{
    m_backgroundRect = clampedResize(m_backgroundRect, m_backgroundRect.width(), height);
}

void UIWidget::setBackgroundSize(const Size& size)
{
    m_backgroundRect = clampedResize(m_backgroundRect, size.width(), size.height());
}

void UIWidget::setIconWidth(int width)
{
    // This sizes the icon's rectangle only; the part of the texture that is used lies in
    // m_iconClipRect, which setIcon fills.
    m_iconRect = clampedResize(m_iconRect, width, m_iconRect.height());
}

void UIWidget::setIconHeight(int height)
{
    m_iconRect = clampedResize(m_iconRect, m_iconRect.width(), height);
}

void UIWidget::setIconSize(const Size& size)
{
    m_iconRect = clampedResize(m_iconRect, size.width(), size.height());
}

void UIWidget::setIcon(const std::string& iconFile)
{
    // An empty name removes the icon but leaves the clip, so the next icon still uses the old one.
    // When there is no valid clip yet, it becomes the whole texture with inclusive corners: 32 by
    // 16 pixels give 0, 0 to 31, 15. Widening to int64 before taking 1 away makes a size of zero
    // come out as -1 instead of wrapping around.
    m_icon = iconFile.empty() ? nullptr : g_textures.getTexture(iconFile);
    // the first icon's size stays the clip, also for a later icon of another size
    if (m_icon && !m_iconClipRect.isValid())
        m_iconClipRect =
            clampedRect(0, 0, static_cast<int64>(m_icon->getWidth()) - 1, static_cast<int64>(m_icon->getHeight()) - 1);
}

// margins are the parent layout's business, paddings the widget's own layout's
void UIWidget::setMargins(int edges, int margin)
{
    // Stored before the layout is told, so a layout that recalculates at once already sees the new
    // margin.
    m_margin.set(edges, margin);
    updateParentLayout();
}

void UIWidget::setPaddings(int edges, int padding)
{
    // The same order as for margins, but it is this widget's own layout that is updated, not the
    // parent's.
    m_padding.set(edges, padding);
    updateLayout();
}

void UIWidget::setMargin(int margin)
{
    // All edges change in one call with one update of the parent's layout, whereas the "margin"
    // key goes through the four single setters.
    setMargins(Edges::All, margin);
}

void UIWidget::setMarginHorizontal(int margin)
{
    setMargins(Edges::Horizontal, margin);
}

void UIWidget::setMarginVertical(int margin)
{
    setMargins(Edges::Vertical, margin);
}

void UIWidget::setMarginTop(int margin)
{
    setMargins(Edges::Top, margin);
}

void UIWidget::setMarginRight(int margin)
{
    setMargins(Edges::Right, margin);
}

void UIWidget::setMarginBottom(int margin)
{
    setMargins(Edges::Bottom, margin);
}

void UIWidget::setMarginLeft(int margin)
{
    setMargins(Edges::Left, margin);
}

void UIWidget::setPadding(int padding)
{
    // Also a single update, unlike the "padding" key with its four.
    setPaddings(Edges::All, padding);
}

void UIWidget::setPaddingHorizontal(int padding)
{
    setPaddings(Edges::Horizontal, padding);
}

void UIWidget::setPaddingVertical(int padding)
{
    setPaddings(Edges::Vertical, padding);
}

void UIWidget::setPaddingTop(int padding)
{
    setPaddings(Edges::Top, padding);
}

void UIWidget::setPaddingRight(int padding)
{
    setPaddings(Edges::Right, padding);
}

void UIWidget::setPaddingBottom(int padding)
{
    setPaddings(Edges::Bottom, padding);
}

void UIWidget::setPaddingLeft(int padding)
{
    setPaddings(Edges::Left, padding);
}

void UIWidget::setOpacity(float opacity)
{
    // Values out of range are pulled to the nearest limit rather than refused: 1.5 is stored as 1
    // and -0.2 as 0.
    m_opacity = std::clamp(opacity, 0.0f, 1.0f);
}

// a border takes room inside the rect, so the children's layout hears of it
void UIWidget::setBorderWidth(int width)
{
    m_borderWidth.set(width);
    updateLayout();
}

void UIWidget::setBorderColor(const Color& color)
{
    m_borderColor.set(color);
    updateLayout();
}

// The layout and anchor keys. "layout" makes the layout its type names and hands the node's
// keys to the widget's layout; "anchors.<edge>" hooks an edge, "anchors.fill" and
// "anchors.centerIn" hook all of them.
bool UIWidget::readLayoutStyle(const QVMLNodePtr& node, bool firstStyleApply)
{
    // The result tells whether the key belongs to this reader, not whether it had an effect: some
    // keys are accepted and then ignored.
    const std::string tag = node->tag();
    if (tag == "layout") {
        // The type is either the node's own value or its "type" child. With neither it stays
        // empty, and the layout the widget already has is kept.
        const std::string type =
            node->hasValue() ? node->valueAs<std::string>() : node->childValueAs<std::string>("type", std::string());
        if (!type.empty()) {
            // An unknown type throws before setLayout is reached, so the widget then keeps its
            // present layout.
            UILayoutPtr layout;
            if (type == "horizontalBox")
                layout = UILayoutPtr(new UIHorizontalLayout(self()));
            else if (type == "verticalBox")
                layout = UILayoutPtr(new UIVerticalLayout(self()));
            else if (type == "grid")
                layout = UILayoutPtr(new UIGridLayout(self()));
            else if (type == "anchor")
                layout = UILayoutPtr(new UIAnchorLayout(self()));
            else
                throw QVMLException(*node, "cannot determine layout type");
            // Must come before the children are applied, so that they reach the new layout and not
            // the one it replaces.
            setLayout(layout);
        }
        // Reads m_layout again instead of using the layout made above, because a node without a
        // type may still adjust an existing layout. If the widget has none, the children are
        // passed over.
        if (node->hasChildren())
            if (const UILayoutPtr layout = m_layout) layout->applyStyle(node);
        return true;
    }

    if (!stdext::starts_with(tag, "anchors.")) return false;
    // Tested apart from the layout, since getAnchoredLayout returns null in both cases and only a
    // missing parent may be forgiven.
    if (!m_parent) {
        // a style applied again to a widget taken out of its parent keeps its other keys
        if (firstStyleApply) throw QVMLException(*node, "cannot create anchor, there is no parent widget!");
        return true;
    }
    // Thrown on every application, not just the first. Without this test the calls below would
    // merely log the problem, without the node it came from.
    if (!getAnchoredLayout())
        throw QVMLException(*node, "cannot create anchor, the parent widget doesn't use anchor layout!");

    // Cuts off the prefix, so "anchors.top" leaves "top".
    const std::string what = tag.substr(std::string("anchors.").size());
    const std::string value = node->valueAs<std::string>();
    if (what == "fill") {
        // The whole value is taken as a widget id: it is not split at a dot, and "none" has no
        // special meaning here or for centerIn.
        fill(value);
    } else if (what == "centerIn") {
        centerIn(value);
    } else {
        const Fw::AnchorEdge anchoredEdge = Fw::parseAnchorEdge(what);
        // Must be tested before the split, because "none" has no dot and would be refused as an
        // invalid description.
        if (value == "none") {
            removeAnchor(anchoredEdge);
            return true;
        }
        // "parent.bottom" splits into the widget id "parent" and the edge "bottom". An id that
        // itself contains a dot gives three parts and is refused.
        const std::vector<std::string> hook = stdext::split(value, ".");
        if (hook.size() != 2) throw QVMLException(*node, "invalid anchor description");
        if (anchoredEdge == Fw::AnchorNone) throw QVMLException(*node, "invalid anchor edge");
        const Fw::AnchorEdge hookedEdge = Fw::parseAnchorEdge(hook[1]);
        if (hookedEdge == Fw::AnchorNone) throw QVMLException(*node, "invalid anchor target edge");
        // Reached only after both edges and the form of the value have been checked, so a faulty
        // description throws without touching the anchors in place.
        addAnchor(anchoredEdge, hook[0], hookedEdge);
    }
    return true;
}
